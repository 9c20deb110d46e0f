// A few threads that help the calling thread with one job at a time: Run hands out the
// job's pieces to whoever is free and returns when every piece is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk::gfx {

class WorkerPool {
  public:
    explicit WorkerPool(int helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs piece(i) for every i in [0, count), on the helpers and the caller.
    void Run(int count, const std::function<void(int)>& piece);

  private:
    void Work();
    void RunPieces();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    bool open_ = false;  // the job still takes helpers
    int working_ = 0;    // helpers that joined the job and have not finished
    const std::function<void(int)>* piece_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
};

}  // namespace vesk::gfx

// One thread that runs posted commands in order. The OpenGL backend issues every GL call
// from it, so its context is current on one thread for its whole life, whichever threads
// make device calls; the caller goes on while the commands run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vesk::gfx {

class CommandThread {
  public:
    CommandThread();
    ~CommandThread();  // runs what is still queued, then joins
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Queues a command; returns its ticket (commands run in ticket order).
    std::uint64_t Post(std::function<void()> command);
    // Waits until the command with `ticket` (and all before it) has run.
    void WaitFor(std::uint64_t ticket);
    // Waits until every command posted so far has run.
    void Finish();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable ran_;
    std::deque<std::function<void()>> queue_;
    std::uint64_t postedCount_ = 0;
    std::uint64_t ranCount_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vesk::gfx

#include "platform/gfx/worker_pool.h"

namespace vesk::gfx {

WorkerPool::WorkerPool(int helpers) {
    for (int i = 0; i < helpers; ++i)
        threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkerPool::RunPieces() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1))
        (*piece_)(i);
}

void WorkerPool::Run(int count, const std::function<void(int)>& piece) {
    if (threads_.empty() || count <= 1) {
        for (int i = 0; i < count; ++i)
            piece(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        piece_ = &piece;
        count_ = count;
        next_.store(0);
        open_ = true;
        ++generation_;
    }
    wake_.notify_all();
    RunPieces();
    // Every piece is taken. A helper that has not joined yet (its thread slow to wake, as an
    // idle virtual processor can be for milliseconds) finds the job closed and sleeps on: the
    // caller waits only for helpers still working on a piece.
    std::unique_lock lock(mutex_);
    open_ = false;
    done_.wait(lock, [this] { return working_ == 0; });
    piece_ = nullptr;
}

void WorkerPool::Work() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        if (!open_)
            continue;
        ++working_;
        lock.unlock();
        RunPieces();
        lock.lock();
        if (--working_ == 0)
            done_.notify_one();
    }
}

}  // namespace vesk::gfx

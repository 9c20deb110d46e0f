// The command queue: a deque under one mutex, taken in batches so the poster rarely waits.
#include "platform/gfx/command_thread.h"

#include <vector>

namespace vesk::gfx {

CommandThread::CommandThread() : thread_([this] { Run(); }) {}

CommandThread::~CommandThread() {
    {
        std::lock_guard lock(mutex_);
        // The worker returns only once the queue is empty, so commands posted before destruction
        // still run.
        stopping_ = true;
    }
    posted_.notify_one();
    thread_.join();
}

std::uint64_t CommandThread::Post(std::function<void()> command) {
    std::uint64_t ticket;
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(command));
        // Tickets count from 1 in posting order. Because commands run in that order, ticket t has
        // run once ranCount_ reaches t.
        ticket = ++postedCount_;
    }
    // A non-empty queue means the worker is already woken or busy, and it re-checks the queue
    // before it waits.
    if (wasEmpty)
        posted_.notify_one();
    return ticket;
}

void CommandThread::WaitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    // Calling this from inside a command waits on the worker itself.
    ran_.wait(lock, [&] { return ranCount_ >= ticket; });
}

void CommandThread::Finish() {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        // Only commands posted up to now are waited for, not later ones.
        ticket = postedCount_;
    }
    WaitFor(ticket);
}

void CommandThread::Run() {
    std::vector<std::function<void()>> batch;
    std::unique_lock lock(mutex_);
    while (true) {
        posted_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        if (queue_.empty() && stopping_)
            return;
        // The whole queue is taken at once and run unlocked, so Post never waits on a running
        // command.
        batch.assign(std::make_move_iterator(queue_.begin()),
                     std::make_move_iterator(queue_.end()));
        queue_.clear();
        lock.unlock();
        for (auto& command : batch) {
            command();
            command = nullptr;  // what it holds goes before the poster learns it ran
            // Counting after each command wakes waiters per command, not per batch.
            std::lock_guard count(mutex_);
            ++ranCount_;
            ran_.notify_all();
        }
        batch.clear();
        lock.lock();
    }
}

}  // namespace vesk::gfx

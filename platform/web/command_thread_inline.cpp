// The browser build's CommandThread: a page has one thread, so every command runs as it is
// posted, and waiting has nothing left to wait for.
#include "platform/gfx/command_thread.h"

namespace vesk::gfx {

CommandThread::CommandThread() = default;

CommandThread::~CommandThread() {
    stopping_ = true;
}

std::uint64_t CommandThread::Post(std::function<void()> command) {
    command();
    ranCount_ = ++postedCount_;
    return postedCount_;
}

void CommandThread::WaitFor(std::uint64_t) {}

void CommandThread::Finish() {}

void CommandThread::Run() {}

}  // namespace vesk::gfx

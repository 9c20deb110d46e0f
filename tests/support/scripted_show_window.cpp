#include "tests/support/scripted_show_window.h"

namespace vesk::platform {

void ScriptedShowWindow::Push(WindowEvent event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    wake_.notify_all();
}

WindowEvent ScriptedShowWindow::NextEvent() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !events_.empty(); });
    WindowEvent event = events_.front();
    events_.pop_front();
    return event;
}

void ScriptedShowWindow::PostQuit() {
    Push({WindowEvent::Kind::Quit, Key::Other});
}

}  // namespace vesk::platform

/*
 * Feeds events that a test queues to the code under test through a mutex-guarded deque. Push
 * appends and wakes waiters, NextEvent blocks until an event exists and takes the oldest, and
 * StopAsked only peeks for a stop event without consuming it. PostQuit goes through Push, so it
 * also wakes a blocked NextEvent.
 */
#include "tests/support/scripted_show_window.h"

#include <algorithm>

namespace vesk::platform {

void ScriptedShowWindow::Push(WindowEvent event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    // The notify comes after the lock is released, so a woken NextEvent can take the mutex at once
    // instead of waiting on this scope.
    wake_.notify_all();
}

WindowEvent ScriptedShowWindow::NextEvent() {
    std::unique_lock lock(mutex_);
    // The predicate is rechecked after every wake, so spurious wake-ups and notifies that found
    // the queue already drained leave the caller waiting.
    wake_.wait(lock, [&] { return !events_.empty(); });
    WindowEvent event = events_.front();
    events_.pop_front();
    return event;
}

bool ScriptedShowWindow::StopAsked() {
    std::lock_guard lock(mutex_);
    // The queue is scanned but left unchanged, so the stop event is still delivered later by
    // NextEvent.
    return std::any_of(events_.begin(), events_.end(), [](const WindowEvent& event) {
        return event.kind == WindowEvent::Kind::Quit ||
               event.kind == WindowEvent::Kind::CloseRequest ||
               (event.kind == WindowEvent::Kind::KeyDown && event.key == Key::Escape);
    });
}

void ScriptedShowWindow::PostQuit() {
    Push({WindowEvent::Kind::Quit, Key::Other});
}

}  // namespace vesk::platform

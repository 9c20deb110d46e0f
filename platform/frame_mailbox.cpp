/*
 * Hands frames from a drawing thread to the main thread under one mutex and condition variable.
 * state_ tracks whether the pixels are open, drawn_ holds back the next frame until Shown clears
 * it, and openWanted_ lets a waiting presenter ask the main thread, through wake_, to open the
 * pixels.
 */
#include "platform/frame_mailbox.h"

#include <thread>

namespace vesk::platform {

FrameMailbox::FrameMailbox(FramePixels& pixels, std::function<void()> wake)
    : pixels_(pixels), wake_(std::move(wake)), mainThread_(std::this_thread::get_id()) {}

void FrameMailbox::OpenPixels() {
    state_ = pixels_.Open() ? State::Open : State::Missing;
    openWanted_ = false;
}

void FrameMailbox::Present(const FrameView& frame) {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == mainThread_) {
        if (state_ == State::Unopened)
            OpenPixels();
    } else {
        // Blocks until the pixels are opened or found missing and the previous frame is shown, or
        // until Close.
        while (!closed_ && (state_ == State::Unopened || (state_ == State::Open && drawn_))) {
            // openWanted_ limits this to one wake_ call per opening request, not one per wakeup of
            // the wait.
            if (state_ == State::Unopened && !openWanted_) {
                openWanted_ = true;
                wake_();
            }
            changed_.wait(lock);
        }
    }
    // Missing pixels drop the frame without waking the main thread.
    if (closed_ || state_ != State::Open)
        return;
    pixels_.Draw(frame);
    drawn_ = true;
    wake_();
}

bool FrameMailbox::Service() {
    bool drawn = false;
    {
        std::lock_guard lock(mutex_);
        if (openWanted_ && state_ == State::Unopened)
            OpenPixels();
        drawn = drawn_ && !closed_;
    }
    changed_.notify_all();
    return drawn;
}

void FrameMailbox::Shown() {
    {
        std::lock_guard lock(mutex_);
        drawn_ = false;
    }
    changed_.notify_all();
}

void FrameMailbox::Drop() {
    {
        std::lock_guard lock(mutex_);
        // Going back to Unopened makes the next Present have the pixels opened again.
        state_ = State::Unopened;
        drawn_ = false;
    }
    changed_.notify_all();
}

void FrameMailbox::Repaint(const std::function<void()>& repaint) {
    std::lock_guard lock(mutex_);
    if (state_ == State::Open && !closed_)
        repaint();
}

void FrameMailbox::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

}  // namespace vesk::platform

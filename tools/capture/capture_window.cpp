#include "tools/capture/capture_window.h"

namespace vesk::capture {

CaptureWindow::CaptureWindow(int width, int height, platform::VirtualClock& clock,
                             std::vector<ScheduledFrame> schedule, FrameSink sink,
                             int framesBeforeLoop, std::vector<double>* drawSeconds)
    : width_(width),
      height_(height),
      clock_(clock),
      schedule_(std::move(schedule)),
      sink_(std::move(sink)),
      framesToSkip_(framesBeforeLoop),
      drawSeconds_(drawSeconds) {
    if (schedule_.empty()) finished_ = true;
}

void CaptureWindow::Present(const platform::FrameView& frame) {
    const auto drawn = std::chrono::steady_clock::now();
    const double drawSeconds = std::chrono::duration<double>(drawn - lastPresent_).count();
    Step(frame, drawSeconds);
    lastPresent_ = std::chrono::steady_clock::now();
}

void CaptureWindow::Step(const platform::FrameView& frame, double drawSeconds) {
    if (framesToSkip_ > 0) {
        --framesToSkip_;
        return;
    }
    if (finished_ || closed_) return;
    // The frame loop's first frame is drawn at ShowTime 0; later ones at the scheduled times.
    if (next_ < schedule_.size() && current_ == schedule_[next_].time) {
        if (schedule_[next_].write) {
            if (drawSeconds_) drawSeconds_->push_back(drawSeconds);
            if (!sink_(frame, next_)) {
                failed_ = true;
                finished_ = true;
                PostQuit();
                return;
            }
        }
        ++next_;
    }
    if (next_ < schedule_.size()) {
        current_ = schedule_[next_].time;
        clock_.Set(current_);
        if (schedule_[next_].pressBefore) PressKey(*schedule_[next_].pressBefore);
    } else {
        finished_ = true;
        PostQuit();
    }
}

void CaptureWindow::PressKey(platform::Key key) {
    std::unique_lock lock(mutex_);
    keys_.push_back(key);
    ++keysPressed_;
    wake_.notify_all();
    wake_.wait(lock, [&] { return keysHandled_ == keysPressed_ || quitPosted_; });
}

platform::WindowEvent CaptureWindow::NextEvent() {
    std::unique_lock lock(mutex_);
    // The main thread asks for the next event only once it has handled the last one.
    if (keyOut_) {
        keyOut_ = false;
        ++keysHandled_;
        wake_.notify_all();
    }
    wake_.wait(lock, [&] { return quitPosted_ || !keys_.empty(); });
    if (!keys_.empty()) {
        const platform::Key key = keys_.front();
        keys_.pop_front();
        keyOut_ = true;
        return {platform::WindowEvent::Kind::KeyDown, key};
    }
    return {platform::WindowEvent::Kind::Quit, platform::Key::Other};
}

void CaptureWindow::PostQuit() {
    {
        std::lock_guard lock(mutex_);
        quitPosted_ = true;
    }
    wake_.notify_all();
}

void CaptureWindow::CloseFrames() { closed_ = true; }

}  // namespace vesk::capture

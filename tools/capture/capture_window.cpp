/*
 * Drives the show's frame loop from its presents. Present times the draw since the previous
 * present and hands the frame to Step. Step skips the frames before the loop, passes each written
 * frame to the sink, then takes the next schedule entry and sets the virtual clock to its time. A
 * key press crosses threads: PressKey, on the show thread, queues the key and blocks until the
 * main thread, in NextEvent, has come back for another event after taking it, or until quit is
 * posted.
 */
#include "tools/capture/capture_window.h"

namespace vesk::capture {

FrameSource ListedFrames(std::vector<ScheduledFrame> frames) {
    // The list is moved into the callable, which hands out one entry per call by index.
    return [frames = std::move(frames), next = std::size_t{0}]() mutable {
        return next < frames.size() ? std::optional<ScheduledFrame>(frames[next++]) : std::nullopt;
    };
}

CaptureWindow::CaptureWindow(int width, int height, platform::VirtualClock& clock,
                             FrameSource schedule, FrameSink sink, int framesBeforeLoop,
                             DrawCostSink drawCost)
    : width_(width),
      height_(height),
      clock_(clock),
      schedule_(std::move(schedule)),
      sink_(std::move(sink)),
      framesToSkip_(framesBeforeLoop),
      drawCost_(std::move(drawCost)) {
    // The first entry is taken here, so an empty schedule finishes before any frame is presented.
    next_ = schedule_();
    if (!next_)
        finished_ = true;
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
    if (finished_ || closed_)
        return;
    // The frame loop's first frame is drawn at ShowTime 0; later ones at the scheduled times.
    if (next_ && current_ == next_->time) {
        if (next_->write) {
            if (drawCost_)
                drawCost_(drawSeconds);
            // A refusing sink ends the capture through the show's normal quit path.
            if (!sink_(frame, *next_)) {
                finished_ = true;
                PostQuit();
                return;
            }
        }
        next_ = schedule_();
    }
    if (next_) {
        current_ = next_->time;
        // The clock is set before the next frame is drawn, and the key is pressed before it too,
        // so that frame shows the key's effect.
        clock_.Set(current_);
        if (next_->pressBefore)
            PressKey(*next_->pressBefore);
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
    // The wait also ends on quit, so the show thread is not left blocked once the main thread
    // stops asking for events.
    wake_.wait(lock, [&] { return keysHandled_ == keysPressed_ || quitPosted_; });
}

platform::WindowEvent CaptureWindow::NextEvent() {
    std::unique_lock lock(mutex_);
    // The main thread asks for the next event only once it has handled the last one.
    if (keyOut_) {
        // A key counts as handled only when the main thread asks for the next event.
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
        // The flag is set under the lock so a waiter cannot miss it between its check and its
        // wait.
        quitPosted_ = true;
    }
    wake_.notify_all();
}

void CaptureWindow::CloseFrames() {
    // Later presents are ignored from here on.
    closed_ = true;
}

}  // namespace vesk::capture

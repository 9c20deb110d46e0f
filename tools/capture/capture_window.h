// The show window of a capture: no screen, a fixed client size, and a presenter that hands each
// frame of the show's frame loop to a sink while it steps the virtual clock from one scheduled
// time to the next. When the schedule is done it posts the quit message, so the show stops
// through its normal path.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/show_window.h"

namespace vesk::capture {

struct ScheduledFrame {
    double time = 0.0;   // ShowTime of the frame
    bool write = true;   // false: drawn only so the show's state runs up to the next frames
    // A key pressed just before the frame is drawn; the frame waits until the main thread has
    // handled it, so it shows the key's effect on every run. (The loop's first frame, at
    // ShowTime 0, is drawn before any key can be pressed.)
    std::optional<platform::Key> pressBefore;
};

// Receives frames to write, with their index in the schedule; false stops the capture.
using FrameSink = std::function<bool(const platform::FrameView& frame, std::size_t index)>;

class CaptureWindow final : public platform::ShowWindow, private platform::Presenter {
public:
    // Frames presented before the frame loop (start-up blanks and loading frames) are skipped.
    // With `drawSeconds`, the wall-clock seconds the show took to draw each written frame are
    // appended there (from the previous present to this one, so writing is not counted).
    CaptureWindow(int width, int height, platform::VirtualClock& clock,
                  std::vector<ScheduledFrame> schedule, FrameSink sink, int framesBeforeLoop,
                  std::vector<double>* drawSeconds = nullptr);

    bool Failed() const { return failed_; }
    bool Finished() const { return finished_; }

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    platform::WindowEvent NextEvent() override;
    void PostQuit() override;
    platform::Presenter& FramePresenter() override { return *this; }
    void CloseFrames() override;
    void SetCursorVisible(bool) override {}
    void MoveCursor(int, int) override {}
    gfx::GlSurface* GlSurface() override { return glSurface_.get(); }
    // Draw with OpenGL on this surface (offscreen), read back into the frames.
    void UseGlSurface(std::unique_ptr<gfx::GlSurface> surface) { glSurface_ = std::move(surface); }

private:
    void Present(const platform::FrameView& frame) override;
    void Step(const platform::FrameView& frame, double drawSeconds);
    void PressKey(platform::Key key);

    int width_;
    int height_;
    platform::VirtualClock& clock_;
    std::vector<ScheduledFrame> schedule_;
    FrameSink sink_;
    int framesToSkip_;
    std::size_t next_ = 0;
    double current_ = 0.0;
    bool finished_ = false;
    bool failed_ = false;
    std::atomic<bool> closed_{false};
    std::chrono::steady_clock::time_point lastPresent_;
    std::vector<double>* drawSeconds_;
    std::unique_ptr<gfx::GlSurface> glSurface_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quitPosted_ = false;
    std::deque<platform::Key> keys_;
    bool keyOut_ = false;  // NextEvent returned a key the main thread is handling
    int keysPressed_ = 0;
    int keysHandled_ = 0;
};

}  // namespace vesk::capture

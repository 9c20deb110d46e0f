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
#include "tools/capture/frame_schedule.h"

namespace vesk::capture {

// The frames to draw, one per call in increasing time; none when the schedule is done. Called
// on the show thread after each frame it presents.
using FrameSource = std::function<std::optional<ScheduledFrame>()>;

// Receives the frames to write; false stops the capture.
using FrameSink =
    std::function<bool(const platform::FrameView& frame, const ScheduledFrame& scheduled)>;

// Receives the wall-clock seconds the show took to draw each written frame (from the previous
// present to this one, so writing is not counted).
using DrawCostSink = std::function<void(double seconds)>;

// A source that hands out a fixed list of frames (in increasing time).
FrameSource ListedFrames(std::vector<ScheduledFrame> frames);

class CaptureWindow final : public platform::ShowWindow, private platform::Presenter {
  public:
    // Frames presented before the frame loop (start-up blanks and loading frames) are skipped.
    CaptureWindow(int width, int height, platform::VirtualClock& clock, FrameSource schedule,
                  FrameSink sink, int framesBeforeLoop, DrawCostSink drawCost = {});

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
    FrameSource schedule_;
    FrameSink sink_;
    int framesToSkip_;
    std::optional<ScheduledFrame> next_;
    double current_ = 0.0;
    bool finished_ = false;
    std::atomic<bool> closed_{false};
    std::chrono::steady_clock::time_point lastPresent_;
    DrawCostSink drawCost_;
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

// A show window for tests: events are queued by the test, frames go to a MemoryPresenter.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/presenter.h"
#include "platform/show_window.h"

namespace vesk::platform {

class ScriptedShowWindow final : public ShowWindow {
  public:
    ScriptedShowWindow(int width, int height) : width_(width), height_(height) {}

    void Push(WindowEvent event);
    MemoryPresenter& Frames() { return frames_.frames; }
    // Called on the presenting thread after each frame is kept, with the frame count so far.
    void OnPresent(std::function<void(int frameCount)> hook) { frames_.hook = std::move(hook); }
    bool CursorVisible() const { return cursorVisible_; }

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    WindowEvent NextEvent() override;
    void PostQuit() override;
    bool StopAsked() override;
    Presenter& FramePresenter() override { return frames_; }
    void CloseFrames() override {}
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void MoveCursor(int, int) override {}

  private:
    int width_;
    int height_;
    bool cursorVisible_ = true;
    struct HookedFrames final : Presenter {
        MemoryPresenter frames;
        std::function<void(int)> hook;
        void Present(const FrameView& frame) override {
            frames.Present(frame);
            if (hook)
                hook(frames.FrameCount());
        }
    };
    HookedFrames frames_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WindowEvent> events_;
};

}  // namespace vesk::platform

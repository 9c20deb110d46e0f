// The show window in the browser: the page's canvas. Its frames are drawn by WebGL2 straight
// onto the canvas, so its presenter keeps nothing. There is no message loop: the page hands its
// keys to the show's own handling, and stops calling the show's steps once a quit is posted.
#pragma once

#include <memory>
#include <string>

#include "platform/show_window.h"
#include "platform/web/webgl_surface.h"

namespace vesk::platform {

class CanvasWindow final : public ShowWindow {
  public:
    // The canvas found by `selector`, whose drawing buffer is width × height pixels.
    CanvasWindow(const std::string& selector, int width, int height)
        : width_(width), height_(height), surface_(std::make_unique<WebGlSurface>(selector)) {}

    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    WindowEvent NextEvent() override { return {WindowEvent::Kind::Quit, Key::Other}; }
    // Escape or the page's own end: the page stops calling the show's steps.
    void PostQuit() override { quitPosted_ = true; }
    bool QuitPosted() const { return quitPosted_; }
    Presenter& FramePresenter() override { return dropped_; }
    void CloseFrames() override {}
    void SetCursorVisible(bool) override {}
    void MoveCursor(int, int) override {}
    gfx::GlSurface* GlSurface() override { return surface_.get(); }

  private:
    struct DroppedFrames final : Presenter {
        void Present(const FrameView&) override {}
    };
    int width_;
    int height_;
    bool quitPosted_ = false;
    DroppedFrames dropped_;
    std::unique_ptr<WebGlSurface> surface_;
};

}  // namespace vesk::platform

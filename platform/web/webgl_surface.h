// The GL backend's surface in the browser: a WebGL2 context on the page's canvas. Frames are
// drawn into the backend's framebuffer and shown on the canvas at each present; the browser
// puts the canvas on screen when the page's callback returns, so there is nothing to swap.
#pragma once

#include <emscripten/html5.h>

#include <string>

#include "platform/gfx/gl_surface.h"

namespace vesk::platform {

class WebGlSurface final : public gfx::GlSurface {
  public:
    // `canvas` is the canvas element's CSS selector ("#canvas").
    explicit WebGlSurface(std::string canvas) : canvas_(std::move(canvas)) {}
    ~WebGlSurface() override { DestroyContext(); }

    bool Wanted() const override { return true; }
    bool CreateContext(std::string* reason) override;
    void DestroyContext() override;
    bool Offscreen() const override { return false; }
    void DrawableSize(int* width, int* height) override;
    void SwapBuffers() override {}
    void SetSwapInterval(int) override {}

  private:
    std::string canvas_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
};

}  // namespace vesk::platform

// Where the OpenGL backend gets its context and shows its frames: the show window (through
// SDL) or an offscreen context (through EGL, for the capture). Every call but Wanted is made
// on the backend's drawing thread.
#pragma once

#include <string>

namespace vesk::gfx {

class GlSurface {
  public:
    virtual ~GlSurface() = default;
    // False when the user asked for the software device: the surface then only shows frames
    // the software device hands its presenter.
    virtual bool Wanted() const = 0;
    // True when the user named OpenGL: it is used even where it is itself a software rasteriser
    // (otherwise the software device, several times faster there, takes its place).
    virtual bool Forced() const { return true; }
    // Creates an OpenGL 3.3 core context for this surface and makes it current on the calling
    // thread; false with the reason.
    virtual bool CreateContext(std::string* reason) = 0;
    virtual void DestroyContext() = 0;
    // Offscreen: frames are read back and handed to the device's presenter.
    virtual bool Offscreen() const = 0;
    virtual void DrawableSize(int* width, int* height) = 0;
    virtual void SwapBuffers() = 0;
    virtual void SetSwapInterval(int interval) = 0;
};

}  // namespace vesk::gfx

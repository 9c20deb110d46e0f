// What executes a device's work: clears, draws, presents and back-buffer reads. The device
// front validates every call and owns state and resources; a backend only draws. Two exist:
// the software rasteriser (the bit-exact reference) and OpenGL.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/gfx/device_state.h"
#include "platform/gfx/primitive_assembly.h"
#include "platform/gfx/types.h"

namespace vesk::platform {
class Presenter;
}

namespace vesk::gfx {

// The back buffer a backend draws into.
struct BackBufferSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    Format format = Format::X8R8G8B8;
    bool depthBuffer = true;
    bool waitForRetrace = false;  // fullscreen: one present per retrace
};

enum class BackendKind { Software, OpenGl };

class Backend {
  public:
    virtual ~Backend() = default;
    virtual BackendKind Kind() const = 0;
    // The device's one line for the user: which device draws.
    virtual std::string Name() const = 0;
    // Clears the rectangle of `viewport` (the caller holds the device lock for every call). No
    // backend keeps stencil bits: nothing draws with a stencil test.
    virtual void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour,
                       float z) = 0;
    virtual void Draw(const DeviceState& state, const DrawCall& call) = 0;
    // Ends the frame: the pixels go to the presenter (or the screen) and stay in the buffer.
    // Called without the device lock, since a presenter may wait for another thread that is
    // itself making a device call; the backend takes `deviceLock` for what it shares.
    virtual void Present(platform::Presenter* presenter, std::mutex& deviceLock) = 0;
    // Packed X8R8G8B8 pixels, rows from the top.
    virtual void ReadBackBuffer(std::uint32_t* pixels) = 0;
    // Completes every clear and draw made so far: a texture they read is about to change. A
    // backend that draws each call before it returns has nothing to do.
    virtual void Finish() {}
    // Whether a backend gains from knowing ahead which states it will draw with (the GL backend
    // builds a program per state, and drivers build code for states at their first draw).
    virtual bool Prepares() const { return false; }
    // A draw like `call` with `state` will come: what it needs is built now, and nothing is
    // drawn. Calls in a row may build in parallel; FinishPreparing waits until all are built.
    virtual void Prepare(const DeviceState&, const DrawCall&) {}
    virtual void FinishPreparing() {}
    // The objects the backend made in its context are gone (a browser's WebGL context lost and
    // given back): makes them again from what the device keeps. False when it cannot draw.
    virtual bool RecreateObjects() { return true; }
};

}  // namespace vesk::gfx

// The OpenGL backend: the device's draws executed by OpenGL 3.3 core, with the fixed-function
// pipeline emulated in generated shaders. Every GL call runs on the backend's own command
// thread, so draws queue up while the show thread goes on with its frame; a present waits
// only for the frame before it.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/backend.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_surface.h"

namespace vesk::gfx {

// A GL backend drawing into the back buffer `backBuffer` describes, shown on `surface` (which must
// outlive it); null, with the reason, when the surface gives no 3.3 core context or a feature the
// backend needs is missing.
std::unique_ptr<Backend> MakeGlBackend(const BackBufferSpec& backBuffer, GlSurface& surface,
                                       std::string* reason, const GlStreamOptions& options = {});

}  // namespace vesk::gfx

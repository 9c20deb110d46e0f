// An offscreen OpenGL surface through EGL on Mesa's surfaceless platform: a context with no
// window and no display server, for the capture. Frames are read back, never shown.
#pragma once

#include <memory>

#include "platform/gfx/gl_surface.h"

namespace vesk::platform {

std::unique_ptr<gfx::GlSurface> CreateOffscreenGlSurface();

}  // namespace vesk::platform

// Which backend draws a device: the one place that choice is made.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/backend.h"

namespace vesk::gfx {

class GlSurface;

// OpenGL on `surface` when there is one, it wants OpenGL and a context starts, unless that OpenGL
// is itself a software rasteriser and the surface does not force it (the software device is
// several times faster there); else the software device. When OpenGL was wanted and did not
// start, `glFailure` (when given) says why; when it was passed over, `passedOver` (when given)
// names its renderer.
std::unique_ptr<Backend> MakeBackend(const BackBufferSpec& backBuffer, GlSurface* surface,
                                     std::string* glFailure, std::string* passedOver = nullptr);

// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's software rasterisers:
// llvmpipe, softpipe or swrast.
bool IsSoftwareRasteriser(const std::string& glRenderer);

}  // namespace vesk::gfx

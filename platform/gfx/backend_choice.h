// Which backend draws a device: the one place that choice is made.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/backend.h"

namespace vesk::gfx {

class GlSurface;

// OpenGL on `surface` when there is one, it wants OpenGL and a context starts; else the software
// device. When OpenGL was wanted and did not start, `glFailure` (when given) says why.
std::unique_ptr<Backend> MakeBackend(const BackBufferSpec& backBuffer, GlSurface* surface,
                                     std::string* glFailure);

}  // namespace vesk::gfx

// The software rasteriser as a device backend: colour and depth buffers in memory, triangles
// kept as they are drawn, then set up and filled when the frame is finished, shared with helper
// threads (filled in bands of rows). The reference every other backend is measured against.
#pragma once

#include <memory>

#include "platform/gfx/backend.h"

namespace vesk::gfx {

// A software backend drawing into the back buffer `backBuffer` describes.
std::unique_ptr<Backend> MakeSoftwareBackend(const BackBufferSpec& backBuffer);

}  // namespace vesk::gfx

// The clears and draws of a frame as the software backend keeps them until the frame is
// finished: then every band of rows runs all of them in order, on whichever thread is free, so
// small draws are shared out as well as large ones and a band's pixels stay in the cache from
// one layer to the next.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device_resources.h"
#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/resource_ref.h"

namespace vesk::gfx {

struct RecordedClear {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
    bool colour = false, depth = false;
    std::uint32_t colourValue = 0;  // as the buffer stores it
    float depthValue = 1.0f;
};

// A triangle as a draw hands it over, clipped and projected: it is set up when the frame is
// finished, on whichever thread is free, and not at all when a later draw hides its draw.
struct KeptTriangle {
    PipelineVertex corners[3];
};

// A clear, or a draw of the triangles [first, first + count) of the frame's kept list (and of
// its set-up list, by the same numbers; one that setup rejects is left covering no row).
struct RecordedOp {
    bool isClear = false;
    RecordedClear clear;
    PixelState ps;
    RenderTarget target;
    CullMode cull = CullMode::None;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::array<ResourceRef<Texture>, StageCount> textures;  // what `ps` samples stays alive
    bool hidden = false;  // a later draw replaces every pixel it could change
};

}  // namespace vesk::gfx

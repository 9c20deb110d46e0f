// The device's inside: buffers, current state, state blocks, the helpers that rasterise, and
// the call lock (shared with the device's resources).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/worker_pool.h"

namespace vesk::platform {
class Presenter;
}

namespace vesk::gfx {

struct Device::Impl {
    explicit Impl(int helpers) : pool(helpers) {}

    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    platform::Presenter* presenter = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Format format = Format::X8R8G8B8;
    bool depthBuffer = false;
    bool stencilBuffer = false;
    std::uint32_t maxTextureSize = 4096;
    std::vector<std::uint32_t> colour;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;
    bool inScene = false;
    std::mutex presentMutex;               // one present at a time, outside `lock`
    std::vector<std::uint32_t> presented;  // the frame being presented

    DeviceState state;
    bool recording = false;
    StateBlock recorded;
    std::map<StateBlockHandle, StateBlock> blocks;
    StateBlockHandle nextBlock = 1;

    WorkerPool pool;
    std::vector<PipelineVertex> vertices;           // scratch of one draw
    std::vector<std::uint32_t> triples;             // vertex numbers, three per triangle
    std::vector<RasterTriangle> triangles;          // set up, ready to fill
    std::vector<std::vector<std::uint32_t>> bands;  // triangles reaching each band of rows
};

// Draws the triangles `triples` (three entries of `vertices` each, the first one giving the
// flat colour) with the current state. Pre-transformed vertices skip clipping.
void DrawTriangles(Device::Impl& impl, bool preTransformed);

}  // namespace vesk::gfx

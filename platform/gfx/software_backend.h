// The software rasteriser as a device backend: colour, depth and stencil buffers in memory,
// triangles set up and filled in bands of rows shared with helper threads. The reference
// every other backend is measured against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/worker_pool.h"

namespace vesk::gfx {

class SoftwareBackend final : public Backend {
  public:
    explicit SoftwareBackend(const BackBufferSpec& backBuffer);

    std::string Name() const override { return "the software device"; }
    void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour, float z,
               std::uint32_t stencil) override;
    void Draw(const DeviceState& state, const DrawCall& call) override;
    void Present(platform::Presenter* presenter, std::mutex& deviceLock) override;
    void ReadBackBuffer(std::uint32_t* pixels) override;

  private:
    void ProcessVertices(const DeviceState& state, const std::uint8_t* data, std::uint32_t stride,
                         std::uint32_t count);
    void DrawTriangles(const DeviceState& state, bool preTransformed);
    // Runs band(begin, end) over the rows [rowBegin, rowEnd) in bands of rows shared with the
    // helpers, or as one band on this thread when `area` pixels are too few to share.
    void ForEachBand(int rowBegin, int rowEnd, std::int64_t area,
                     const std::function<void(int, int)>& band);

    BackBufferSpec backBuffer_;
    std::vector<std::uint32_t> colour_;
    std::vector<float> depth_;
    std::vector<std::uint8_t> stencil_;
    std::vector<std::uint32_t> presented_;  // the frame being presented

    WorkerPool pool_;
    std::vector<PipelineVertex> vertices_;           // scratch of one draw
    std::vector<std::uint32_t> outCodes_;            // planes each vertex is outside of
    std::vector<PipelineVertex> projected_;          // each vertex inside every plane, projected
    std::vector<std::uint32_t> triples_;             // vertex numbers, three per triangle
    std::vector<RasterTriangle> triangles_;          // set up, ready to fill
    std::vector<std::vector<std::uint32_t>> bands_;  // triangles reaching each band of rows
};

// The colour a buffer of `format` stores for packed ARGB `argb`.
std::uint32_t StoredColour(Format format, std::uint32_t argb);

}  // namespace vesk::gfx

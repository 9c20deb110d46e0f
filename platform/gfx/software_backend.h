// The software rasteriser as a device backend: colour, depth and stencil buffers in memory,
// triangles kept as they are drawn, then set up and filled when the frame is finished, shared
// with helper threads (filled in bands of rows). The reference every other backend is measured
// against.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/recorded_frame.h"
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
    // Clears and draws are kept (vertices processed, triangles clipped and projected) until the
    // frame is presented or read, or a texture changes; then they run band by band.
    void Finish() override;

  private:
    void ProcessVertices(const DeviceState& state, const std::uint8_t* data, std::uint32_t stride,
                         std::uint32_t count);
    void RecordTriangles(const DeviceState& state, bool preTransformed);
    // Sets up the kept triangles of every draw that is not hidden.
    void SetUpTriangles();
    // Runs the kept clears and draws on the rows [begin, end).
    void RunBand(int band, int begin, int end);
    void ClearRows(const RecordedClear& clear, int begin, int end);
    // The presenter reads the back buffer itself, without a copy. A frame finished while it
    // does (on another thread) first moves that buffer to `presented_` and goes on in a copy.
    void KeepPresentedFrame();

    BackBufferSpec backBuffer_;
    std::vector<std::uint32_t> colour_;
    std::vector<float> depth_;
    std::vector<std::uint8_t> stencil_;
    bool presenting_ = false;               // under the device lock
    std::vector<std::uint32_t> presented_;  // a frame still being presented, while drawing goes on

    WorkerPool pool_;
    std::vector<PipelineVertex> vertices_;           // scratch of one draw
    std::vector<std::uint32_t> outCodes_;            // planes each vertex is outside of
    std::vector<PipelineVertex> projected_;          // each vertex inside every plane, projected
    std::vector<std::uint32_t> triples_;             // vertex numbers, three per triangle
    std::vector<RecordedOp> ops_;                    // the frame's clears and draws so far
    std::vector<KeptTriangle> kept_;                 // their triangles, as drawn
    std::vector<RasterTriangle> triangles_;          // the same, set up, ready to fill
    std::vector<std::vector<std::uint32_t>> bands_;  // triangles reaching each band of rows
};

// The colour a buffer of `format` stores for packed ARGB `argb`.
std::uint32_t StoredColour(Format format, std::uint32_t argb);

}  // namespace vesk::gfx

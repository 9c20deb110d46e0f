// The software backend: from processed vertices to pixels (flat colours, clipping and
// projection as each draw comes; culling, setup, the frame's clears and fills when it is
// finished, shared between the calling thread and the helpers), and frames handed to the
// presenter.
#include "platform/gfx/software_backend.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/clipping.h"
#include "platform/gfx/draw_state.h"
#include "platform/gfx/hidden_draws.h"
#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/primitive_assembly.h"
#include "platform/gfx/rasteriser.h"
#include "platform/gfx/recorded_frame.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/vertex_processing.h"
#include "platform/gfx/worker_pool.h"
#include "platform/presenter.h"

namespace vesk::gfx {

namespace {

constexpr int BandRows = 16;
// A program that draws on without ever presenting still has its draws run before what is kept
// grows past this (about 58 MB of triangles, kept and set up, and 20 MB of draw states).
constexpr std::size_t MaxKeptTriangles = 1 << 17;
// Triangles set up by one thread at a time: enough to outweigh handing them out.
constexpr std::uint32_t SetupPiece = 256;
constexpr std::size_t MaxKeptOps = 4096;

void Project(const Viewport& vp, PipelineVertex& v) {
    float rhw = 1.0f / v.position[3];
    float halfWidth = static_cast<float>(vp.width) * 0.5f;
    float halfHeight = static_cast<float>(vp.height) * 0.5f;
    v.position[0] = static_cast<float>(vp.x) + (v.position[0] * rhw + 1.0f) * halfWidth;
    v.position[1] = static_cast<float>(vp.y) + (1.0f - v.position[1] * rhw) * halfHeight;
    v.position[2] = vp.minZ + v.position[2] * rhw * (vp.maxZ - vp.minZ);
    v.position[3] = rhw;
}

int HelperThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u)) - 1;
}

// The pixel pipeline's record of a draw.
PixelState MakePixelState(const DrawState& draw, Format backBufferFormat) {
    PixelState ps;
    static_cast<PixelOps&>(ps) = draw;
    ps.stageCount = draw.stageCount;
    for (int s = 0; s < draw.stageCount; ++s) {
        const DrawStage& d = draw.stages[s];
        StageSetup& st = ps.stages[s];
        static_cast<StageOps&>(st) = d;
        if (!d.texture)
            continue;
        const Texture::Impl& texture = *d.texture->impl();
        st.textured = true;
        st.sampler = MakeSampler(texture.levels.data(), texture.levels.size(), d.minFilter,
                                 d.magFilter, d.mipFilter, d.addressU, d.addressV);
        ps.textured = true;
        if (st.sampler.needsLod && !ps.needsLod) {
            // One level of detail serves all stages, measured in the first such texture.
            ps.needsLod = true;
            ps.lodWidth = st.sampler.levels[0].fwidth;
            ps.lodHeight = st.sampler.levels[0].fheight;
        }
    }
    ps.quantise565 = backBufferFormat == Format::R5G6B5;
    return ps;
}

class SoftwareBackend final : public Backend {
  public:
    explicit SoftwareBackend(const BackBufferSpec& backBuffer);

    BackendKind Kind() const override { return BackendKind::Software; }
    std::string Name() const override { return "the software device"; }
    void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour,
               float z) override;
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

}  // namespace

SoftwareBackend::SoftwareBackend(const BackBufferSpec& backBuffer)
    : backBuffer_(backBuffer), pool_(HelperThreads()) {
    std::size_t pixels = static_cast<std::size_t>(backBuffer.width) * backBuffer.height;
    colour_.assign(pixels, pixel::StoredColour(backBuffer.format == Format::R5G6B5, 0));
    if (backBuffer.depthBuffer)
        depth_.assign(pixels, 1.0f);
}

void SoftwareBackend::Clear(const Viewport& v, std::uint32_t flags, std::uint32_t colour, float z) {
    RecordedClear clear;
    clear.x0 = static_cast<int>(v.x);
    clear.y0 = static_cast<int>(v.y);
    clear.x1 = static_cast<int>(std::min(backBuffer_.width, v.x + v.width));
    clear.y1 = static_cast<int>(std::min(backBuffer_.height, v.y + v.height));
    if (clear.x0 >= clear.x1 || clear.y0 >= clear.y1)
        return;
    clear.colour = (flags & ClearTarget) != 0;
    clear.depth = (flags & ClearDepth) && backBuffer_.depthBuffer;
    clear.colourValue = pixel::StoredColour(backBuffer_.format == Format::R5G6B5, colour);
    clear.depthValue = z;
    RecordedOp& op = ops_.emplace_back();
    op.isClear = true;
    op.clear = clear;
    if (ops_.size() > MaxKeptOps)
        Finish();
}

void SoftwareBackend::ClearRows(const RecordedClear& clear, int begin, int end) {
    const int x0 = clear.x0, x1 = clear.x1;
    for (int y = std::max(begin, clear.y0); y < std::min(end, clear.y1); ++y) {
        std::size_t row = static_cast<std::size_t>(y) * backBuffer_.width;
        if (clear.colour)
            std::fill(colour_.begin() + row + x0, colour_.begin() + row + x1, clear.colourValue);
        if (clear.depth)
            std::fill(depth_.begin() + row + x0, depth_.begin() + row + x1, clear.depthValue);
    }
}

void SoftwareBackend::Finish() {
    if (ops_.empty())
        return;
    KeepPresentedFrame();
    const int height = static_cast<int>(backBuffer_.height);
    SetUpTriangles();
    // Each band of rows gets the filled triangles that reach it, in drawing order.
    const int bands = (height + BandRows - 1) / BandRows;
    if (static_cast<int>(bands_.size()) < bands)
        bands_.resize(static_cast<std::size_t>(bands));
    for (int band = 0; band < bands; ++band)
        bands_[static_cast<std::size_t>(band)].clear();
    for (const RecordedOp& op : ops_) {
        if (op.isClear || op.hidden || op.ps.wireframe)
            continue;
        for (std::uint32_t n = op.first; n < op.first + op.count; ++n) {
            const RasterTriangle& t = triangles_[n];
            if (CoversNoRow(t))
                continue;
            for (int band = t.rowBegin / BandRows; band <= (t.rowEnd - 1) / BandRows; ++band)
                bands_[static_cast<std::size_t>(band)].push_back(n);
        }
    }
    pool_.Run(bands, [&](int band) {
        const int begin = band * BandRows;
        RunBand(band, begin, std::min(begin + BandRows, height));
    });
    ops_.clear();
    kept_.clear();
}

void SoftwareBackend::SetUpTriangles() {
    // Only grown, never cleared: every triangle a draw reads is written below, and a list that
    // kept its size between frames is not allocated and faulted in again as it grows by a few.
    if (triangles_.size() < kept_.size())
        triangles_.resize(kept_.size());
    auto setUp = [&](const RecordedOp& op, std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t n = begin; n < end; ++n) {
            const PipelineVertex* v = kept_[n].corners;
            RasterTriangle& t = triangles_[n];
            if (!SetupTriangle(v[0], v[1], v[2], op.cull, op.ps, op.target, t))
                t.rowBegin = t.rowEnd = 0;
        }
    };
    // Whether a draw hides the ones before it shows in its own two triangles: those are set up
    // first, and the draws found hidden are never set up.
    for (const RecordedOp& op : ops_) {
        if (!op.isClear && op.count == 2)
            setUp(op, op.first, op.first + 2);
    }
    MarkHiddenDraws(ops_, triangles_.data(), static_cast<int>(backBuffer_.width),
                    static_cast<int>(backBuffer_.height));
    struct Piece {
        const RecordedOp* op;
        std::uint32_t begin, end;
    };
    std::vector<Piece> pieces;
    for (const RecordedOp& op : ops_) {
        if (op.isClear || op.hidden || op.count == 2)
            continue;
        for (std::uint32_t n = op.first; n < op.first + op.count; n += SetupPiece)
            pieces.push_back({&op, n, std::min(n + SetupPiece, op.first + op.count)});
    }
    pool_.Run(static_cast<int>(pieces.size()), [&](int i) {
        const Piece& piece = pieces[static_cast<std::size_t>(i)];
        setUp(*piece.op, piece.begin, piece.end);
    });
}

void SoftwareBackend::RunBand(int band, int begin, int end) {
    const std::vector<std::uint32_t>& bin = bands_[static_cast<std::size_t>(band)];
    std::size_t next = 0;
    for (const RecordedOp& op : ops_) {
        if (op.isClear) {
            ClearRows(op.clear, begin, end);
            continue;
        }
        if (op.hidden)
            continue;
        // The buffers as they are now (a present may have moved an earlier one aside).
        RenderTarget target = op.target;
        target.colour = colour_.data();
        target.depth = backBuffer_.depthBuffer ? depth_.data() : nullptr;
        if (op.ps.wireframe) {
            // The pixels of every line that fall in the band's rows, in drawing order.
            target.clipY0 = std::max(target.clipY0, begin);
            target.clipY1 = std::min(target.clipY1, end);
            if (target.clipY0 < target.clipY1)
                DrawTriangleEdges(op.ps, triangles_.data() + op.first, op.count, target);
            continue;
        }
        // The bin lists triangle numbers in order, so this draw's are the next ones below its end.
        const std::size_t from = next;
        while (next < bin.size() && bin[next] < op.first + op.count)
            ++next;
        if (next > from) {
            FillTriangles(op.ps, triangles_.data(), bin.data() + from, next - from, target, begin,
                          end);
        }
    }
}

void SoftwareBackend::Present(platform::Presenter* presenter, std::mutex& deviceLock) {
    platform::FrameView view;
    {
        std::lock_guard lock(deviceLock);
        Finish();
        if (!presenter)
            return;
        presenting_ = true;
        view.width = static_cast<int>(backBuffer_.width);
        view.height = static_cast<int>(backBuffer_.height);
        view.pixels = colour_.data();
    }
    view.pitchPixels = view.width;
    presenter->Present(view);
    std::lock_guard lock(deviceLock);
    presenting_ = false;
}

void SoftwareBackend::KeepPresentedFrame() {
    if (!presenting_)
        return;
    presented_.assign(colour_.begin(), colour_.end());
    std::swap(colour_, presented_);
    presenting_ = false;
}

void SoftwareBackend::ReadBackBuffer(std::uint32_t* pixels) {
    Finish();
    std::memcpy(pixels, colour_.data(), colour_.size() * sizeof(std::uint32_t));
}

void SoftwareBackend::ProcessVertices(const DeviceState& state, const std::uint8_t* data,
                                      std::uint32_t stride, std::uint32_t count) {
    vertices_.resize(count);
    if (state.vertexFormat == VertexFormatMesh) {
        ProcessMeshVertices(MakeVertexSetup(state), data, stride, count, vertices_.data());
    } else {
        ReadScreenVertices(state.viewport, data, stride, count, vertices_.data());
    }
}

void SoftwareBackend::Draw(const DeviceState& state, const DrawCall& call) {
    AssembledTriangles reached = AssembleTriangles(call, triples_);
    if (reached.count == 0 || triples_.empty())
        return;
    ProcessVertices(state, call.vertices + static_cast<std::size_t>(reached.first) * call.stride,
                    call.stride, reached.count);
    RecordTriangles(state, state.vertexFormat == VertexFormatScreen);
}

void SoftwareBackend::RecordTriangles(const DeviceState& state, bool preTransformed) {
    const DrawState draw = DecodeDrawState(state, backBuffer_.depthBuffer);
    PixelState ps = MakePixelState(draw, backBuffer_.format);
    const Viewport& vp = state.viewport;
    RenderTarget target;  // the buffers are filled in when the draw runs
    target.pitch = static_cast<int>(backBuffer_.width);
    target.clipX0 = static_cast<int>(vp.x);
    target.clipY0 = static_cast<int>(vp.y);
    target.clipX1 = static_cast<int>(std::min(backBuffer_.width, vp.x + vp.width));
    target.clipY1 = static_cast<int>(std::min(backBuffer_.height, vp.y + vp.height));

    auto& out = kept_;
    const std::size_t first = out.size();
    auto keep = [&](const PipelineVertex& a, const PipelineVertex& b, const PipelineVertex& c) {
        out.push_back({{a, b, c}});
    };

    if (!preTransformed) {
        // Each vertex is tested against the planes and projected once, not once for every
        // triangle that uses it.
        outCodes_.resize(vertices_.size());
        projected_.resize(vertices_.size());
        for (std::size_t n = 0; n < vertices_.size(); ++n) {
            outCodes_[n] = OutCode(vertices_[n]);
            if (outCodes_[n] == 0) {
                projected_[n] = vertices_[n];
                Project(vp, projected_[n]);
            }
        }
    }
    const auto& triples = triples_;
    for (std::size_t i = 0; i + 2 < triples.size(); i += 3) {
        const std::uint32_t corners[3] = {triples[i], triples[i + 1], triples[i + 2]};
        std::uint32_t c0 = 0, c1 = 0, c2 = 0;
        if (!preTransformed) {
            c0 = outCodes_[corners[0]];
            c1 = outCodes_[corners[1]];
            c2 = outCodes_[corners[2]];
            if (c0 & c1 & c2)
                continue;
        }
        const bool whole = (c0 | c1 | c2) == 0;  // no plane cuts it
        const auto& source = whole && !preTransformed ? projected_ : vertices_;
        PipelineVertex tri[3] = {source[corners[0]], source[corners[1]], source[corners[2]]};
        // Flat shading, here alone: the corners take the first one's colours before clipping
        // makes new corners between them.
        if (ps.flat) {
            for (int k = 1; k < 3; ++k) {
                std::copy(tri[0].colour, tri[0].colour + 4, tri[k].colour);
                std::copy(tri[0].specular, tri[0].specular + 3, tri[k].specular);
            }
        }
        if (whole) {
            keep(tri[0], tri[1], tri[2]);
            continue;
        }
        PipelineVertex polygon[MaxClippedVertices];
        int n = ClipPolygon(tri, 3, c0 | c1 | c2, polygon);
        for (int k = 0; k < n; ++k)
            Project(vp, polygon[k]);
        for (int k = 1; k + 1 < n; ++k)
            keep(polygon[0], polygon[k], polygon[k + 1]);
    }
    if (out.size() == first)
        return;
    RecordedOp& op = ops_.emplace_back();
    op.ps = ps;
    op.target = target;
    op.cull = draw.cull;
    op.first = static_cast<std::uint32_t>(first);
    op.count = static_cast<std::uint32_t>(out.size() - first);
    op.textures = state.textures;
    if (kept_.size() > MaxKeptTriangles || ops_.size() > MaxKeptOps)
        Finish();
}

std::unique_ptr<Backend> MakeSoftwareBackend(const BackBufferSpec& backBuffer) {
    return std::make_unique<SoftwareBackend>(backBuffer);
}

}  // namespace vesk::gfx

// The software backend: from processed vertices to pixels (flat colours, clipping,
// projection, culling, setup, and filling in bands of rows shared between the calling thread
// and the helpers), clears, and frames handed to the presenter.
#include "platform/gfx/software_backend.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/gfx/clipping.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/primitive_assembly.h"
#include "platform/gfx/vertex_processing.h"
#include "platform/presenter.h"

namespace vesk::gfx {

namespace {

constexpr int BandRows = 16;
constexpr std::int64_t ParallelPixels = 16384;  // below this much area one thread is quicker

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

}  // namespace

std::uint32_t StoredColour(Format format, std::uint32_t argb) {
    return format == Format::R5G6B5 ? pixel::Quantise565(argb) : (argb | 0xFF000000u);
}

SoftwareBackend::SoftwareBackend(const BackBufferSpec& backBuffer)
    : backBuffer_(backBuffer), pool_(HelperThreads()) {
    std::size_t pixels = static_cast<std::size_t>(backBuffer.width) * backBuffer.height;
    colour_.assign(pixels, StoredColour(backBuffer.format, 0));
    if (backBuffer.depthBuffer)
        depth_.assign(pixels, 1.0f);
    if (backBuffer.stencilBuffer)
        stencil_.assign(pixels, 0);
}

void SoftwareBackend::Clear(const Viewport& v, std::uint32_t flags, std::uint32_t colour, float z,
                            std::uint32_t stencil) {
    const int x0 = static_cast<int>(v.x), y0 = static_cast<int>(v.y);
    const int x1 = static_cast<int>(std::min(backBuffer_.width, v.x + v.width));
    const int y1 = static_cast<int>(std::min(backBuffer_.height, v.y + v.height));
    if (x0 >= x1 || y0 >= y1)
        return;
    std::uint32_t stored = StoredColour(backBuffer_.format, colour);
    // Without stencil bits the stencil part of a clear has nothing to clear; the rest of the
    // clear still happens.
    const bool target = (flags & ClearTarget) != 0;
    const bool depth = (flags & ClearDepth) && backBuffer_.depthBuffer;
    const bool stencilToo = (flags & ClearStencil) && backBuffer_.stencilBuffer;
    ForEachBand(y0, y1, static_cast<std::int64_t>(x1 - x0) * (y1 - y0), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::size_t row = static_cast<std::size_t>(y) * backBuffer_.width;
            if (target)
                std::fill(colour_.begin() + row + x0, colour_.begin() + row + x1, stored);
            if (depth)
                std::fill(depth_.begin() + row + x0, depth_.begin() + row + x1, z);
            if (stencilToo) {
                std::fill(stencil_.begin() + row + x0, stencil_.begin() + row + x1,
                          static_cast<std::uint8_t>(stencil));
            }
        }
    });
}

void SoftwareBackend::ForEachBand(int rowBegin, int rowEnd, std::int64_t area,
                                  const std::function<void(int, int)>& band) {
    if (area < ParallelPixels || pool_.Helpers() == 0)
        return band(rowBegin, rowEnd);
    int bands = (rowEnd - rowBegin + BandRows - 1) / BandRows;
    pool_.Run(bands, [&](int n) {
        int begin = rowBegin + n * BandRows;
        band(begin, std::min(begin + BandRows, rowEnd));
    });
}

void SoftwareBackend::Present(platform::Presenter* presenter, std::mutex& deviceLock) {
    platform::FrameView view;
    {
        std::lock_guard lock(deviceLock);
        if (!presenter)
            return;
        presented_.assign(colour_.begin(), colour_.end());
        view.width = static_cast<int>(backBuffer_.width);
        view.height = static_cast<int>(backBuffer_.height);
    }
    view.pitchPixels = view.width;
    view.pixels = presented_.data();
    presenter->Present(view);
}

void SoftwareBackend::ReadBackBuffer(std::uint32_t* pixels) {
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
    DrawTriangles(state, state.vertexFormat == VertexFormatScreen);
}

void SoftwareBackend::DrawTriangles(const DeviceState& state, bool preTransformed) {
    PixelState ps = MakePixelState(state, backBuffer_.depthBuffer, backBuffer_.format);
    const Viewport& vp = state.viewport;
    RenderTarget target;
    target.colour = colour_.data();
    target.depth = backBuffer_.depthBuffer ? depth_.data() : nullptr;
    target.pitch = static_cast<int>(backBuffer_.width);
    target.clipX0 = static_cast<int>(vp.x);
    target.clipY0 = static_cast<int>(vp.y);
    target.clipX1 = static_cast<int>(std::min(backBuffer_.width, vp.x + vp.width));
    target.clipY1 = static_cast<int>(std::min(backBuffer_.height, vp.y + vp.height));
    auto cull = static_cast<CullMode>(state.Render(RenderState::CullMode));

    auto& out = triangles_;
    out.clear();
    std::int64_t area = 0;
    auto setup = [&](const PipelineVertex& a, const PipelineVertex& b, const PipelineVertex& c) {
        RasterTriangle t;
        if (SetupTriangle(a, b, c, cull, ps, target, t)) {
            area +=
                static_cast<std::int64_t>(t.rowEnd - t.rowBegin) * (target.clipX1 - target.clipX0);
            out.push_back(t);
        }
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
        if (ps.flat) {
            for (int k = 1; k < 3; ++k) {
                std::copy(tri[0].colour, tri[0].colour + 4, tri[k].colour);
                std::copy(tri[0].specular, tri[0].specular + 3, tri[k].specular);
            }
        }
        if (whole) {
            setup(tri[0], tri[1], tri[2]);
            continue;
        }
        PipelineVertex polygon[MaxClippedVertices];
        int n = ClipPolygon(tri, 3, c0 | c1 | c2, polygon);
        for (int k = 0; k < n; ++k)
            Project(vp, polygon[k]);
        for (int k = 1; k + 1 < n; ++k)
            setup(polygon[0], polygon[k], polygon[k + 1]);
    }
    if (out.empty())
        return;

    if (ps.wireframe) {
        // Each band draws the pixels of every line that fall in its rows, in drawing order.
        ForEachBand(target.clipY0, target.clipY1, area, [&](int begin, int end) {
            RenderTarget band = target;
            band.clipY0 = begin;
            band.clipY1 = end;
            DrawTriangleEdges(ps, out.data(), out.size(), band);
        });
        return;
    }
    int rows = target.clipY1 - target.clipY0;
    if (area < ParallelPixels || pool_.Helpers() == 0) {
        FillTriangles(ps, out.data(), nullptr, out.size(), target, target.clipY0, target.clipY1);
        return;
    }
    // Each band of rows gets the triangles that reach it, in drawing order.
    int bands = (rows + BandRows - 1) / BandRows;
    auto& bins = bands_;
    if (static_cast<int>(bins.size()) < bands)
        bins.resize(static_cast<std::size_t>(bands));
    for (int band = 0; band < bands; ++band)
        bins[static_cast<std::size_t>(band)].clear();
    for (std::size_t n = 0; n < out.size(); ++n) {
        int first = (out[n].rowBegin - target.clipY0) / BandRows;
        int last = (out[n].rowEnd - 1 - target.clipY0) / BandRows;
        for (int band = first; band <= last; ++band) {
            bins[static_cast<std::size_t>(band)].push_back(static_cast<std::uint32_t>(n));
        }
    }
    pool_.Run(bands, [&](int band) {
        const auto& bin = bins[static_cast<std::size_t>(band)];
        int begin = target.clipY0 + band * BandRows;
        FillTriangles(ps, out.data(), bin.data(), bin.size(), target, begin,
                      std::min(begin + BandRows, target.clipY1));
    });
}

}  // namespace vesk::gfx

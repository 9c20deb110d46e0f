// From processed vertices to pixels: flat colours, clipping, projection, culling, setup,
// and filling in bands of rows shared between the calling thread and the helpers.
#include <algorithm>

#include "platform/gfx/clipping.h"
#include "platform/gfx/device_impl.h"
#include "platform/gfx/pixel_pipeline.h"

namespace vesk::gfx {

namespace {

// The height, in rows, of each band the parallel fill hands to one task.
constexpr int BandRows = 16;
// The value is compared with `area`, which sums each triangle's row span times the full clip
// width, so it overstates the pixels actually covered.
constexpr std::int64_t ParallelPixels = 16384;  // below this much area one thread is quicker

// Divides by w, maps x and y from [-1, 1] onto the viewport with y flipped, maps z into [minZ,
// maxZ], and keeps 1/w in the fourth component. For example, x/w = 0 on a viewport at x 0, width
// 640 gives 0 + 1 * 320 = 320.
void Project(const Viewport& vp, PipelineVertex& v) {
    float rhw = 1.0f / v.position[3];
    float halfWidth = static_cast<float>(vp.width) * 0.5f;
    float halfHeight = static_cast<float>(vp.height) * 0.5f;
    v.position[0] = static_cast<float>(vp.x) + (v.position[0] * rhw + 1.0f) * halfWidth;
    v.position[1] = static_cast<float>(vp.y) + (1.0f - v.position[1] * rhw) * halfHeight;
    v.position[2] = vp.minZ + v.position[2] * rhw * (vp.maxZ - vp.minZ);
    v.position[3] = rhw;
}

}  // namespace

// Reads impl.triples three indices at a time into impl.vertices, ignoring a trailing one or two.
// Pre-transformed vertices are already in screen space and skip clipping and projection.
void DrawTriangles(Device::Impl& impl, bool preTransformed) {
    const DeviceState& state = impl.state;
    PixelState ps = MakePixelState(state, impl.depthBuffer, impl.format);
    const Viewport& vp = state.viewport;
    RenderTarget target;
    target.colour = impl.colour.data();
    target.depth = impl.depthBuffer ? impl.depth.data() : nullptr;
    target.pitch = static_cast<int>(impl.width);
    target.clipX0 = static_cast<int>(vp.x);
    target.clipY0 = static_cast<int>(vp.y);
    // The clip rectangle is the viewport cut to the back buffer, so a viewport reaching past the
    // edge draws nothing beyond it.
    target.clipX1 = static_cast<int>(std::min(impl.width, vp.x + vp.width));
    target.clipY1 = static_cast<int>(std::min(impl.height, vp.y + vp.height));
    auto cull = static_cast<CullMode>(state.Render(RenderState::CullMode));

    auto& out = impl.triangles;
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

    const auto& triples = impl.triples;
    for (std::size_t i = 0; i + 2 < triples.size(); i += 3) {
        PipelineVertex tri[3] = {impl.vertices[triples[i]], impl.vertices[triples[i + 1]],
                                 impl.vertices[triples[i + 2]]};
        // With flat shading, the first vertex's colour and specular are copied onto the other two
        // before clipping, so every clipped vertex carries the same values.
        if (ps.flat) {
            for (int k = 1; k < 3; ++k) {
                std::copy(tri[0].colour, tri[0].colour + 4, tri[k].colour);
                std::copy(tri[0].specular, tri[0].specular + 3, tri[k].specular);
            }
        }
        if (preTransformed) {
            setup(tri[0], tri[1], tri[2]);
            continue;
        }
        std::uint32_t c0 = OutCode(tri[0]), c1 = OutCode(tri[1]), c2 = OutCode(tri[2]);
        // When all three vertices share an outside bit, the triangle lies wholly beyond one plane
        // and is dropped.
        if (c0 & c1 & c2)
            continue;
        if ((c0 | c1 | c2) == 0) {
            for (auto& v : tri)
                Project(vp, v);
            setup(tri[0], tri[1], tri[2]);
            continue;
        }
        PipelineVertex polygon[MaxClippedVertices];
        // Clipping against every plane any vertex crosses yields a polygon of n vertices, fanned
        // from vertex 0 into n − 2 triangles; an n below 3 adds none.
        int n = ClipPolygon(tri, 3, c0 | c1 | c2, polygon);
        for (int k = 0; k < n; ++k)
            Project(vp, polygon[k]);
        for (int k = 1; k + 1 < n; ++k)
            setup(polygon[0], polygon[k], polygon[k + 1]);
    }
    if (out.empty())
        return;

    // Wireframe edges are drawn on this thread whatever the area.
    if (ps.wireframe) {
        DrawTriangleEdges(ps, out.data(), out.size(), target);
        return;
    }
    int rows = target.clipY1 - target.clipY0;
    // Small draws, or a pool without helpers, fill every triangle in one call over the whole clip
    // height; the null index list stands for all of `out`.
    if (area < ParallelPixels || impl.pool.Helpers() == 0) {
        FillTriangles(ps, out.data(), nullptr, out.size(), target, target.clipY0, target.clipY1);
        return;
    }
    // Each band of rows gets the triangles that reach it, in drawing order.
    int bands = (rows + BandRows - 1) / BandRows;
    // The bins are kept in impl and only grow, so later draws reuse their storage; only the first
    // `bands` of them are cleared.
    auto& bins = impl.bands;
    if (static_cast<int>(bins.size()) < bands)
        bins.resize(static_cast<std::size_t>(bands));
    for (int band = 0; band < bands; ++band)
        bins[static_cast<std::size_t>(band)].clear();
    for (std::size_t n = 0; n < out.size(); ++n) {
        // A triangle covering rows [rowBegin, rowEnd) goes into every band it touches; for
        // example, clipY0 0 and rows 10 to 40 give bands 10/16 = 0 through 39/16 = 2.
        int first = (out[n].rowBegin - target.clipY0) / BandRows;
        int last = (out[n].rowEnd - 1 - target.clipY0) / BandRows;
        for (int band = first; band <= last; ++band) {
            bins[static_cast<std::size_t>(band)].push_back(static_cast<std::uint32_t>(n));
        }
    }
    // Each task fills only its own band's rows, so tasks write disjoint pixels, and it applies its
    // triangles in the order they were binned.
    impl.pool.Run(bands, [&](int band) {
        const auto& bin = bins[static_cast<std::size_t>(band)];
        int begin = target.clipY0 + band * BandRows;
        FillTriangles(ps, out.data(), bin.data(), bin.size(), target, begin,
                      std::min(begin + BandRows, target.clipY1));
    });
}

}  // namespace vesk::gfx

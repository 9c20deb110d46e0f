// Triangle setup and filling. Coverage is decided by integer edge functions on vertices
// snapped to 1/256 pixel, with pixel centres at integer coordinates and the top-left rule for
// centres exactly on an edge, so triangles sharing an edge never touch a pixel twice or leave a
// gap. Each row's covered span is solved exactly from the edge functions (divided once per
// triangle, then stepped row by row); attributes come from plane equations, texture
// coordinates perspective-correct through 1/w.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/pipeline_vertex.h"
#include "platform/gfx/pixel_pipeline.h"

namespace vesk::gfx {

// Where pixels go: the back buffer and depth buffer, and the rectangle drawing may touch.
struct RenderTarget {
    std::uint32_t* colour = nullptr;
    float* depth = nullptr;                              // null without a depth buffer
    int pitch = 0;                                       // pixels per row of both buffers
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // [x0, x1) × [y0, y1)
};

enum Attribute {
    AttrZ,
    AttrRhw,
    AttrU,
    AttrV,
    AttrR,
    AttrG,
    AttrB,
    AttrA,
    AttrSR,
    AttrSG,
    AttrSB,
    AttrCount
};

struct RasterTriangle {
    std::int64_t edgeA[3], edgeB[3], edgeC[3];  // E = A·px + B·py + C in 1/256² pixel units
    std::int64_t edgeMin[3];       // covered where E ≥ edgeMin: 0 on top and left edges, else 1
    int rowBegin = 0, rowEnd = 0;  // rows that may be covered, clipped to the target
    float originX = 0, originY = 0;
    float value[AttrCount], dx[AttrCount], dy[AttrCount];  // attr = value + dx·(x−ox) + dy·(y−oy)
    bool perspective = false;                              // 1/w varies over the triangle
    bool colourVaries = false;  // some colour has a gradient; else `diffuse` and `specular` hold
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    bool constantLod = false;
    float lod = 0.0f;    // when constant
    float screen[3][2];  // vertices in pixels (for wireframe edges)
};

// Whether the triangle covers no row: as setup leaves one it rejects in a list of set-up
// triangles.
inline bool CoversNoRow(const RasterTriangle& t) {
    return t.rowBegin >= t.rowEnd;
}

// Sets up a screen-space triangle. Returns false when it covers nothing (degenerate, culled,
// outside the target or with unusable coordinates).
bool SetupTriangle(const PipelineVertex& v0, const PipelineVertex& v1, const PipelineVertex& v2,
                   CullMode cull, const PixelState& ps, const RenderTarget& target,
                   RasterTriangle& out);

// Fills the rows [rowBegin, rowEnd) of `count` triangles, in order: triangles[order[n]], or
// triangles[n] when order is null.
void FillTriangles(const PixelState& ps, const RasterTriangle* triangles,
                   const std::uint32_t* order, std::size_t count, const RenderTarget& target,
                   int rowBegin, int rowEnd);

// Draws the three edges of each triangle as one-pixel lines through the pixel pipeline
// (each line leaves out its last pixel, so the corners are drawn once).
void DrawTriangleEdges(const PixelState& ps, const RasterTriangle* triangles, std::size_t count,
                       const RenderTarget& target);

}  // namespace vesk::gfx

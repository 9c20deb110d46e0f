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
#include "platform/gfx/raster_types.h"

namespace vesk::gfx {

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

// Clipping in homogeneous space, before the divide by w: against the near plane z = 0, the far
// plane z = w, and a guard band for x and y wide enough that projected coordinates always fit
// the rasteriser's fixed point, while triangles that merely overlap the screen edge are not
// cut (the rasteriser clips those exactly, per pixel).
#pragma once

#include <cstdint>

#include "platform/gfx/pipeline_vertex.h"

namespace vesk::gfx {

constexpr float GuardBand = 8.0f;      // x and y kept within ±8 w (eight half-screens)
constexpr int MaxClippedVertices = 9;  // a triangle cut by six planes

// Bits of the planes a vertex is outside of.
std::uint32_t OutCode(const PipelineVertex& v);

// Clips the convex polygon `in` (count vertices) against the planes in `planes` (OutCode bits);
// returns the number of vertices written to `out` (0 when nothing is left).
int ClipPolygon(const PipelineVertex* in, int count, std::uint32_t planes, PipelineVertex* out);

}  // namespace vesk::gfx

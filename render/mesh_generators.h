// Mesh generators: two grid primitives (vertices, triangle indices) and the plane, open
// cylinder and torus built on them. Every shape is made at unit size around the origin, with
// opaque white vertices; callers scale and colour the rest copy afterwards.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"
#include "render/mesh.h"

namespace vesk::render {

// Writes 6 · cols · rows triangle-list indices for a grid of vertices stored row after row,
// starting at vertex base. A grid wrapped in u has no duplicate seam column (stride cols, the
// column after the last is column 0); a grid wrapped in v closes its last row onto the first.
void FillGridIndices(std::uint16_t* out, int base, int cols, int rows, bool wrapU, bool wrapV);

// Writes the rows + 1 rows of a grid: cols + 1 columns of a flat unit square in the XZ plane
// (normal +y), or cols columns around a cylinder of radius 0.5 and height 1 about the y axis
// (normal from the centre to the point, so it tilts toward ±y near the ends). Texture
// coordinates (1 − c/cols, r/rows).
void FillGrid(MeshVertex* out, int cols, int rows, bool cylindrical);

// A square in the XZ plane, x and z from −0.5 to 0.5, normal +y.
void BuildPlane(Mesh& mesh, gfx::Device& device, int cols, int rows);
// An open tube about the y axis, radius 0.5, y from −0.5 to 0.5, no caps.
void BuildCylinder(Mesh& mesh, gfx::Device& device, int segments, int rings);
// A ring about the y axis with outer radius 1 and the given tube radius.
void BuildTorus(Mesh& mesh, gfx::Device& device, int segments, int rings, float tube);

}  // namespace vesk::render

// The wave floor: the flat floor mesh warped a little, painted with a moving grey wave (diffuse)
// and a fainter wave of highlights (specular), and drawn with the "LOGG" texture. The first
// layer of every part frame.
#pragma once

#include "render/mesh.h"
#include "show/part_scene.h"

namespace vesk::show {

constexpr float FloorGreyLimit = 250.0f;

// Warps the floor's working copy in place for PartTime p and writes its colours. The working
// copy must hold the rest shape (DrawWavePlane resets it after every upload).
void WarpFloor(render::Mesh& floor, double p);

// The layer: warp, renormalise, upload, reset the working copy, and draw the floor with cull
// mode counter-clockwise and "LOGG" on stage 0; stages 0 and 1 are left without texture.
void DrawWavePlane(const PartScene& scene, double p);

}  // namespace vesk::show

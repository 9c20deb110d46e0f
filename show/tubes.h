// The twisted tubes: the tall tube mesh turned ring by ring into a black, pinched, twisting
// shape, drawn four times as silhouettes sweeping through the scene, with a short caption that
// changes every few seconds.
#pragma once

#include "render/mesh.h"
#include "show/part_scene.h"

namespace vesk::show {

constexpr std::uint32_t TubeSilhouetteColour = 0xFF000000;

// The caption shown at PartTime p: "touch me", "eat me" or "fuck me" by fmod(p, 10); null at
// exactly 5 and 9, where none is drawn.
const char* TubeCaption(double p);

// Rebuilds the tube's working positions from its rest copy for PartTime p: each vertex turned by
// an angle that grows with its rest normal's y and scaled by |y|, so the middle collapses onto
// the origin. Colours become opaque black.
void DeformTube(render::Mesh& tube, double p);

// The layer: deform and upload the tube, draw the caption, switch the depth test off (it stays
// off) and draw the tube four times.
void DrawTubes(const PartScene& scene, double p);

}  // namespace vesk::show

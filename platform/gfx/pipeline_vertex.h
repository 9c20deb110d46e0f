// The vertex that flows from vertex processing through clipping to triangle setup: a
// homogeneous position (x, y, z, w) before projection, screen x, y, z and 1/w after it;
// colours as floats in 0…255.
#pragma once

namespace vesk::gfx {

struct PipelineVertex {
    float position[4];
    float colour[4];    // diffuse red, green, blue, alpha
    float specular[3];  // specular red, green, blue
    float u, v;
};

}  // namespace vesk::gfx

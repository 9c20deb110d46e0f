// Reduces a picture to a small palette: median cut, refined by k-means, then Floyd-Steinberg
// error diffusion on a serpentine path so that gradients survive as fine grain.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/raytracer.h"

namespace vesk::pictures {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Vec3> palette;          // display colours 0..1
    std::vector<std::uint8_t> indices;  // rows from the top
};

// `colours` palette entries at most; `diffusion` is the share of the error passed on (0..1).
IndexedImage Quantise(const ColourImage& image, int colours, float diffusion);

}  // namespace vesk::pictures

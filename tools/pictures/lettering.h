// Caption lettering in the show's own font, painted into a picture: a coverage mask from
// FreeType, then a drop shadow, an outline and a gradient fill (or a chrome bevel).
#pragma once

#include <string>
#include <vector>

#include "tools/pictures/raytracer.h"

namespace vesk::pictures {

// Coverage 0..1 per pixel, the size of the picture.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> cover;
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return cover[static_cast<std::size_t>(y) * width + x];
    }
};

// `text` set in the font at `pixels` per em, centred on x = `centreX`, cap tops at `top`,
// stroke thickened by `embolden` pixels. Empty mask (all zero) when the font cannot be read.
Mask TextMask(const std::string& fontPath, const std::string& text, float pixels, int width,
              int height, float centreX, float top, float embolden);

struct LetterStyle {
    Vec3 fillTop{1, 1, 0.6f};
    Vec3 fillBottom{1, 0.5f, 0.1f};
    Vec3 outline{0.1f, 0.05f, 0.05f};
    float outlineWidth = 2;  // pixels
    float shadowOffset = 3;  // pixels down and right
    float shadowStrength = 0.6f;
    bool chrome = false;  // bevelled metal instead of the flat gradient
};

void PaintLettering(ColourImage& image, const Mask& mask, const LetterStyle& style);

}  // namespace vesk::pictures

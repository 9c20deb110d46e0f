// Shading one span of a triangle's row: the per-pixel pipeline with the choices that matter
// most made once per span (texturing, perspective, filled spans of one colour).
#pragma once

#include <cstdint>

#include "platform/gfx/rasteriser.h"

namespace vesk::gfx {

// A colour channel in 0…255 from its interpolated float, rounded and clamped.
inline std::uint32_t ToByte(float c) {
    int i = static_cast<int>(c + 0.5f);
    return static_cast<std::uint32_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// An untextured triangle of one colour that replaces what is below (the silhouettes and flat
// quads of the show): every pixel the depth test passes gets the same colour.
inline bool FillsConstant(const PixelState& ps, const RasterTriangle& t) {
    return !ps.textured && !t.colourVaries && !ps.blend;
}

// That colour, from running the pixel pipeline once. False when the alpha test rejects it, and
// so every pixel of the triangle.
bool ConstantFillColour(const PixelState& ps, const RasterTriangle& t, std::uint32_t& colour);

// Fills the pixels x0…x1 (inclusive) of row y of a constant fill with its colour, where the
// depth test passes; the same as ShadeSpan without the pipeline run per span.
void FillConstantSpan(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                      std::uint32_t colour, int y, int x0, int x1);

// Shades the pixels x0…x1 (inclusive) of row y.
void ShadeSpan(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y,
               int x0, int x1);

// The same one pixel at a time, without the four-pixel kernels: the reference the tests hold
// those kernels to.
void ShadeSpanScalar(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                     int y, int x0, int x1);

}  // namespace vesk::gfx

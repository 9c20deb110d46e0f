// The affine textured span kernel eight pixels at a time with AVX2, for processors that have
// it (checked once at run time): the same integer and float steps as the four-pixel SSE2
// kernel in twice the lanes, so the pixels are exactly the one-pixel path's.
#pragma once

#include <cstdint>

#include "platform/gfx/fixed_level.h"
#include "platform/gfx/rasteriser.h"

namespace vesk::gfx {

// Whether this processor runs the eight-pixel kernel.
bool Avx2Available();

// As ShadeWideSpan (wide_span.h), for spans WideSpanFits takes; only when Avx2Available().
void ShadeWideSpan8(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                    int y, int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                    std::uint32_t levelBlend, bool bilinear);

}  // namespace vesk::gfx

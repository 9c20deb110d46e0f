// AVX2 kernels for processors that have it (checked once at run time): the affine textured
// span and the interpolated (perspective, Gouraud, depth-tested) textured span eight pixels at
// a time. The same integer and float steps as the SSE2 and one-pixel paths in wider lanes, so
// the pixels are exactly the one-pixel path's. Only wide_span.cpp calls them, never the reverse.
#pragma once

#include <cstdint>

#include "platform/gfx/fixed_level.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx {

// Whether this processor runs the eight-pixel kernel.
bool Avx2Available();

// As ShadeWideSpan (wide_span.h), for spans WideSpanFits takes; only when Avx2Available().
void ShadeWideSpan8(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                    int y, int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                    std::uint32_t levelBlend, bool bilinear);

// The textured pipeline for `count` pixels of an interpolated span that WidePixelsFit takes,
// eight at a time: the values as Interpolate4 gives them from the attributes `start` at its
// first pixel, which colour and depth point at (depth null without a depth test). Only when
// Avx2Available().
void ShadeInterpolatedSpan8(const PixelState& ps, const RasterTriangle& t, const float* start,
                            const AttributeNeeds& needs, bool perspective, std::uint32_t* colour,
                            float* depth, int count);

}  // namespace vesk::gfx

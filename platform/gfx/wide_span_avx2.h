// AVX2 kernels for processors that have it (checked once at run time): the affine textured
// span and the interpolated (perspective, Gouraud, depth-tested) textured span eight pixels at
// a time, and the bilinear taps of four pixels at once. The same integer and float steps as the
// SSE2 and one-pixel paths in wider lanes, so the pixels are exactly the one-pixel path's.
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

// Four pixels' bilinear taps in level `l` with both axes wrapping, exactly as TapsAt takes each
// pixel's: corners[c][k] for the corners a b c d of pixel k, and the fractions fx[k], fy[k].
// Coordinates outside any sane range give wrong taps, never an address outside the level. Only
// when Avx2Available().
void LevelTaps4(const SamplerLevel& l, const float* u, const float* v, std::uint32_t (*corners)[4],
                std::int32_t* fx, std::int32_t* fy);

}  // namespace vesk::gfx

// Affine textured spans shaded four pixels at a time with SSE2 (eight with AVX2, see
// wide_span_avx2.h): the flash quads, the text and the textured full-screen layers. Every step is
// the one-pixel pipeline's arithmetic done in four lanes, so the pixels are exactly the ones the
// one-pixel path gives.
#pragma once

#include <cstdint>

#include "platform/gfx/fixed_level.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx {

#if defined(__SSE2__)
constexpr bool WideKernels = true;
#else
constexpr bool WideKernels = false;  // every span takes the one-pixel path
#endif

// The widest kernels spans may use: 8 pixels (AVX2, where the processor has it, the default) or
// 4 (SSE2). Tests lower it to hold each kernel to the one-pixel path. The width is chosen here
// alone: the span functions below pick their kernel by it.
void LimitWideLanes(int lanes);

// Whether the wide kernels take this affine triangle with one textured stage: both axes
// wrap, the colour is constant, no depth test and a 32-bit target. Else the one-pixel path.
bool WideSpanFits(const PixelState& ps, const RasterTriangle& t);

// Shades the pixels x0…x1 (inclusive) of row y from the stage-0 levels `a` and `b`, the
// latter blended in by levelBlend / 256 when it is not 0.
void ShadeWideSpan(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y,
                   int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                   std::uint32_t levelBlend, bool bilinear);

// Whether ShadeInterpolatedSpan takes pixels drawn with this state: one textured stage,
// bilinear at every level of detail, both axes wrapping, a 32-bit target.
bool WidePixelsFit(const PixelState& ps);

// The textured pipeline from the depth test on for `count` pixels of an interpolated span that
// WidePixelsFit takes, four or eight at a time: the values as Interpolate4 gives them from the
// attributes `start` at its first pixel, which colour and depth point at (depth null without a
// depth test).
void ShadeInterpolatedSpan(const PixelState& ps, const RasterTriangle& t, const float* start,
                           const AttributeNeeds& needs, bool perspective, std::uint32_t* colour,
                           float* depth, int count);

// Fills `count` pixels from row[0] with one colour where the depth z0 + dz · i passes,
// writing the depth when the state says so.
void FillDepthTested(const PixelState& ps, std::uint32_t colour, float z0, float dz,
                     std::uint32_t* row, float* depth, int count);

}  // namespace vesk::gfx

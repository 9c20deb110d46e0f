// The wide span kernels the span paths use, four pixels at a time with SSE2 (wide_span.cpp) or
// eight with AVX2 (wide_span_avx2.cpp), chosen here alone, and which spans they take. The same
// templates (span_kernels.h) make both widths' sets, so they differ only in their lane type; every
// kernel gives exactly the one-pixel path's pixels.
#pragma once

#include <cstdint>

#include "platform/gfx/fixed_level.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx {

// The kernels of one lane width.
struct KernelSet {
    // Pixels x0…x1 of row y of an affine span that WideSpanFits takes, from the stage-0 levels
    // `a` and `b`, the latter blended in by levelBlend / 256 when it is not 0.
    void (*shadeAffine)(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                        int y, int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                        std::uint32_t levelBlend, bool bilinear);
    // The textured pipeline from the depth test on for `count` pixels of a span that
    // WidePixelsFit takes, from its attributes `start` at its first pixel, which colour and depth
    // point at (depth null without a depth test).
    void (*shadeInterpolated)(const PixelState& ps, const RasterTriangle& t, const float* start,
                              const AttributeNeeds& needs, std::uint32_t* colour, float* depth,
                              int count);
    // `count` pixels from row[0] filled with one colour where the depth z0 + dz · i passes,
    // written with their depth when the state says so.
    void (*fillDepthTested)(const PixelState& ps, std::uint32_t colour, float z0, float dz,
                            std::uint32_t* row, float* depth, int count);
};

// The eight-lane set where the processor runs AVX2 (checked once), else null.
const KernelSet* Avx2Kernels();

// The widest kernels spans may use: 8 pixels (AVX2, where the processor has it, the default) or
// 4 (SSE2). Tests lower it to hold each kernel set to the one-pixel path.
void LimitWideLanes(int lanes);

// The widest kernel set within that limit, or null without SSE2 (every span then takes the
// one-pixel path).
const KernelSet* Widest();

// Whether the affine kernel takes this triangle with one textured stage: both axes wrap, the
// colour is constant, no depth test and a 32-bit target. Else the one-pixel path.
bool WideSpanFits(const PixelState& ps, const RasterTriangle& t);

// Whether the interpolated kernel takes pixels drawn with this state: one textured stage,
// bilinear at every level of detail, both axes wrapping, a 32-bit target.
bool WidePixelsFit(const PixelState& ps);

}  // namespace vesk::gfx

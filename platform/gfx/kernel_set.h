// The interface of the wide span kernels: one set of function pointers per lane width, four
// pixels at a time with SSE2 (lanes_sse2.cpp) or eight with AVX2 (lanes_avx2.cpp). The same
// templates (span_kernels.h) make both sets, so they differ only in their lane type; every kernel
// gives exactly the one-pixel path's pixels. Which set a triangle's spans take is PlanSpans'
// choice (span_shading.cpp).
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

// The four-lane set, or null where the build has no SSE2.
const KernelSet* Sse2Kernels();

// The eight-lane set where the processor runs AVX2 (checked once), else null.
const KernelSet* Avx2Kernels();

}  // namespace vesk::gfx

// The wide span kernels of one lane width, as the unit that builds them for that width hands them
// out: four SSE2 lanes (wide_span.cpp) or eight AVX2 lanes (wide_span_avx2.cpp). The same
// templates (span_kernels.h) make both sets, so the two widths differ only in their lane type.
#pragma once

#include <cstdint>

#include "platform/gfx/fixed_level.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx {

// The interpolated values of up to eight neighbouring pixels of a span.
struct SpanValues {
    alignas(32) float z[8];
    alignas(32) float u[8];
    alignas(32) float v[8];
    alignas(32) float lod[8];
    alignas(32) std::uint32_t diffuse[8];
    alignas(32) std::uint32_t specular[8];
};

struct KernelSet {
    int lanes;
    // An affine span with one textured stage (see ShadeWideSpan in wide_span.h).
    void (*shadeAffine)(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                        int y, int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                        std::uint32_t levelBlend, bool bilinear);
    // The textured pipeline along an interpolated span (see ShadeInterpolatedSpan).
    void (*shadeInterpolated)(const PixelState& ps, const RasterTriangle& t, const float* start,
                              const AttributeNeeds& needs, std::uint32_t* colour, float* depth,
                              int count);
    // One colour where the depth passes (see FillDepthTested).
    void (*fillDepthTested)(const PixelState& ps, std::uint32_t colour, float z0, float dz,
                            std::uint32_t* row, float* depth, int count);
    // The values of pixels n…n + lanes − 1 of a span from its first pixel's attributes `start`.
    void (*interpolate)(const PixelState& ps, const RasterTriangle& t, const float* start,
                        const AttributeNeeds& needs, int n, SpanValues& out);
};

// The eight-lane set where the processor runs AVX2 (checked once), else null.
const KernelSet* Avx2Kernels();

}  // namespace vesk::gfx

// The wide span kernels the span paths use, four pixels at a time with SSE2 or eight with AVX2
// (chosen here alone), and which spans they take. Every kernel gives exactly the one-pixel path's
// pixels.
#pragma once

#include "platform/gfx/kernel_set.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"

namespace vesk::gfx {

#if defined(__SSE2__)
constexpr bool WideKernels = true;
#else
constexpr bool WideKernels = false;  // every span takes the one-pixel path
#endif

// The widest kernels spans may use: 8 pixels (AVX2, where the processor has it, the default) or
// 4 (SSE2). Tests lower it to hold each kernel set to the one-pixel path.
void LimitWideLanes(int lanes);

// The widest kernel set within that limit; only where WideKernels.
const KernelSet& Widest();

// Whether the affine kernel takes this triangle with one textured stage: both axes wrap, the
// colour is constant, no depth test and a 32-bit target. Else the one-pixel path.
bool WideSpanFits(const PixelState& ps, const RasterTriangle& t);

// Whether the interpolated kernel takes pixels drawn with this state: one textured stage,
// bilinear at every level of detail, both axes wrapping, a 32-bit target.
bool WidePixelsFit(const PixelState& ps);

}  // namespace vesk::gfx

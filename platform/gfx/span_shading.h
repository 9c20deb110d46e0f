// Shading one span of a triangle's row: the per-pixel pipeline with the choices that matter
// most (texturing, perspective, filled spans of one colour, the width of the kernels) made once
// per triangle, in its plan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"

namespace vesk::gfx {

struct KernelSet;

// How a triangle's spans are shaded, chosen once for the triangle rather than once a span.
enum class SpanPath {
    Constant,    // untextured, one colour, unblended: one colour where the depth passes
    Untextured,  // colours interpolated or blended
    Affine,      // textured on stage 0 alone, 1/w constant: coordinates step in fixed point
    Textured,    // textured otherwise (1/w varies, or several stages): interpolated per pixel
};

struct SpanPlan {
    SpanPath path = SpanPath::Untextured;
    std::uint32_t colour = 0;  // Constant: the pipeline's result for every pixel
    bool visible = true;       // Constant: false when the alpha test rejects that colour
    LevelChoice levels;        // Affine: levels and filter of the triangle's level of detail
    float w = 1.0f;            // Affine: w, and the texture coordinates' steps along a row
    float dudx = 0.0f, dvdx = 0.0f;
    // The wide kernels that shade the spans, chosen once for the triangle; null where none fit
    // it: the one-pixel path.
    const KernelSet* kernels = nullptr;
};

// The plan of a triangle's spans under the state `ps`: with the widest kernel set (kernel_set.h)
// where its kernels fit, or (`wide` false) one pixel at a time, the reference the tests hold the
// kernels to.
SpanPlan PlanSpans(const PixelState& ps, const RasterTriangle& t, bool wide = true);

// The widest kernels plans may choose: 8 pixels (AVX2, where the processor has it, the default)
// or 4 (SSE2). Tests lower it to hold each kernel set to the one-pixel path.
void LimitWideLanes(int lanes);

// Whether the affine kernel takes this triangle with one textured stage: both axes wrap, the
// colour is constant, no depth test and a 32-bit target. Else the one-pixel path.
bool WideSpanFits(const PixelState& ps, const RasterTriangle& t);

// Whether the interpolated kernel takes pixels drawn with this state: one textured stage,
// bilinear at every level of detail, both axes wrapping, a 32-bit target.
bool WidePixelsFit(const PixelState& ps);

// Shades the pixels x0…x1 (inclusive) of row y as the triangle's plan says.
void ShadeSpan(const PixelState& ps, const RasterTriangle& t, const SpanPlan& plan,
               const RenderTarget& target, int y, int x0, int x1);

// The pixels x0…x1 of row y set to a constant plan's colour, where no depth test stands in the
// way: inline, for the triangle loop writes the few pixels a row of a thin one without a call.
inline void FillConstantSpan(const RenderTarget& target, std::uint32_t colour, int y, int x0,
                             int x1) {
    std::uint32_t* row = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch;
    for (int x = x0; x <= x1; ++x)
        row[x] = colour;
}

}  // namespace vesk::gfx

// Shading a triangle's spans, one pixel at a time or by the wide kernels. A pixel's route, from a
// triangle the software backend kept (flat colours applied, clipped and projected):
//   rasteriser.cpp        SetupTriangle: edges, attribute planes, an affine triangle's level of
//                         detail (LodOf); FillTriangles: each covered row's span, then
//   span_shading.cpp      PlanSpans (once a triangle: the path and the kernel set), ShadeSpan:
//   - one pixel at a time ShadePixels: ValuesAt (span_attributes.h), the texels (Sample of
//                         sampler.h, or a FixedLevel stepped along an affine span), Finish:
//                         pixel::Combine, specular, alpha test, pixel::BlendOver and
//                         pixel::StoredColour (pixel_pipeline.h);
//   - or in lanes         the KernelSet (kernel_set.h) that lanes_sse2.cpp and lanes_avx2.cpp make
//                         of span_kernels.h: the same steps in the same order, the same pixels.
#include "platform/gfx/span_shading.h"

#include <atomic>
#include <optional>

#include "platform/gfx/kernel_set.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx {

namespace {

std::atomic<int> wideLanes{8};  // LimitWideLanes

// The widest kernel set within the limit, or null without SSE2 (every span then takes the
// one-pixel path): the one place the width is chosen.
const KernelSet* Widest() {
    const KernelSet* eight =
        wideLanes.load(std::memory_order_relaxed) >= 8 ? Avx2Kernels() : nullptr;
    return eight ? eight : Sse2Kernels();
}

// What a stage without a texture reads as its texture: white with the diffuse alpha, so the
// default stages show an untextured primitive's own colour and alpha.
inline std::uint32_t Untextured(std::uint32_t diffuse) {
    return diffuse | 0x00FFFFFFu;
}

// The rest of the pipeline once every active stage's texel is known.
VESK_INLINE bool Finish(const PixelState& ps, BlendKind blend, std::uint32_t diffuse,
                        std::uint32_t specular, const std::uint32_t* texels,
                        std::uint32_t* colourOut) {
    std::uint32_t colour = ps.stageCount > 0 ? pixel::Combine(ps, diffuse, texels) : diffuse;
    if (ps.specular)
        colour = argb::AddSaturate(colour, specular & 0x00FFFFFF);
    if (ps.alphaTest && !pixel::Passes(ps.alphaFunc, colour >> 24, ps.alphaRef))
        return false;
    colour = pixel::BlendOver(ps, blend, colour, *colourOut, argb::Modulate, argb::AddSaturate);
    *colourOut = pixel::StoredColour(ps.quantise565, colour);
    return true;
}

AttributeNeeds NeedsOf(const PixelState& ps, const RasterTriangle& t, bool textured) {
    return {.texture = textured,
            .perspective = textured && t.perspective,
            .depth = ps.depthTest,
            .colours = t.colourVaries,
            .specular = ps.specular,
            .pixelLod = ps.needsLod && !t.constantLod,
            .rhw = 1.0f / t.value[AttrRhw]};
}

// Pixels x0…x1 of a span one at a time: each pixel's values and depth test, the active stages'
// texels from `texelsAt(n, values, texels)` for pixel n of the span, and the rest of the pipeline.
template <class TexelsAt>
VESK_INLINE void ShadePixels(const PixelState& ps, const RasterTriangle& t, const SpanStart& span,
                             const AttributeNeeds& needs, int x0, int x1, TexelsAt texelsAt) {
    const BlendKind blend = KindOf(ps);
    for (int x = x0; x <= x1; ++x) {
        const PixelValues a = ValuesAt(ps, t, span.start, needs, x - x0);
        if (needs.depth && !pixel::Passes(ps.depthFunc, a.z, span.depth[x]))
            continue;
        std::uint32_t texels[StageCount];
        texelsAt(x - x0, a, texels);
        if (Finish(ps, blend, a.diffuse, a.specular, texels, span.colour + x) && ps.depthWrite)
            span.depth[x] = a.z;
    }
}

// One span through the per-pixel pipeline, or through the interpolated kernel of `kernels`.
void ShadeInterpolatedSpan(const PixelState& ps, const RasterTriangle& t,
                           const RenderTarget& target, int y, int x0, int x1, bool textured,
                           const KernelSet* kernels) {
    const SpanStart span = StartSpan(t, target, x0, y);
    const AttributeNeeds needs = NeedsOf(ps, t, textured);
    if (kernels) {
        return kernels->shadeInterpolated(ps, t, span.start, needs, span.colour + x0,
                                          needs.depth ? span.depth + x0 : nullptr, x1 - x0 + 1);
    }
    ShadePixels(ps, t, span, needs, x0, x1, [&](int, const PixelValues& a, std::uint32_t* texels) {
        for (int s = 0; s < ps.stageCount; ++s) {
            texels[s] = textured && ps.stages[s].textured
                            ? Sample(ps.stages[s].sampler, a.u, a.v, a.lod)
                            : Untextured(a.diffuse);
        }
    });
}

// An affine span whose only texture is on stage 0, with the levels, filter and steps its
// triangle's plan chose (the level of detail is the triangle's): only the texture coordinates at
// the span's start are its own, and they step in fixed point.
void ShadeAffineSpan(const PixelState& ps, const RasterTriangle& t, const SpanPlan& plan,
                     const RenderTarget& target, int y, int x0, int x1) {
    const Sampler& s = ps.stages[0].sampler;
    const LevelChoice& c = plan.levels;
    const float u = PlaneAt(t, AttrU, x0, y) * plan.w;
    const float v = PlaneAt(t, AttrV, x0, y) * plan.w;
    const bool bilinear = c.filter == TextureFilter::Linear;
    const FixedLevel a(s.levels[c.first], bilinear, u, v, plan.dudx, plan.dvdx);
    // Without a level blend the second level is the first (text, most quads): neither stepped
    // out again nor copied.
    std::optional<FixedLevel> blended;
    if (c.blend != 0)
        blended.emplace(s.levels[c.second], bilinear, u, v, plan.dudx, plan.dvdx);
    const FixedLevel& b = blended ? *blended : a;
    if (plan.kernels)
        return plan.kernels->shadeAffine(ps, t, target, y, x0, x1, a, b, c.blend, bilinear);
    const SpanStart span = StartSpan(t, target, x0, y);
    WithFilter(bilinear, c.blend != 0, [&](auto filtered, auto blends) {
        auto texel = [&](int n, const PixelValues&, std::uint32_t* texels) {
            texels[0] = a.At<filtered>(n, s.wrapU, s.wrapV);
            if constexpr (blends)
                texels[0] = detail::Lerp8(texels[0], b.At<filtered>(n, s.wrapU, s.wrapV), c.blend);
        };
        ShadePixels(ps, t, span, NeedsOf(ps, t, false), x0, x1, texel);
    });
}

// The span of a constant fill, the pixel pipeline already run: written where the depth passes.
void FillConstantRow(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                     std::uint32_t colour, int y, int x0, int x1, const KernelSet* kernels) {
    if (!ps.depthTest)
        return FillConstantSpan(target, colour, y, x0, x1);
    std::uint32_t* row = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch;
    float* depth = target.depth + static_cast<std::ptrdiff_t>(y) * target.pitch;
    float z0 = PlaneAt(t, AttrZ, x0, y);
    if (kernels) {
        return kernels->fillDepthTested(ps, colour, z0, t.dx[AttrZ], row + x0, depth + x0,
                                        x1 - x0 + 1);
    }
    for (int x = x0; x <= x1; ++x) {
        float z = z0 + t.dx[AttrZ] * static_cast<float>(x - x0);
        if (!pixel::Passes(ps.depthFunc, z, depth[x]))
            continue;
        row[x] = colour;
        if (ps.depthWrite)
            depth[x] = z;
    }
}

}  // namespace

void LimitWideLanes(int lanes) {
    wideLanes.store(lanes, std::memory_order_relaxed);
}

bool WidePixelsFit(const PixelState& ps) {
    const Sampler& s = ps.stages[0].sampler;
    return ps.stageCount == 1 && ps.stages[0].textured && !ps.quantise565 && s.wrapU && s.wrapV &&
           s.minFilter == TextureFilter::Linear && s.magFilter == TextureFilter::Linear;
}

bool WideSpanFits(const PixelState& ps, const RasterTriangle& t) {
    const Sampler& s = ps.stages[0].sampler;
    return ps.stageCount == 1 && ps.stages[0].textured && !t.perspective && !t.colourVaries &&
           !ps.depthTest && !ps.quantise565 && s.wrapU && s.wrapV && s.levels[0].width <= 65536 &&
           s.levels[0].height <= 65536;
}

SpanPlan PlanSpans(const PixelState& ps, const RasterTriangle& t, bool wide) {
    SpanPlan plan;
    plan.kernels = wide ? Widest() : nullptr;
    if (!ps.textured && !t.colourVaries && !ps.blend) {
        // An untextured triangle of one colour that replaces what is below (the silhouettes
        // and flat quads of the show): the pipeline runs once for every pixel.
        plan.path = SpanPath::Constant;
        std::uint32_t texels[StageCount];
        for (int s = 0; s < ps.stageCount; ++s)
            texels[s] = Untextured(t.diffuse);
        plan.visible = Finish(ps, BlendKind::Replace, t.diffuse, t.specular, texels, &plan.colour);
    } else if (!ps.textured) {
        plan.path = SpanPath::Untextured;
        plan.kernels = nullptr;
    } else if (!t.perspective && ps.stageCount == 1) {
        // The level of detail is the triangle's: its levels, filter and steps are too.
        plan.path = SpanPath::Affine;
        plan.levels = ChooseLevels(ps.stages[0].sampler, ps.needsLod ? t.lod : 0.0f);
        plan.w = 1.0f / t.value[AttrRhw];
        plan.dudx = t.dx[AttrU] * plan.w;
        plan.dvdx = t.dx[AttrV] * plan.w;
        if (!WideSpanFits(ps, t))
            plan.kernels = nullptr;
    } else {
        plan.path = SpanPath::Textured;
        if (!WidePixelsFit(ps))
            plan.kernels = nullptr;
    }
    return plan;
}

void ShadeSpan(const PixelState& ps, const RasterTriangle& t, const SpanPlan& plan,
               const RenderTarget& target, int y, int x0, int x1) {
    switch (plan.path) {
        case SpanPath::Constant:
            if (plan.visible)
                FillConstantRow(ps, t, target, plan.colour, y, x0, x1, plan.kernels);
            return;
        case SpanPath::Untextured:
            return ShadeInterpolatedSpan(ps, t, target, y, x0, x1, false, plan.kernels);
        case SpanPath::Textured:
            return ShadeInterpolatedSpan(ps, t, target, y, x0, x1, true, plan.kernels);
        case SpanPath::Affine:
            return ShadeAffineSpan(ps, t, plan, target, y, x0, x1);
    }
}

}  // namespace vesk::gfx

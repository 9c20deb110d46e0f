// Texture sampling: texel centres at (i + 0.5) / N, wrap or clamp addressing, point or
// bilinear filtering, and the choice and blend of mip levels from the level of detail.
// Levels are power-of-two sized, so wrapping is a mask.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/argb_arithmetic.h"
#include "platform/gfx/types.h"

namespace vesk::gfx {

constexpr int MaxLevels = 16;

struct SamplerLevel {
    const std::uint32_t* texels = nullptr;  // ARGB, rows of width
    int width = 0;
    int height = 0;
    int widthShift = 0;  // log2 width
    float fwidth = 0.0f;
    float fheight = 0.0f;
};

struct Sampler {
    SamplerLevel levels[MaxLevels];
    int levelCount = 0;
    TextureFilter minFilter = TextureFilter::Point;
    TextureFilter magFilter = TextureFilter::Point;
    TextureFilter mipFilter = TextureFilter::None;
    bool wrapU = true;
    bool wrapV = true;
    // Whether the level of detail matters at all (a minification filter differs from the
    // magnification one, or there are levels to choose from).
    bool needsLod = false;
};

struct TextureLevel;

// The sampler of a texture's `count` levels, largest first, with a stage's filters and addressing.
Sampler MakeSampler(const TextureLevel* levels, std::size_t count, TextureFilter minFilter,
                    TextureFilter magFilter, TextureFilter mipFilter, TextureAddress addressU,
                    TextureAddress addressV);

namespace detail {

// a and b blended by f / 256 (f in 0…256) per channel, rounded.
VESK_INLINE std::uint32_t Lerp8(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t texels[2] = {a, b}, weights[2] = {256 - f, f};
    return argb::WeightedSum(texels, weights, 2);
}

// A coordinate 0…1 across the level in 1/256 texel, rounded, offset by `shift` 1/256 texels.
// Wrapped coordinates go through a large positive bias (a multiple of every level size), so
// the conversion never sees a negative number and the mask does the wrapping; clamped ones
// are limited first, and the bias is taken off again.
constexpr double Bias = 1099511627776.0;  // 2^40
VESK_INLINE std::int64_t Fixed(float c, float size, bool wrap, int shift) {
    if (!wrap)
        c = c < -1.0f ? -1.0f : (c > 2.0f ? 2.0f : c);
    auto fixed =
        static_cast<std::int64_t>(static_cast<double>(c) * (size * 256.0) + (Bias + 0.5 + shift));
    return wrap ? fixed : fixed - static_cast<std::int64_t>(Bias);
}

VESK_INLINE int Address(std::int64_t i, int size, bool wrap) {
    if (wrap)
        return static_cast<int>(i & (size - 1));
    return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
}

}  // namespace detail

VESK_INLINE std::uint32_t SamplePoint(const SamplerLevel& l, float u, float v, bool wrapU,
                                      bool wrapV) {
    int x = detail::Address(detail::Fixed(u, l.fwidth, wrapU, 0) >> 8, l.width, wrapU);
    int y = detail::Address(detail::Fixed(v, l.fheight, wrapV, 0) >> 8, l.height, wrapV);
    return l.texels[(y << l.widthShift) + x];
}

// The bilinear blend of the four texels around (u, v): a b on the top row, c d below.
VESK_INLINE std::uint32_t SampleBilinear(const SamplerLevel& l, float u, float v, bool wrapU,
                                         bool wrapV) {
    // t = u·N − 0.5 in 1/256 texel, rounded so texel centres land exactly.
    const std::int64_t tu = detail::Fixed(u, l.fwidth, wrapU, -128);
    const std::int64_t tv = detail::Fixed(v, l.fheight, wrapV, -128);
    const std::int64_t x0 = tu >> 8, y0 = tv >> 8;
    const int xa = detail::Address(x0, l.width, wrapU),
              xb = detail::Address(x0 + 1, l.width, wrapU);
    const std::uint32_t* rowA = l.texels + (detail::Address(y0, l.height, wrapV) << l.widthShift);
    const std::uint32_t* rowB =
        l.texels + (detail::Address(y0 + 1, l.height, wrapV) << l.widthShift);
    return argb::Bilinear(rowA[xa], rowA[xb], rowB[xa], rowB[xb],
                          static_cast<std::uint32_t>(tu & 255),
                          static_cast<std::uint32_t>(tv & 255));
}

VESK_INLINE std::uint32_t SampleLevel(const Sampler& s, const SamplerLevel& l, TextureFilter filter,
                                      float u, float v) {
    return filter == TextureFilter::Linear ? SampleBilinear(l, u, v, s.wrapU, s.wrapV)
                                           : SamplePoint(l, u, v, s.wrapU, s.wrapV);
}

// The levels and filter a sample at level of detail `lod` uses: `first`, blended with
// `second` by blend / 256 when blend is not 0. The one rule every sampling path follows.
struct LevelChoice {
    TextureFilter filter = TextureFilter::Point;
    int first = 0;
    int second = 0;
    std::uint32_t blend = 0;  // 0…255
};

VESK_INLINE LevelChoice ChooseLevels(const Sampler& s, float lod) {
    LevelChoice c;
    if (lod <= 0.0f || !s.needsLod) {
        c.filter = lod <= 0.0f ? s.magFilter : s.minFilter;
        return c;
    }
    c.filter = s.minFilter;
    const int last = s.levelCount - 1;
    if (s.mipFilter == TextureFilter::None || last == 0)
        return c;
    if (s.mipFilter == TextureFilter::Point) {
        int level = static_cast<int>(lod + 0.5f);
        c.first = c.second = level < last ? level : last;
        return c;
    }
    int level = static_cast<int>(lod);
    if (level >= last) {
        c.first = c.second = last;
        return c;
    }
    c.first = level;
    c.blend = static_cast<std::uint32_t>((lod - static_cast<float>(level)) * 256.0f);
    c.second = c.blend != 0 ? level + 1 : level;
    return c;
}

// Samples at (u, v) with the level of detail lod = log2 of the footprint in level-0 texels.
VESK_INLINE std::uint32_t Sample(const Sampler& s, float u, float v, float lod) {
    const LevelChoice c = ChooseLevels(s, lod);
    std::uint32_t a = SampleLevel(s, s.levels[c.first], c.filter, u, v);
    if (c.blend == 0)
        return a;
    return detail::Lerp8(a, SampleLevel(s, s.levels[c.second], c.filter, u, v), c.blend);
}

}  // namespace vesk::gfx

#include "platform/gfx/wide_span_avx2.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESK_HAVE_AVX2_KERNEL 1
#endif

namespace vesk::gfx {

#if defined(VESK_HAVE_AVX2_KERNEL)

bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Only AVX2 is enabled here, not FMA: a fused multiply-add would round differently from the
// one-pixel path's separate multiply and add.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

#define VESK_AVX2 inline __attribute__((always_inline))

struct Level8 {
    const int* texels;
    __m256i u, v;
    __m256i stepU, stepV;  // eight pixels on
    __m256i maskU, maskV;
    __m128i widthShift;
    // When v does not change along the span (a screen-aligned quad) and u grows by less than
    // 6/7 texel a pixel, eight pixels read at most eight neighbouring texels of two fixed rows:
    // those are loaded whole and shuffled into place instead of gathered one by one.
    bool rowWindow;
    const int* rowA;  // the rows of v (nearest) or of its two bilinear taps
    const int* rowB;
    int rowFy;         // with a row window: every pixel's vertical fraction, 0…255
    std::uint32_t u0;  // lane 0's u
    std::uint32_t stepU0;
    int width;
};

// start + k · step for the eight pixels k, modulo 2^32.
__m256i Lanes(std::int64_t start, std::int64_t step) {
    auto s = static_cast<std::uint32_t>(start), d = static_cast<std::uint32_t>(step);
    alignas(32) std::uint32_t v[8];
    for (std::uint32_t k = 0; k < 8; ++k)
        v[k] = s + k * d;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

Level8 MakeLevel8(const FixedLevel& f, bool bilinear) {
    const SamplerLevel& l = *f.level;
    const std::int64_t round = bilinear ? 128 : 0;  // to 1/256 texel, as the sampler rounds
    Level8 l8;
    l8.texels = reinterpret_cast<const int*>(l.texels);
    l8.u = Lanes(f.u0 + round, f.du);
    l8.v = Lanes(f.v0 + round, f.dv);
    l8.stepU = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(f.du) * 8));
    l8.stepV = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(f.dv) * 8));
    l8.maskU = _mm256_set1_epi32(l.width - 1);
    l8.maskV = _mm256_set1_epi32(l.height - 1);
    l8.widthShift = _mm_cvtsi32_si128(l.widthShift);
    // 7·du ≤ 6 texels: lane 7 is at most 6 texels right of lane 0, its right tap 7.
    l8.rowWindow = f.dv == 0 && f.du >= 0 && 7 * f.du <= 6 * 65536 && l.width >= 8;
    const auto v = static_cast<std::uint32_t>(f.v0 + round) >> 16;
    l8.rowA = l8.texels + ((v & (l.height - 1)) << l.widthShift);
    l8.rowB = l8.texels + (((v + 1) & (l.height - 1)) << l.widthShift);
    l8.rowFy = static_cast<int>((static_cast<std::uint32_t>(f.v0 + round) >> 8) & 255);
    l8.u0 = static_cast<std::uint32_t>(f.u0 + round);
    l8.stepU0 = static_cast<std::uint32_t>(f.du) * 8;
    l8.width = l.width;
    return l8;
}

VESK_AVX2 void Advance(Level8& l) {
    l.u = _mm256_add_epi32(l.u, l.stepU);
    l.v = _mm256_add_epi32(l.v, l.stepV);
    l.u0 += l.stepU0;
}

// The first texel column of a row window for the current eight pixels, or -1 when they
// cannot use one (no window, or it would cross the right edge and wrap).
VESK_AVX2 int WindowStart(const Level8& l) {
    if (!l.rowWindow)
        return -1;
    const int x = static_cast<int>(l.u0 >> 16) & (l.width - 1);
    return x + 8 <= l.width ? x : -1;
}

// Each pixel's texel at column offset + its u's column − lane 0's, from the eight texels of
// `row` from column `start` on.
VESK_AVX2 __m256i FromWindow(const int* row, int start, __m256i offset) {
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start));
    return _mm256_permutevar8x32_epi32(window, offset);
}

VESK_AVX2 __m256i Gather(const int* texels, __m256i index) {
    return _mm256_i32gather_epi32(texels, index, 4);
}

// The texels at `index` and the ones after them, for eight pixels, in two 64-bit gathers.
VESK_AVX2 void PairGather(const int* texels, __m256i index, __m256i& first, __m256i& second) {
    const auto* base = reinterpret_cast<const long long*>(texels);
    const __m256i low = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(index), 4);
    const __m256i high = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(index, 1), 4);
    // Pixel k's pair is dwords 2k, 2k + 1 of low (k < 4) or high: evens first, then odds.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(low, split);
    const __m256i b = _mm256_permutevar8x32_epi32(high, split);
    first = _mm256_permute2x128_si256(a, b, 0x20);
    second = _mm256_permute2x128_si256(a, b, 0x31);
}

// The corners a b (row offset ya) and c d (row offset yb) of eight bilinear samples at column xa
// and the next, which wraps to 0 past maskU. Where no pixel's next column wraps, a and b are
// neighbours in memory, as are c and d: one 64-bit read takes each pair.
VESK_AVX2 void BilinearCorners(const int* texels, __m256i xa, __m256i ya, __m256i yb, __m256i maskU,
                               __m256i* corners) {
    const __m256i top = _mm256_add_epi32(ya, xa), bottom = _mm256_add_epi32(yb, xa);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(xa, maskU)) == 0) {
        PairGather(texels, top, corners[0], corners[1]);
        PairGather(texels, bottom, corners[2], corners[3]);
        return;
    }
    const __m256i xb = _mm256_and_si256(_mm256_add_epi32(xa, _mm256_set1_epi32(1)), maskU);
    const __m256i next = _mm256_sub_epi32(xb, xa);
    corners[0] = Gather(texels, top);
    corners[1] = Gather(texels, _mm256_add_epi32(top, next));
    corners[2] = Gather(texels, bottom);
    corners[3] = Gather(texels, _mm256_add_epi32(bottom, next));
}

// Weights spread over the channel lanes as the SSE2 kernel spreads them, within each 128-bit
// half (pixels 0…3 and 4…7), which is how the byte unpacks below pair them.
struct Spread8 {
    __m256i low, high;
};

VESK_AVX2 Spread8 SpreadWeights(__m256i w) {
    __m256i words = _mm256_packs_epi32(w, w);
    __m256i pairs = _mm256_unpacklo_epi16(words, words);
    return {_mm256_unpacklo_epi32(pairs, pairs), _mm256_unpackhi_epi32(pairs, pairs)};
}

VESK_AVX2 __m256i WeightedSum(const __m256i* texels, const Spread8* weights, int count) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = _mm256_set1_epi16(128), high = low;
    for (int k = 0; k < count; ++k) {
        low = _mm256_add_epi16(
            low, _mm256_mullo_epi16(_mm256_unpacklo_epi8(texels[k], zero), weights[k].low));
        high = _mm256_add_epi16(
            high, _mm256_mullo_epi16(_mm256_unpackhi_epi8(texels[k], zero), weights[k].high));
    }
    return _mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8));
}

VESK_AVX2 __m256i SamplePoint8(const Level8& l) {
    if (const int start = WindowStart(l); start >= 0) {
        const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(l.u, 16),
                                                _mm256_set1_epi32(static_cast<int>(l.u0 >> 16)));
        return FromWindow(l.rowA, start, offset);
    }
    __m256i x = _mm256_and_si256(_mm256_srli_epi32(l.u, 16), l.maskU);
    __m256i y = _mm256_and_si256(_mm256_srli_epi32(l.v, 16), l.maskV);
    return Gather(l.texels, _mm256_add_epi32(_mm256_sll_epi32(y, l.widthShift), x));
}

// Each pixel's fraction (0…255, the low byte of its 32-bit lane) over its four 16-bit channel
// lanes, as SpreadWeights lays weights out: pixels 0, 1 and 4, 5 first, then 2, 3 and 6, 7.
VESK_AVX2 Spread8 SpreadFractions(__m256i f) {
    const char z = -128;  // a zero byte
    const __m256i pixels01 = _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z, 0, z,
                                              0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z);
    const __m256i pixels23 = _mm256_setr_epi8(8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z, 8,
                                              z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z);
    return {_mm256_shuffle_epi8(f, pixels01), _mm256_shuffle_epi8(f, pixels23)};
}

// The four bilinear weights of fractions fx and fy (16-bit lanes, 0…255) as simd::Bilinear
// rounds them, (256 − fx)(256 − fy), fx(256 − fy) and (256 − fx)fy each to the nearest 1/256 and
// the fourth what is left, worked out without a product above 16 bits. With q = fx·fy,
// p = (q + 128) >> 8 and p' = (q + 127) >> 8 they are 256 − fx − fy + p, fx − p', fy − p' and
// 2p' − p: the terms that are multiples of 256 leave the rounding alone.
VESK_AVX2 void BilinearWeights(__m256i fx, __m256i fy, __m256i* w) {
    const __m256i q = _mm256_mullo_epi16(fx, fy);
    const __m256i p = _mm256_srli_epi16(_mm256_add_epi16(q, _mm256_set1_epi16(128)), 8);
    const __m256i pp = _mm256_srli_epi16(_mm256_add_epi16(q, _mm256_set1_epi16(127)), 8);
    w[0] = _mm256_add_epi16(_mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), fx), fy), p);
    w[1] = _mm256_sub_epi16(fx, pp);
    w[2] = _mm256_sub_epi16(fy, pp);
    w[3] = _mm256_sub_epi16(_mm256_add_epi16(pp, pp), p);
}

// Eight bilinear samples from their corners and fractions (0…255 in each 32-bit lane).
VESK_AVX2 __m256i Bilinear8(const __m256i* corners, __m256i fx, __m256i fy) {
    const Spread8 x = SpreadFractions(fx), y = SpreadFractions(fy);
    __m256i low[4], high[4];
    BilinearWeights(x.low, y.low, low);
    BilinearWeights(x.high, y.high, high);
    const Spread8 weights[4] = {
        {low[0], high[0]}, {low[1], high[1]}, {low[2], high[2]}, {low[3], high[3]}};
    return WeightedSum(corners, weights, 4);
}

// Eight bilinear samples of wrapping texels: the corners at texel columns x, x + 1 and rows
// y, y + 1, each wrapped to the level, weighted by the fractions fx, fy (0…255).
VESK_AVX2 __m256i WrappedBilinear8(const int* texels, __m256i x, __m256i y, __m256i maskU,
                                   __m256i maskV, __m128i widthShift, __m256i fx, __m256i fy) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i xa = _mm256_and_si256(x, maskU);
    const __m256i ya = _mm256_sll_epi32(_mm256_and_si256(y, maskV), widthShift);
    const __m256i yb =
        _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y, one), maskV), widthShift);
    __m256i corners[4];
    BilinearCorners(texels, xa, ya, yb, maskU, corners);
    return Bilinear8(corners, fx, fy);
}

// Bilinear8 for eight pixels with one vertical fraction fy (a screen-aligned row). With fy = 0
// the weights are 256 − fx and fx on the top row alone.
VESK_AVX2 __m256i RowBilinear8(const __m256i* corners, __m256i fx, int fy) {
    const Spread8 x = SpreadFractions(fx);
    if (fy == 0) {
        const __m256i full = _mm256_set1_epi16(256);
        const Spread8 weights[2] = {{_mm256_sub_epi16(full, x.low), _mm256_sub_epi16(full, x.high)},
                                    x};
        return WeightedSum(corners, weights, 2);
    }
    const __m256i y = _mm256_set1_epi16(static_cast<short>(fy));
    __m256i low[4], high[4];
    BilinearWeights(x.low, y, low);
    BilinearWeights(x.high, y, high);
    const Spread8 weights[4] = {
        {low[0], high[0]}, {low[1], high[1]}, {low[2], high[2]}, {low[3], high[3]}};
    return WeightedSum(corners, weights, 4);
}

VESK_AVX2 __m256i SampleBilinear8(const Level8& l) {
    const __m256i one = _mm256_set1_epi32(1), byte = _mm256_set1_epi32(255);
    __m256i x = _mm256_srli_epi32(l.u, 16), y = _mm256_srli_epi32(l.v, 16);
    if (const int start = WindowStart(l); start >= 0) {
        const __m256i a = _mm256_sub_epi32(x, _mm256_set1_epi32(static_cast<int>(l.u0 >> 16)));
        const __m256i b = _mm256_add_epi32(a, one);
        const __m256i corners[4] = {FromWindow(l.rowA, start, a), FromWindow(l.rowA, start, b),
                                    FromWindow(l.rowB, start, a), FromWindow(l.rowB, start, b)};
        return RowBilinear8(corners, _mm256_and_si256(_mm256_srli_epi32(l.u, 8), byte), l.rowFy);
    }
    return WrappedBilinear8(l.texels, x, y, l.maskU, l.maskV, l.widthShift,
                            _mm256_and_si256(_mm256_srli_epi32(l.u, 8), byte),
                            _mm256_and_si256(_mm256_srli_epi32(l.v, 8), byte));
}

template <bool Bilinear>
VESK_AVX2 __m256i Sample8(const Level8& l) {
    if constexpr (Bilinear)
        return SampleBilinear8(l);
    return SamplePoint8(l);
}

// round(a · b / 255) per channel, as simd::Modulate.
VESK_AVX2 __m256i Modulate8(__m256i a, __m256i b) {
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(128),
                  spread = _mm256_set1_epi16(257);
    __m256i low = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)), round);
    __m256i high = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)), round);
    return _mm256_packus_epi16(_mm256_mulhi_epu16(low, spread), _mm256_mulhi_epu16(high, spread));
}

VESK_AVX2 __m256i Scale8(__m256i c, __m256i factor) {
    __m256i f = _mm256_or_si256(factor, _mm256_slli_epi32(factor, 8));
    return Modulate8(c, _mm256_or_si256(f, _mm256_slli_epi32(f, 16)));
}

VESK_AVX2 __m256i Operate8(TextureOp op, __m256i a1, __m256i a2) {
    switch (op) {
        case TextureOp::SelectArg1:
            return a1;
        case TextureOp::SelectArg2:
            return a2;
        case TextureOp::Modulate:
            return Modulate8(a1, a2);
        case TextureOp::Add:
            return _mm256_adds_epu8(a1, a2);
        default:
            return a2;
    }
}

VESK_AVX2 __m256i Factor8(Blend blend, __m256i sourceAlpha) {
    switch (blend) {
        case Blend::Zero:
            return _mm256_setzero_si256();
        case Blend::SourceAlpha:
            return sourceAlpha;
        case Blend::InverseSourceAlpha:
            return _mm256_sub_epi32(_mm256_set1_epi32(255), sourceAlpha);
        default:
            return _mm256_set1_epi32(255);
    }
}

// The alpha test on alphas 0…255 held as integers: the comparisons of pixel::Passes.
VESK_AVX2 __m256i AlphaPasses8(Compare func, __m256i alpha, __m256i ref) {
    const __m256i all = _mm256_set1_epi32(-1);
    __m256i greater = _mm256_cmpgt_epi32(alpha, ref), less = _mm256_cmpgt_epi32(ref, alpha);
    __m256i equal = _mm256_cmpeq_epi32(alpha, ref);
    switch (func) {
        case Compare::Never:
            return _mm256_setzero_si256();
        case Compare::Less:
            return less;
        case Compare::Equal:
            return equal;
        case Compare::LessEqual:
            return _mm256_xor_si256(greater, all);
        case Compare::Greater:
            return greater;
        case Compare::NotEqual:
            return _mm256_xor_si256(equal, all);
        case Compare::GreaterEqual:
            return _mm256_xor_si256(less, all);
        default:
            return all;
    }
}

VESK_AVX2 __m256i Select(__m256i mask, __m256i colour, __m256i below) {
    return _mm256_blendv_epi8(below, colour, mask);
}

// Stage 0 and everything after it for eight pixels, as the four-pixel Combiner does it: of
// one diffuse and specular colour (Shade) or of each pixel's own (Apply).
struct Combiner8 {
    const StageSetup& stage;
    const PixelState& ps;
    BlendKind blend;
    __m256i diffuse, specular, alphaRef;
    // The common stage of a texture modulated by the diffuse colour, worked out without
    // branches: its alpha is the product's, the texel's or the diffuse colour's (the masks pick
    // it), specular adds what `specularMask` keeps, and the alpha test is a range of alphas.
    bool modulatesTexture = false;
    __m256i alphaFromTexel, alphaFromDiffuse, specularMask, lowestAlpha, highestAlpha;

    Combiner8(const PixelState& state, std::uint32_t diffuseColour, std::uint32_t specularColour)
        : stage(state.stages[0]),
          ps(state),
          blend(KindOf(state)),
          diffuse(_mm256_set1_epi32(static_cast<int>(diffuseColour))),
          specular(_mm256_set1_epi32(static_cast<int>(specularColour))),
          alphaRef(_mm256_set1_epi32(static_cast<int>(state.alphaRef))) {
        const auto isTexture = [](TextureArg arg) { return arg == TextureArg::Texture; };
        const bool oneTexture = isTexture(stage.colourArg1) != isTexture(stage.colourArg2);
        if (stage.colourOp != TextureOp::Modulate || !oneTexture)
            return;
        enum class From { Product, Texel, Diffuse } from;
        switch (stage.alphaOp) {
            case TextureOp::Disable:
                from = From::Diffuse;
                break;
            case TextureOp::SelectArg1:
                from = isTexture(stage.alphaArg1) ? From::Texel : From::Diffuse;
                break;
            case TextureOp::SelectArg2:
                from = isTexture(stage.alphaArg2) ? From::Texel : From::Diffuse;
                break;
            case TextureOp::Modulate:
                if (isTexture(stage.alphaArg1) == isTexture(stage.alphaArg2))
                    return;
                from = From::Product;
                break;
            default:
                return;
        }
        // The alphas 0…255 AlphaPasses8 lets through, as lowest…highest.
        std::int64_t lowest = 0, highest = 255;
        const std::int64_t ref = static_cast<int>(state.alphaRef);
        if (state.alphaTest) {
            switch (state.alphaFunc) {
                case Compare::Never:
                    lowest = 1, highest = 0;
                    break;
                case Compare::Less:
                    highest = ref - 1;
                    break;
                case Compare::Equal:
                    lowest = highest = ref;
                    break;
                case Compare::LessEqual:
                    highest = ref;
                    break;
                case Compare::Greater:
                    lowest = ref + 1;
                    break;
                case Compare::NotEqual:
                    return;
                case Compare::GreaterEqual:
                    lowest = ref;
                    break;
                default:
                    break;
            }
        }
        const auto clamp = [](std::int64_t a) {
            return static_cast<int>(a < -1 ? -1 : a > 256 ? 256 : a);
        };
        const int alpha = static_cast<int>(0xFF000000u);
        modulatesTexture = true;
        alphaFromTexel = _mm256_set1_epi32(from == From::Texel ? alpha : 0);
        alphaFromDiffuse = _mm256_set1_epi32(from == From::Diffuse ? alpha : 0);
        specularMask = _mm256_set1_epi32(state.specular ? 0x00FFFFFF : 0);
        lowestAlpha = _mm256_set1_epi32(clamp(lowest));
        highestAlpha = _mm256_set1_epi32(clamp(highest));
    }

    // The colours to write over `dest`, and in `pass` the pixels the alpha test lets through.
    VESK_AVX2 __m256i Apply(__m256i texel, __m256i diffuseIn, __m256i specularIn, __m256i dest,
                            __m256i& pass) const {
        const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        __m256i colour;
        if (modulatesTexture) {
            colour = _mm256_blendv_epi8(Modulate8(texel, diffuseIn), texel, alphaFromTexel);
            colour = _mm256_blendv_epi8(colour, diffuseIn, alphaFromDiffuse);
            colour = _mm256_adds_epu8(colour, _mm256_and_si256(specularIn, specularMask));
        } else {
            auto argument = [&](TextureArg arg) {
                return arg == TextureArg::Texture ? texel : diffuseIn;
            };
            colour =
                Operate8(stage.colourOp, argument(stage.colourArg1), argument(stage.colourArg2));
            __m256i alpha =
                stage.alphaOp == TextureOp::Disable
                    ? diffuseIn
                    : Operate8(stage.alphaOp, argument(stage.alphaArg1), argument(stage.alphaArg2));
            colour = _mm256_or_si256(_mm256_andnot_si256(alphaMask, colour),
                                     _mm256_and_si256(alphaMask, alpha));
            if (ps.specular)
                colour = _mm256_adds_epu8(colour, _mm256_andnot_si256(alphaMask, specularIn));
        }
        __m256i sourceAlpha = _mm256_srli_epi32(colour, 24);
        switch (blend) {
            case BlendKind::Replace:
                break;
            case BlendKind::Add:
                colour = _mm256_adds_epu8(colour, dest);
                break;
            case BlendKind::AlphaAdd:
                colour = _mm256_adds_epu8(Scale8(colour, sourceAlpha), dest);
                break;
            case BlendKind::General:
                colour = _mm256_adds_epu8(Scale8(colour, Factor8(ps.sourceBlend, sourceAlpha)),
                                          Scale8(dest, Factor8(ps.destBlend, sourceAlpha)));
                break;
        }
        if (modulatesTexture) {
            const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(lowestAlpha, sourceAlpha),
                                                    _mm256_cmpgt_epi32(sourceAlpha, highestAlpha));
            pass = _mm256_xor_si256(outside, _mm256_set1_epi32(-1));
        } else {
            pass = ps.alphaTest ? AlphaPasses8(ps.alphaFunc, sourceAlpha, alphaRef)
                                : _mm256_set1_epi32(-1);
        }
        return _mm256_or_si256(colour, alphaMask);
    }

    // Pixels the alpha test rejects keep `dest`.
    VESK_AVX2 __m256i Shade(__m256i texel, __m256i dest) const {
        __m256i pass;
        const __m256i colour = Apply(texel, diffuse, specular, dest, pass);
        return ps.alphaTest ? Select(pass, colour, dest) : colour;
    }
};

template <bool Bilinear, bool Blended>
void Shade(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y, int x0,
           int x1, const FixedLevel& a, const FixedLevel& b, std::uint32_t levelBlend) {
    Level8 first = MakeLevel8(a, Bilinear);
    Level8 second = Blended ? MakeLevel8(b, Bilinear) : first;  // read only when blended
    const Combiner8 combiner(ps, t.diffuse, t.specular);
    const auto f = static_cast<int>(levelBlend);
    const Spread8 lerp[2] = {SpreadWeights(_mm256_set1_epi32(256 - f)),
                             SpreadWeights(_mm256_set1_epi32(f))};
    std::uint32_t* out = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
    for (int left = x1 - x0 + 1; left > 0; left -= 8, out += 8) {
        __m256i texel = Sample8<Bilinear>(first);
        Advance(first);
        if constexpr (Blended) {
            const __m256i levels[2] = {texel, Sample8<Bilinear>(second)};
            texel = WeightedSum(levels, lerp, 2);
            Advance(second);
        }
        if (left >= 8) {
            auto* p = reinterpret_cast<__m256i*>(out);
            _mm256_storeu_si256(p, combiner.Shade(texel, _mm256_loadu_si256(p)));
            continue;
        }
        // The span's last pixels: the lanes beyond it are shaded and thrown away.
        alignas(32) std::uint32_t tail[8] = {};
        std::memcpy(tail, out, static_cast<std::size_t>(left) * 4);
        auto* p = reinterpret_cast<__m256i*>(tail);
        _mm256_store_si256(p, combiner.Shade(texel, _mm256_load_si256(p)));
        std::memcpy(out, tail, static_cast<std::size_t>(left) * 4);
    }
}

}  // namespace

void ShadeWideSpan8(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                    int y, int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                    std::uint32_t levelBlend, bool bilinear) {
    if (levelBlend != 0) {
        if (bilinear)
            return Shade<true, true>(ps, t, target, y, x0, x1, a, b, levelBlend);
        return Shade<false, true>(ps, t, target, y, x0, x1, a, b, levelBlend);
    }
    if (bilinear)
        return Shade<true, false>(ps, t, target, y, x0, x1, a, b, levelBlend);
    return Shade<false, false>(ps, t, target, y, x0, x1, a, b, levelBlend);
}

namespace {

// detail::Fixed for four wrapping coordinates, offset by -128 (1/256 texel) as TapsAt asks:
// the same double multiply and add, truncated; the low 32 bits of each result, which are all
// that wrapping keeps, in the even dwords. Adding 1.5 · 2^52 to an integer below 2^51 puts its
// two's complement in the low bits of the mantissa. `scale` is the level's size · 256.
VESK_AVX2 __m256d FixedWide(__m128 c, __m256d scale) {
    const __m256d x = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(c), scale),
                                    _mm256_set1_pd(detail::Bias + 0.5 - 128));
    return _mm256_add_pd(_mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                         _mm256_set1_pd(6755399441055744.0));
}

// detail::Fixed for eight wrapping coordinates, offset as TapsAt asks.
VESK_AVX2 __m256i Fixed8(__m256 c, __m256d scale) {
    const __m256 low = _mm256_castpd_ps(FixedWide(_mm256_castps256_ps128(c), scale));
    const __m256 high = _mm256_castpd_ps(FixedWide(_mm256_extractf128_ps(c, 1), scale));
    // Even dwords: pixels 0, 1, 4, 5, 2, 3, 6, 7 across the two halves, then in order.
    const __m256 even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(even), _MM_SHUFFLE(3, 1, 2, 0));
}

// Eight neighbouring pixels' interpolated values, each lane as Interpolate4 gives it.
struct Attributes8 {
    __m256 z, u, v, lod;
    __m256i diffuse, specular;
    // Every pixel's level of detail is at most 0: all read level 0, and `lod` is not computed.
    bool magnified = false;
};

// A span's attributes at its first pixel and their steps along it, each in all eight lanes:
// made once per span, so each group of eight reads them instead of broadcasting them again.
struct Planes8 {
    __m256 start[AttrCount], step[AttrCount];
    // What the footprint needs besides: the steps down a row, and the level-0 size.
    __m256 dyU, dyV, dyRhw, lodWidth, lodHeight;
};

VESK_AVX2 void MakePlanes8(const PixelState& ps, const RasterTriangle& t, const float* start,
                           Planes8& planes) {
    for (int k = 0; k < AttrCount; ++k) {
        planes.start[k] = _mm256_set1_ps(start[k]);
        planes.step[k] = _mm256_set1_ps(t.dx[k]);
    }
    planes.dyU = _mm256_set1_ps(t.dy[AttrU]);
    planes.dyV = _mm256_set1_ps(t.dy[AttrV]);
    planes.dyRhw = _mm256_set1_ps(t.dy[AttrRhw]);
    planes.lodWidth = _mm256_set1_ps(ps.lodWidth);
    planes.lodHeight = _mm256_set1_ps(ps.lodHeight);
}

// start + step · i for the eight pixels i.
VESK_AVX2 __m256 Along8(const Planes8& planes, int k, __m256 i) {
    return _mm256_add_ps(planes.start[k], _mm256_mul_ps(planes.step[k], i));
}

VESK_AVX2 __m256i Bytes8(__m256 c) {
    return _mm256_cvttps_epi32(_mm256_add_ps(c, _mm256_set1_ps(0.5f)));
}

// attributes4::Pack on each half: every step here works within 128-bit halves. The packs leave
// each half as b0…b3 g0…g3 r0…r3 a0…a3; one byte shuffle puts each pixel's four together.
VESK_AVX2 __m256i Pack8(__m256i b, __m256i g, __m256i r, __m256i a) {
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, a));
    const __m256i pixels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0,
                                            4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(bytes, pixels);
}

// As attributes4::Log2.
VESK_AVX2 __m256 Log2x8(__m256 x) {
    __m256i bits = _mm256_castps_si256(x);
    __m256 exponent =
        _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127)));
    __m256 m = _mm256_castsi256_ps(_mm256_or_si256(
        _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFF)), _mm256_set1_epi32(0x3F800000)));
    __m256 fit = _mm256_mul_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(Log2FitA), m), _mm256_set1_ps(Log2FitB)), m);
    return _mm256_sub_ps(_mm256_add_ps(exponent, fit), _mm256_set1_ps(Log2FitOffset));
}

// The squared footprint LodOf takes the log of: r, with lod = ½·log2 r where r > 0, else −64.
VESK_AVX2 __m256 Footprint8(const Planes8& p, __m256 w, __m256 u, __m256 v) {
    auto derivative = [&](__m256 d, __m256 dRhw, __m256 c, __m256 size) {
        __m256 slope = _mm256_sub_ps(d, _mm256_mul_ps(c, dRhw));
        return _mm256_mul_ps(_mm256_mul_ps(slope, w), size);
    };
    __m256 dudx = derivative(p.step[AttrU], p.step[AttrRhw], u, p.lodWidth);
    __m256 dvdx = derivative(p.step[AttrV], p.step[AttrRhw], v, p.lodHeight);
    __m256 dudy = derivative(p.dyU, p.dyRhw, u, p.lodWidth);
    __m256 dvdy = derivative(p.dyV, p.dyRhw, v, p.lodHeight);
    __m256 rx = _mm256_add_ps(_mm256_mul_ps(dudx, dudx), _mm256_mul_ps(dvdx, dvdx));
    __m256 ry = _mm256_add_ps(_mm256_mul_ps(dudy, dudy), _mm256_mul_ps(dvdy, dvdy));
    return _mm256_max_ps(ry, rx);
}

// As attributes4::Lod, from the footprint.
VESK_AVX2 __m256 Lod8(__m256 r) {
    __m256 positive = _mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_GT_OS);
    __m256 lod = _mm256_mul_ps(_mm256_set1_ps(0.5f), Log2x8(r));
    return _mm256_blendv_ps(_mm256_set1_ps(-64.0f), lod, positive);
}

// Whether no pixel's level of detail is above 0. FastLog2 is below −0.004 for every r < 1 and
// above 0.004 from 1 on, so lod ≤ 0 exactly where r < 1 (or r is not a number, which LodOf
// also takes as −64): the log is not needed to know.
VESK_AVX2 bool Magnified8(__m256 r) {
    return _mm256_movemask_ps(_mm256_cmp_ps(r, _mm256_set1_ps(1.0f), _CMP_GE_OQ)) == 0;
}

// Pixels n…n + 7 of the span whose planes are `planes`; what is not
// interpolated keeps what `out` holds.
template <bool Perspective>
VESK_AVX2 void Interpolate8(const Planes8& planes, const AttributeNeeds& needs, bool magnified,
                            int n, Attributes8& out) {
    const __m256 i = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(n)),
                                   _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
    if (needs.depth)
        out.z = Along8(planes, AttrZ, i);
    if (needs.colours) {
        out.diffuse = Pack8(Bytes8(Along8(planes, AttrB, i)), Bytes8(Along8(planes, AttrG, i)),
                            Bytes8(Along8(planes, AttrR, i)), Bytes8(Along8(planes, AttrA, i)));
        if (needs.specular) {
            out.specular =
                Pack8(Bytes8(Along8(planes, AttrSB, i)), Bytes8(Along8(planes, AttrSG, i)),
                      Bytes8(Along8(planes, AttrSR, i)), _mm256_setzero_si256());
        }
    }
    const __m256 w = Perspective ? _mm256_div_ps(_mm256_set1_ps(1.0f), Along8(planes, AttrRhw, i))
                                 : _mm256_set1_ps(needs.rhw);
    out.u = _mm256_mul_ps(Along8(planes, AttrU, i), w);
    out.v = _mm256_mul_ps(Along8(planes, AttrV, i), w);
    if (magnified) {
        out.magnified = true;
    } else if (needs.pixelLod) {
        const __m256 r = Footprint8(planes, w, out.u, out.v);
        out.magnified = Magnified8(r);
        if (!out.magnified)
            out.lod = Lod8(r);
    }
}

// As Passes4 (wide_span.cpp): the scalar operators' answers, NaN included.
VESK_AVX2 __m256i DepthPasses8(Compare func, __m256 incoming, __m256 stored) {
    switch (func) {
        case Compare::Never:
            return _mm256_setzero_si256();
        case Compare::Less:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_LT_OS));
        case Compare::Equal:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_EQ_OQ));
        case Compare::LessEqual:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_LE_OS));
        case Compare::Greater:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_GT_OS));
        case Compare::NotEqual:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_NEQ_UQ));
        case Compare::GreaterEqual:
            return _mm256_castps_si256(_mm256_cmp_ps(incoming, stored, _CMP_GE_OS));
        default:
            return _mm256_set1_epi32(-1);
    }
}

// A level as SampleLevel8 reads it, in lanes: made once per span for level 0, which every
// magnified group reads, and for another level when a group reads it.
struct LevelLanes8 {
    const int* texels;
    __m256d scaleU, scaleV;  // the level's size · 256
    __m256i maskU, maskV;
    __m128i widthShift;
};

VESK_AVX2 LevelLanes8 MakeLevelLanes8(const SamplerLevel& l) {
    return {reinterpret_cast<const int*>(l.texels), _mm256_set1_pd(l.fwidth * 256.0),
            _mm256_set1_pd(l.fheight * 256.0),      _mm256_set1_epi32(l.width - 1),
            _mm256_set1_epi32(l.height - 1),        _mm_cvtsi32_si128(l.widthShift)};
}

// One level's bilinear sample for eight pixels, each as TapsAt and simd::Bilinear take it
// with both axes wrapping.
VESK_AVX2 __m256i SampleLevel8(const LevelLanes8& l, __m256 u, __m256 v) {
    const __m256i tu = Fixed8(u, l.scaleU), tv = Fixed8(v, l.scaleV);
    const __m256i byte = _mm256_set1_epi32(255);
    return WrappedBilinear8(l.texels, _mm256_srai_epi32(tu, 8), _mm256_srai_epi32(tv, 8), l.maskU,
                            l.maskV, l.widthShift, _mm256_and_si256(tu, byte),
                            _mm256_and_si256(tv, byte));
}

// The pipeline from the depth test on for `count` (1…8) pixels, as ShadePixels4 does it for
// four; colour and depth point at the first pixel (depth null without a depth test).
VESK_AVX2 void ShadePixels8(const PixelState& ps, const Combiner8& combiner,
                            const LevelLanes8& level0, const Attributes8& a, int count,
                            std::uint32_t* colour, float* depth) {
    assert(count >= 1 && count <= 8);
    const bool whole = count == 8;
    __m256i live =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    alignas(32) float stored[8] = {};
    if (ps.depthTest) {
        if (whole)
            _mm256_store_ps(stored, _mm256_loadu_ps(depth));
        else
            std::memcpy(stored, depth, static_cast<std::size_t>(count) * 4);
        live = _mm256_and_si256(live, DepthPasses8(ps.depthFunc, a.z, _mm256_load_ps(stored)));
    }
    const int liveBits = _mm256_movemask_ps(_mm256_castsi256_ps(live));
    if (liveBits == 0)
        return;
    // Each live pixel's levels (−1 where it reads none). Most groups read one level, and one more
    // to blend, each sampled for all eight at once; a group across a level boundary samples each
    // level it reads for all eight, and every pixel keeps its own.
    const Sampler& s = ps.stages[0].sampler;
    alignas(32) std::int32_t first[8], second[8], blend[8] = {};
    int firstLevel = 0, secondLevel = -1;
    bool mixed = false;
    if (!a.magnified) {
        alignas(32) float lod[8];
        _mm256_store_ps(lod, a.lod);
        firstLevel = -1;
        for (int k = 0; k < 8; ++k) {
            first[k] = second[k] = -1;
            if (!((liveBits >> k) & 1))
                continue;
            const LevelChoice c = ChooseLevels(s, lod[k]);
            mixed = mixed || (firstLevel >= 0 && c.first != firstLevel);
            first[k] = firstLevel = c.first;
            if (c.blend == 0)
                continue;
            mixed = mixed || (secondLevel >= 0 && c.second != secondLevel);
            second[k] = secondLevel = c.second;
            blend[k] = static_cast<std::int32_t>(c.blend);
        }
    }
    auto sampleAt = [&](int level) {
        return SampleLevel8(level == 0 ? level0 : MakeLevelLanes8(s.levels[level]), a.u, a.v);
    };
    auto sample = [&](const std::int32_t* levels, int level) {
        if (!mixed)
            return sampleAt(level);
        const __m256i wanted = _mm256_load_si256(reinterpret_cast<const __m256i*>(levels));
        __m256i texels = _mm256_setzero_si256();
        for (int k = 0, done = 0; k < 8; ++k) {
            if (levels[k] < 0 || (done >> k) & 1)
                continue;
            const __m256i here = _mm256_cmpeq_epi32(wanted, _mm256_set1_epi32(levels[k]));
            texels = Select(here, sampleAt(levels[k]), texels);
            done |= _mm256_movemask_ps(_mm256_castsi256_ps(here));
        }
        return texels;
    };
    const bool blended = secondLevel >= 0;
    __m256i texel = sample(first, firstLevel);
    if (blended) {
        // Each pixel's two levels blended as detail::Lerp8; a blend of 0 keeps the first.
        const __m256i f = _mm256_load_si256(reinterpret_cast<const __m256i*>(blend));
        const Spread8 lerp[2] = {SpreadWeights(_mm256_sub_epi32(_mm256_set1_epi32(256), f)),
                                 SpreadWeights(f)};
        const __m256i levels[2] = {texel, sample(second, secondLevel)};
        texel = WeightedSum(levels, lerp, 2);
    }
    // A whole group is read and written in place; a span's last few go through a copy, so
    // nothing past the span is touched.
    alignas(32) std::uint32_t below[8] = {};
    auto* target = reinterpret_cast<__m256i*>(whole ? colour : below);
    if (!whole)
        std::memcpy(below, colour, static_cast<std::size_t>(count) * 4);
    const __m256i dest = _mm256_loadu_si256(target);
    __m256i pass;
    const __m256i shaded = combiner.Apply(texel, a.diffuse, a.specular, dest, pass);
    const __m256i write = _mm256_and_si256(pass, live);
    _mm256_storeu_si256(target, Select(write, shaded, dest));
    if (!whole)
        std::memcpy(colour, below, static_cast<std::size_t>(count) * 4);
    if (ps.depthWrite) {
        const __m256 z = _mm256_blendv_ps(_mm256_load_ps(stored), a.z, _mm256_castsi256_ps(write));
        if (whole) {
            _mm256_storeu_ps(depth, z);
        } else {
            _mm256_store_ps(stored, z);
            std::memcpy(depth, stored, static_cast<std::size_t>(count) * 4);
        }
    }
}

template <bool Perspective>
void InterpolatedSpan8(const PixelState& ps, const RasterTriangle& t, const float* start,
                       const AttributeNeeds& needs, std::uint32_t* colour, float* depth,
                       int count) {
    const Combiner8 combiner(ps, t.diffuse, t.specular);
    Attributes8 a;
    a.z = _mm256_setzero_ps();
    a.diffuse = _mm256_set1_epi32(static_cast<int>(t.diffuse));
    a.specular = _mm256_set1_epi32(static_cast<int>(t.specular));
    a.lod = _mm256_set1_ps(t.lod);
    Planes8 planes;
    MakePlanes8(ps, t, start, planes);
    const LevelLanes8 level0 = MakeLevelLanes8(ps.stages[0].sampler.levels[0]);
    // The whole span magnified: no pixel's footprint needs working out.
    const bool magnified = Perspective && needs.pixelLod && SpanMagnified(ps, t, start, count);
    for (int n = 0; n < count; n += 8) {
        Interpolate8<Perspective>(planes, needs, magnified, n, a);
        ShadePixels8(ps, combiner, level0, a, count - n < 8 ? count - n : 8, colour + n,
                     depth ? depth + n : nullptr);
    }
}

}  // namespace

void ShadeInterpolatedSpan8(const PixelState& ps, const RasterTriangle& t, const float* start,
                            const AttributeNeeds& needs, bool perspective, std::uint32_t* colour,
                            float* depth, int count) {
    if (perspective)
        return InterpolatedSpan8<true>(ps, t, start, needs, colour, depth, count);
    InterpolatedSpan8<false>(ps, t, start, needs, colour, depth, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

bool Avx2Available() {
    return false;
}

// Never called: Avx2Available() says no.
void ShadeWideSpan8(const PixelState&, const RasterTriangle&, const RenderTarget&, int, int, int,
                    const FixedLevel&, const FixedLevel&, std::uint32_t, bool) {
    std::abort();
}

void ShadeInterpolatedSpan8(const PixelState&, const RasterTriangle&, const float*,
                            const AttributeNeeds&, bool, std::uint32_t*, float*, int) {
    std::abort();
}

#endif

}  // namespace vesk::gfx

#include "platform/gfx/wide_span_avx2.h"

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

VESK_AVX2 __m256i Bilinear8(const __m256i* corners, __m256i fxBytes, __m256i fyBytes) {
    __m256 fx = _mm256_cvtepi32_ps(fxBytes), fy = _mm256_cvtepi32_ps(fyBytes);
    const __m256 full = _mm256_set1_ps(256.0f), half = _mm256_set1_ps(128.0f),
                 scale = _mm256_set1_ps(1.0f / 256.0f);
    __m256 gx = _mm256_sub_ps(full, fx), gy = _mm256_sub_ps(full, fy);
    __m256i wa = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(gx, gy), half), scale));
    __m256i wb = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(fx, gy), half), scale));
    __m256i wc = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(gx, fy), half), scale));
    __m256i wd = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), wa), wb), wc);
    const Spread8 weights[4] = {SpreadWeights(wa), SpreadWeights(wb), SpreadWeights(wc),
                                SpreadWeights(wd)};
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
        return Bilinear8(corners, _mm256_and_si256(_mm256_srli_epi32(l.u, 8), byte),
                         _mm256_and_si256(_mm256_srli_epi32(l.v, 8), byte));
    }
    __m256i xa = _mm256_and_si256(x, l.maskU);
    __m256i xb = _mm256_and_si256(_mm256_add_epi32(x, one), l.maskU);
    __m256i ya = _mm256_sll_epi32(_mm256_and_si256(y, l.maskV), l.widthShift);
    __m256i yb = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y, one), l.maskV),
                                  l.widthShift);
    const __m256i corners[4] = {
        Gather(l.texels, _mm256_add_epi32(ya, xa)), Gather(l.texels, _mm256_add_epi32(ya, xb)),
        Gather(l.texels, _mm256_add_epi32(yb, xa)), Gather(l.texels, _mm256_add_epi32(yb, xb))};
    return Bilinear8(corners, _mm256_and_si256(_mm256_srli_epi32(l.u, 8), byte),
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

// Stage 0 and everything after it for eight pixels of one diffuse and specular colour, as
// the four-pixel Combiner does it; pixels the alpha test rejects keep `dest`.
struct Combiner8 {
    const StageSetup& stage;
    const PixelState& ps;
    BlendKind blend;
    __m256i diffuse, specular, alphaRef;

    Combiner8(const PixelState& state, const RasterTriangle& t)
        : stage(state.stages[0]), ps(state), blend(KindOf(state)),
          diffuse(_mm256_set1_epi32(static_cast<int>(t.diffuse))),
          specular(_mm256_set1_epi32(static_cast<int>(t.specular))),
          alphaRef(_mm256_set1_epi32(static_cast<int>(state.alphaRef))) {}

    VESK_AVX2 __m256i Argument(TextureArg arg, __m256i texel) const {
        return arg == TextureArg::Texture ? texel : diffuse;
    }

    VESK_AVX2 __m256i Shade(__m256i texel, __m256i dest) const {
        const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        __m256i colour = Operate8(stage.colourOp, Argument(stage.colourArg1, texel),
                                  Argument(stage.colourArg2, texel));
        __m256i alpha = stage.alphaOp == TextureOp::Disable
                            ? diffuse
                            : Operate8(stage.alphaOp, Argument(stage.alphaArg1, texel),
                                       Argument(stage.alphaArg2, texel));
        colour = _mm256_or_si256(_mm256_andnot_si256(alphaMask, colour),
                                 _mm256_and_si256(alphaMask, alpha));
        if (ps.specular)
            colour = _mm256_adds_epu8(colour, _mm256_andnot_si256(alphaMask, specular));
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
        colour = _mm256_or_si256(colour, alphaMask);
        if (!ps.alphaTest)
            return colour;
        return Select(AlphaPasses8(ps.alphaFunc, sourceAlpha, alphaRef), colour, dest);
    }
};

template <bool Bilinear, bool Blended>
void Shade(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y, int x0,
           int x1, const FixedLevel& a, const FixedLevel& b, std::uint32_t levelBlend) {
    Level8 first = MakeLevel8(a, Bilinear);
    Level8 second = MakeLevel8(b, Bilinear);
    const Combiner8 combiner(ps, t);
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
// that wrapping keeps. Adding 1.5 · 2^52 to an integer below 2^51 puts its two's complement in
// the low bits of the mantissa.
VESK_AVX2 __m128i Fixed4(const float* c, float size) {
    __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(c));
    __m256d x = _mm256_add_pd(_mm256_mul_pd(d, _mm256_set1_pd(size * 256.0)),
                              _mm256_set1_pd(detail::Bias + 0.5 - 128));
    x = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    x = _mm256_add_pd(x, _mm256_set1_pd(6755399441055744.0));
    __m256i low = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(x),
                                              _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0));
    return _mm256_castsi256_si128(low);
}

}  // namespace

void LevelTaps4(const SamplerLevel& l, const float* u, const float* v, std::uint32_t (*corners)[4],
                std::int32_t* fx, std::int32_t* fy) {
    const __m128i tu = Fixed4(u, l.fwidth), tv = Fixed4(v, l.fheight);
    const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
    const __m128i maskU = _mm_set1_epi32(l.width - 1), maskV = _mm_set1_epi32(l.height - 1);
    const __m128i shift = _mm_cvtsi32_si128(l.widthShift);
    __m128i x = _mm_srai_epi32(tu, 8), y = _mm_srai_epi32(tv, 8);
    __m128i xa = _mm_and_si128(x, maskU), xb = _mm_and_si128(_mm_add_epi32(x, one), maskU);
    __m128i ya = _mm_sll_epi32(_mm_and_si128(y, maskV), shift);
    __m128i yb = _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(y, one), maskV), shift);
    const int* texels = reinterpret_cast<const int*>(l.texels);
    auto store = [](void* p, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(p), value); };
    store(corners[0], _mm_i32gather_epi32(texels, _mm_add_epi32(ya, xa), 4));
    store(corners[1], _mm_i32gather_epi32(texels, _mm_add_epi32(ya, xb), 4));
    store(corners[2], _mm_i32gather_epi32(texels, _mm_add_epi32(yb, xa), 4));
    store(corners[3], _mm_i32gather_epi32(texels, _mm_add_epi32(yb, xb), 4));
    store(fx, _mm_and_si128(tu, byte));
    store(fy, _mm_and_si128(tv, byte));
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

void LevelTaps4(const SamplerLevel&, const float*, const float*, std::uint32_t (*)[4],
                std::int32_t*, std::int32_t*) {
    std::abort();
}

#endif

}  // namespace vesk::gfx

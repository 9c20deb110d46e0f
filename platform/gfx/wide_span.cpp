// The four-lane (SSE2) span kernels, and the dispatch of the wide spans to them or to the
// eight-lane ones (wide_span_avx2.cpp): the one place the width is chosen.
#include "platform/gfx/wide_span.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/wide_span_avx2.h"

namespace vesk::gfx {

namespace {

std::atomic<int> wideLanes{8};

[[maybe_unused]] bool EightLaneKernels() {
    return wideLanes.load(std::memory_order_relaxed) >= 8 && Avx2Available();
}

}  // namespace

void LimitWideLanes(int lanes) {
    wideLanes.store(lanes, std::memory_order_relaxed);
}

#if defined(__SSE2__)

namespace {

// Texel coordinates of one level for four neighbouring pixels, in 1/65536 texel modulo 2^32.
// Wrapping keeps only the low bits of a coordinate, so 32-bit steps address the same texels as
// the one-pixel path's 64-bit ones.
struct Level4 {
    const std::uint32_t* texels;
    __m128i u, v;
    __m128i stepU, stepV;  // four pixels on
    __m128i maskU, maskV;
    __m128i widthShift;
};

Level4 MakeLevel4(const FixedLevel& f, bool bilinear) {
    const SamplerLevel& l = *f.level;
    const std::int64_t round = bilinear ? 128 : 0;  // to 1/256 texel, as the sampler rounds
    auto lanes = [](std::int64_t start, std::int64_t step) {
        auto s = static_cast<std::uint32_t>(start), d = static_cast<std::uint32_t>(step);
        return _mm_setr_epi32(static_cast<int>(s), static_cast<int>(s + d),
                              static_cast<int>(s + 2 * d), static_cast<int>(s + 3 * d));
    };
    Level4 l4;
    l4.texels = l.texels;
    l4.u = lanes(f.u0 + round, f.du);
    l4.v = lanes(f.v0 + round, f.dv);
    l4.stepU = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(f.du) * 4));
    l4.stepV = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(f.dv) * 4));
    l4.maskU = _mm_set1_epi32(l.width - 1);
    l4.maskV = _mm_set1_epi32(l.height - 1);
    l4.widthShift = _mm_cvtsi32_si128(l.widthShift);
    return l4;
}

VESK_INLINE void Advance(Level4& l) {
    l.u = _mm_add_epi32(l.u, l.stepU);
    l.v = _mm_add_epi32(l.v, l.stepV);
}

VESK_INLINE __m128i Gather(const std::uint32_t* texels, __m128i index) {
    alignas(16) std::uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_setr_epi32(static_cast<int>(texels[i[0]]), static_cast<int>(texels[i[1]]),
                          static_cast<int>(texels[i[2]]), static_cast<int>(texels[i[3]]));
}

// Each pixel's 32-bit weight repeated over its four 16-bit channel lanes: pixels 0 and 1 in
// `low`, 2 and 3 in `high`.
struct Spread {
    __m128i low, high;
};

VESK_INLINE Spread SpreadWeights(__m128i w) {
    __m128i words = _mm_packs_epi32(w, w);
    __m128i pairs = _mm_unpacklo_epi16(words, words);
    return {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}

// Σ texel × weight over the corners, rounded: sums stay within 16 unsigned bits because the
// weights of a pixel add up to 256.
VESK_INLINE __m128i WeightedSum(const __m128i* texels, const Spread* weights, int count) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_set1_epi16(128), high = low;
    for (int k = 0; k < count; ++k) {
        low =
            _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(texels[k], zero), weights[k].low));
        high = _mm_add_epi16(high,
                             _mm_mullo_epi16(_mm_unpackhi_epi8(texels[k], zero), weights[k].high));
    }
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

VESK_INLINE __m128i SamplePoint4(const Level4& l) {
    __m128i x = _mm_and_si128(_mm_srli_epi32(l.u, 16), l.maskU);
    __m128i y = _mm_and_si128(_mm_srli_epi32(l.v, 16), l.maskV);
    return Gather(l.texels, _mm_add_epi32(_mm_sll_epi32(y, l.widthShift), x));
}

// The bilinear blend of four pixels' corner texels (a b on the top row, c d below) with
// fractions fx, fy in 0…255 (32-bit lanes), as simd::Bilinear. The weights
// ((256 − fx)(256 − fy) + 128) / 256 and so on are computed in floats: every value is an
// integer below 2^24 and the division is by a power of two, so nothing rounds.
VESK_INLINE __m128i Bilinear4(const __m128i* corners, __m128i fxBytes, __m128i fyBytes) {
    __m128 fx = _mm_cvtepi32_ps(fxBytes), fy = _mm_cvtepi32_ps(fyBytes);
    const __m128 full = _mm_set1_ps(256.0f), half = _mm_set1_ps(128.0f),
                 scale = _mm_set1_ps(1.0f / 256.0f);
    __m128 gx = _mm_sub_ps(full, fx), gy = _mm_sub_ps(full, fy);
    auto weight = [&](__m128 a, __m128 b) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, b), half), scale));
    };
    __m128i wa = weight(gx, gy), wb = weight(fx, gy), wc = weight(gx, fy);
    __m128i wd = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), wa), wb), wc);
    Spread weights[4] = {SpreadWeights(wa), SpreadWeights(wb), SpreadWeights(wc),
                         SpreadWeights(wd)};
    return WeightedSum(corners, weights, 4);
}

VESK_INLINE __m128i SampleBilinear4(const Level4& l) {
    const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
    __m128i x = _mm_srli_epi32(l.u, 16), y = _mm_srli_epi32(l.v, 16);
    __m128i xa = _mm_and_si128(x, l.maskU), xb = _mm_and_si128(_mm_add_epi32(x, one), l.maskU);
    __m128i ya = _mm_sll_epi32(_mm_and_si128(y, l.maskV), l.widthShift);
    __m128i yb = _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(y, one), l.maskV), l.widthShift);
    __m128i corners[4] = {
        Gather(l.texels, _mm_add_epi32(ya, xa)), Gather(l.texels, _mm_add_epi32(ya, xb)),
        Gather(l.texels, _mm_add_epi32(yb, xa)), Gather(l.texels, _mm_add_epi32(yb, xb))};
    return Bilinear4(corners, _mm_and_si128(_mm_srli_epi32(l.u, 8), byte),
                     _mm_and_si128(_mm_srli_epi32(l.v, 8), byte));
}

template <bool Bilinear>
VESK_INLINE __m128i Sample4(const Level4& l) {
    if constexpr (Bilinear)
        return SampleBilinear4(l);
    return SamplePoint4(l);
}

// round(a · b / 255) per channel, as simd::Modulate.
VESK_INLINE __m128i Modulate4(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128),
                  spread = _mm_set1_epi16(257);
    __m128i low = _mm_add_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), round);
    __m128i high = _mm_add_epi16(
        _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), round);
    return _mm_packus_epi16(_mm_mulhi_epu16(low, spread), _mm_mulhi_epu16(high, spread));
}

// Every channel of each pixel times its factor (0…255 in a 32-bit lane) / 255.
VESK_INLINE __m128i Scale4(__m128i c, __m128i factor) {
    __m128i f = _mm_or_si128(factor, _mm_slli_epi32(factor, 8));
    return Modulate4(c, _mm_or_si128(f, _mm_slli_epi32(f, 16)));
}

VESK_INLINE __m128i Operate4(TextureOp op, __m128i a1, __m128i a2) {
    return pixel::OperateOn(
        op, a1, a2, [](__m128i a, __m128i b) { return Modulate4(a, b); },
        [](__m128i a, __m128i b) { return _mm_adds_epu8(a, b); });
}

VESK_INLINE __m128i Factor4(Blend blend, __m128i sourceAlpha) {
    switch (blend) {
        case Blend::Zero:
            return _mm_setzero_si128();
        case Blend::SourceAlpha:
            return sourceAlpha;
        case Blend::InverseSourceAlpha:
            return _mm_sub_epi32(_mm_set1_epi32(255), sourceAlpha);
        default:
            return _mm_set1_epi32(255);
    }
}

// All ones where `incoming` passes against `stored`, for depths and (as floats) alphas. The
// compare predicates treat NaN as the scalar operators do (only "not equal" holds).
VESK_INLINE __m128i Passes4(Compare func, __m128 incoming, __m128 stored) {
    switch (func) {
        case Compare::Never:
            return _mm_setzero_si128();
        case Compare::Less:
            return _mm_castps_si128(_mm_cmplt_ps(incoming, stored));
        case Compare::Equal:
            return _mm_castps_si128(_mm_cmpeq_ps(incoming, stored));
        case Compare::LessEqual:
            return _mm_castps_si128(_mm_cmple_ps(incoming, stored));
        case Compare::Greater:
            return _mm_castps_si128(_mm_cmpgt_ps(incoming, stored));
        case Compare::NotEqual:
            return _mm_castps_si128(_mm_cmpneq_ps(incoming, stored));
        case Compare::GreaterEqual:
            return _mm_castps_si128(_mm_cmpge_ps(incoming, stored));
        default:
            return _mm_set1_epi32(-1);
    }
}

// Stage 0 and everything after it, four pixels at a time. At stage 0 "current" is the
// diffuse colour, so an argument is the texel or the diffuse colour.
struct Combiner {
    const StageSetup& stage;
    const PixelState& ps;
    BlendKind blend;

    explicit Combiner(const PixelState& state)
        : stage(state.stages[0]), ps(state), blend(KindOf(state)) {}

    // The colours to write over `dest`, and in `pass` the pixels the alpha test lets through.
    VESK_INLINE __m128i Apply(__m128i texel, __m128i diffuse, __m128i specular, __m128i dest,
                              __m128i& pass) const {
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        auto argument = [&](TextureArg arg) {
            return arg == TextureArg::Texture ? texel : diffuse;
        };
        __m128i colour =
            Operate4(stage.colourOp, argument(stage.colourArg1), argument(stage.colourArg2));
        __m128i alpha =
            stage.alphaOp == TextureOp::Disable
                ? diffuse
                : Operate4(stage.alphaOp, argument(stage.alphaArg1), argument(stage.alphaArg2));
        colour = _mm_or_si128(_mm_andnot_si128(alphaMask, colour), _mm_and_si128(alphaMask, alpha));
        if (ps.specular)
            colour = _mm_adds_epu8(colour, _mm_andnot_si128(alphaMask, specular));
        __m128i sourceAlpha = _mm_srli_epi32(colour, 24);
        pass = ps.alphaTest ? Passes4(ps.alphaFunc, _mm_cvtepi32_ps(sourceAlpha),
                                      _mm_set1_ps(static_cast<float>(ps.alphaRef)))
                            : _mm_set1_epi32(-1);
        switch (blend) {
            case BlendKind::Replace:
                break;
            case BlendKind::Add:
                colour = _mm_adds_epu8(colour, dest);
                break;
            case BlendKind::AlphaAdd:
                colour = _mm_adds_epu8(Scale4(colour, sourceAlpha), dest);
                break;
            case BlendKind::General:
                colour = _mm_adds_epu8(Scale4(colour, Factor4(ps.sourceBlend, sourceAlpha)),
                                       Scale4(dest, Factor4(ps.destBlend, sourceAlpha)));
                break;
        }
        return _mm_or_si128(colour, alphaMask);
    }
};

// `colour` where `mask` is set, else `below`.
VESK_INLINE __m128i Select(__m128i mask, __m128i colour, __m128i below) {
    return _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, below));
}

template <bool Bilinear, bool Blended>
void Shade(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y, int x0,
           int x1, const FixedLevel& a, const FixedLevel& b, std::uint32_t levelBlend) {
    Level4 first = MakeLevel4(a, Bilinear);
    Level4 second = MakeLevel4(b, Bilinear);
    const Combiner combiner(ps);
    const __m128i diffuse = _mm_set1_epi32(static_cast<int>(t.diffuse));
    const __m128i specular = _mm_set1_epi32(static_cast<int>(t.specular));
    // A pixel the alpha test rejects keeps what is below.
    auto shade = [&](__m128i texel, __m128i dest) {
        __m128i pass;
        __m128i colour = combiner.Apply(texel, diffuse, specular, dest, pass);
        return Select(pass, colour, dest);
    };
    const auto f = static_cast<short>(levelBlend);
    const Spread lerp[2] = {SpreadWeights(_mm_set1_epi32(256 - f)),
                            SpreadWeights(_mm_set1_epi32(f))};
    std::uint32_t* out = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
    for (int left = x1 - x0 + 1; left > 0; left -= 4, out += 4) {
        __m128i texel = Sample4<Bilinear>(first);
        Advance(first);
        if constexpr (Blended) {
            // The two levels blended by levelBlend / 256 per channel, rounded, as detail::Lerp8.
            __m128i levels[2] = {texel, Sample4<Bilinear>(second)};
            texel = WeightedSum(levels, lerp, 2);
            Advance(second);
        }
        if (left >= 4) {
            __m128i* p = reinterpret_cast<__m128i*>(out);
            _mm_storeu_si128(p, shade(texel, _mm_loadu_si128(p)));
            continue;
        }
        // The span's last pixels: the lanes beyond it are shaded and thrown away.
        alignas(16) std::uint32_t tail[4] = {};
        std::memcpy(tail, out, static_cast<std::size_t>(left) * 4);
        __m128i* p = reinterpret_cast<__m128i*>(tail);
        _mm_store_si128(p, shade(texel, _mm_load_si128(p)));
        std::memcpy(out, tail, static_cast<std::size_t>(left) * 4);
    }
}

// Two levels' bilinear taps for four pixels, and the second level's blend in 1/256.
struct Taps4 {
    alignas(16) std::uint32_t corners[2][4][4];  // level, corner, pixel
    alignas(16) std::int32_t fx[2][4];
    alignas(16) std::int32_t fy[2][4];
    alignas(16) std::int32_t blend[4];
};

// The taps of one level with wrapping, as SampleBilinear takes them.
VESK_INLINE void LevelTaps(const SamplerLevel& l, float u, float v, Taps4& taps, int level, int k) {
    const BilinearTaps one = TapsAt(l, u, v, true, true);
    taps.fx[level][k] = static_cast<std::int32_t>(one.fx);
    taps.fy[level][k] = static_cast<std::int32_t>(one.fy);
    taps.corners[level][0][k] = one.a;
    taps.corners[level][1][k] = one.b;
    taps.corners[level][2][k] = one.c;
    taps.corners[level][3][k] = one.d;
}

// Pixel k's taps of level `from` as those of level `to`; with a blend of 0 the second level
// only has to hold something.
VESK_INLINE void CopyLane(Taps4& taps, int from, int to, int k) {
    for (int c = 0; c < 4; ++c)
        taps.corners[to][c][k] = taps.corners[from][c][k];
    taps.fx[to][k] = taps.fx[from][k];
    taps.fy[to][k] = taps.fy[from][k];
}

// The taps of the levels ChooseLevels picks at `lod` (both filters are linear here). True
// when a second level is blended in.
VESK_INLINE bool PixelTaps(const Sampler& s, float u, float v, float lod, Taps4& taps, int k) {
    const LevelChoice c = ChooseLevels(s, lod);
    LevelTaps(s.levels[c.first], u, v, taps, 0, k);
    taps.blend[k] = static_cast<std::int32_t>(c.blend);
    if (c.blend == 0) {
        CopyLane(taps, 0, 1, k);
        return false;
    }
    LevelTaps(s.levels[c.second], u, v, taps, 1, k);
    return true;
}

VESK_INLINE __m128i FilterLevel(const Taps4& taps, int level) {
    auto load = [](const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); };
    const __m128i corners[4] = {load(taps.corners[level][0]), load(taps.corners[level][1]),
                                load(taps.corners[level][2]), load(taps.corners[level][3])};
    return Bilinear4(corners, load(taps.fx[level]), load(taps.fy[level]));
}

void ShadePixels4(const PixelState& ps, const Attributes4& a, int count, std::uint32_t* colour,
                  float* depth) {
    // Whole lanes are loaded and stored directly; a span's last few pixels go through copies
    // (written as whole vectors, so no load waits on a part-written store).
    assert(count >= 1 && count <= 4);
    const bool whole = count == 4;
    __m128i liveLanes = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
    if (ps.depthTest) {
        alignas(16) float stored[4] = {};
        if (whole)
            _mm_store_ps(stored, _mm_loadu_ps(depth));
        else
            std::memcpy(stored, depth, static_cast<std::size_t>(count) * 4);
        __m128i passes = Passes4(ps.depthFunc, _mm_load_ps(a.z), _mm_load_ps(stored));
        liveLanes = _mm_and_si128(liveLanes, passes);
    }
    if (_mm_movemask_epi8(liveLanes) == 0)
        return;
    alignas(16) std::int32_t live[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(live), liveLanes);
    Taps4 taps;
    bool blended = false;
    for (int k = 0; k < 4; ++k) {
        if (live[k]) {
            blended = PixelTaps(ps.stages[0].sampler, a.u[k], a.v[k], a.lod[k], taps, k) || blended;
            continue;
        }
        // The others may lie far outside the triangle: they filter zeros, thrown away.
        for (int level = 0; level < 2; ++level) {
            for (auto& corner : taps.corners[level])
                corner[k] = 0;
            taps.fx[level][k] = taps.fy[level][k] = 0;
        }
        taps.blend[k] = 0;
    }
    __m128i texel = FilterLevel(taps, 0);
    if (blended) {
        // Each pixel's two levels blended as detail::Lerp8.
        const __m128i f = _mm_load_si128(reinterpret_cast<const __m128i*>(taps.blend));
        const Spread lerp[2] = {SpreadWeights(_mm_sub_epi32(_mm_set1_epi32(256), f)),
                                SpreadWeights(f)};
        const __m128i levels[2] = {texel, FilterLevel(taps, 1)};
        texel = WeightedSum(levels, lerp, 2);
    }
    alignas(16) std::uint32_t below[4] = {};
    if (!whole)
        std::memcpy(below, colour, static_cast<std::size_t>(count) * 4);
    const __m128i dest = whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour))
                               : _mm_load_si128(reinterpret_cast<const __m128i*>(below));
    __m128i pass;
    __m128i shaded = Combiner(ps).Apply(
        texel, _mm_load_si128(reinterpret_cast<const __m128i*>(a.diffuse)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(a.specular)), dest, pass);
    __m128i write = _mm_and_si128(pass, liveLanes);
    if (whole) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colour), Select(write, shaded, dest));
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(below), Select(write, shaded, dest));
        std::memcpy(colour, below, static_cast<std::size_t>(count) * 4);
    }
    if (ps.depthWrite) {
        int written = _mm_movemask_ps(_mm_castsi128_ps(write));
        for (int k = 0; k < count; ++k) {
            if (written & (1 << k))
                depth[k] = a.z[k];
        }
    }
}

}  // namespace

bool WidePixelsFit(const PixelState& ps) {
    const Sampler& s = ps.stages[0].sampler;
    return ps.stageCount == 1 && ps.stages[0].textured && !ps.quantise565 && s.wrapU && s.wrapV &&
           s.minFilter == TextureFilter::Linear && s.magFilter == TextureFilter::Linear;
}

void FillDepthTested(const PixelState& ps, std::uint32_t colour, float z0, float dz,
                     std::uint32_t* row, float* depth, int count) {
    assert(count >= 1);
    const __m128i fill = _mm_set1_epi32(static_cast<int>(colour));
    const __m128 start = _mm_set1_ps(z0), step = _mm_set1_ps(dz);
    __m128 i = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    int n = 0;
    for (; n + 4 <= count; n += 4, i = _mm_add_ps(i, _mm_set1_ps(4.0f))) {
        __m128 z = _mm_add_ps(start, _mm_mul_ps(step, i));
        __m128 stored = _mm_loadu_ps(depth + n);
        __m128i pass = Passes4(ps.depthFunc, z, stored);
        auto* colours = reinterpret_cast<__m128i*>(row + n);
        _mm_storeu_si128(colours, Select(pass, fill, _mm_loadu_si128(colours)));
        if (ps.depthWrite) {
            __m128 mask = _mm_castsi128_ps(pass);
            _mm_storeu_ps(depth + n, _mm_or_ps(_mm_and_ps(mask, z), _mm_andnot_ps(mask, stored)));
        }
    }
    // The last few one at a time, to the same depths.
    for (; n < count; ++n) {
        float z = z0 + dz * static_cast<float>(n);
        if (!pixel::Passes(ps.depthFunc, z, depth[n]))
            continue;
        row[n] = colour;
        if (ps.depthWrite)
            depth[n] = z;
    }
}

bool WideSpanFits(const PixelState& ps, const RasterTriangle& t) {
    const Sampler& s = ps.stages[0].sampler;
    return ps.stageCount == 1 && ps.stages[0].textured && !t.perspective && !t.colourVaries &&
           !ps.depthTest && !ps.quantise565 && s.wrapU && s.wrapV && s.levels[0].width <= 65536 &&
           s.levels[0].height <= 65536;
}

void ShadeInterpolatedSpan(const PixelState& ps, const RasterTriangle& t, const float* start,
                           const AttributeNeeds& needs, bool perspective, std::uint32_t* colour,
                           float* depth, int count) {
    if (EightLaneKernels())
        return ShadeInterpolatedSpan8(ps, t, start, needs, perspective, colour, depth, count);
    Attributes4 a;
    // What is not interpolated is the triangle's.
    for (int k = 0; k < 4; ++k) {
        a.diffuse[k] = t.diffuse;
        a.specular[k] = t.specular;
        a.lod[k] = t.lod;
    }
    for (int n = 0; n < count; n += 4) {
        if (perspective)
            Interpolate4<true, true>(ps, t, start, needs, n, a);
        else
            Interpolate4<true, false>(ps, t, start, needs, n, a);
        ShadePixels4(ps, a, count - n < 4 ? count - n : 4, colour + n, depth ? depth + n : nullptr);
    }
}

void ShadeWideSpan(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y,
                   int x0, int x1, const FixedLevel& a, const FixedLevel& b,
                   std::uint32_t levelBlend, bool bilinear) {
    if (EightLaneKernels())
        return ShadeWideSpan8(ps, t, target, y, x0, x1, a, b, levelBlend, bilinear);
    WithFilter(bilinear, levelBlend != 0, [&](auto bilinearFilter, auto blended) {
        Shade<bilinearFilter, blended>(ps, t, target, y, x0, x1, a, b, levelBlend);
    });
}

#else

// Without SSE2 the checks send every span to the one-pixel path, so the kernels are never
// called; one that is called all the same stops the program rather than drop pixels silently.

bool WideSpanFits(const PixelState&, const RasterTriangle&) {
    return false;
}

bool WidePixelsFit(const PixelState&) {
    return false;
}

void ShadeInterpolatedSpan(const PixelState&, const RasterTriangle&, const float*,
                           const AttributeNeeds&, bool, std::uint32_t*, float*, int) {
    std::abort();
}

void FillDepthTested(const PixelState&, std::uint32_t, float, float, std::uint32_t*, float*, int) {
    std::abort();
}

void ShadeWideSpan(const PixelState&, const RasterTriangle&, const RenderTarget&, int, int, int,
                   const FixedLevel&, const FixedLevel&, std::uint32_t, bool) {
    std::abort();
}

#endif

}  // namespace vesk::gfx

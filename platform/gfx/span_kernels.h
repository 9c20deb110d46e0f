// The wide span kernels, written once for any lane width: every step is the one-pixel path's
// arithmetic in lanes, so the pixels are exactly its pixels. `L` is the lane type of the unit that
// includes this header (four SSE2 lanes in lanes_sse2.cpp, eight AVX2 lanes in lanes_avx2.cpp); it
// gives the steps vector arithmetic does not say (gathers, byte channels, packing).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/bit_cast.h"
#include "platform/gfx/argb_arithmetic.h"
#include "platform/gfx/fixed_level.h"
#include "platform/gfx/kernel_set.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/sampler.h"
#include "platform/gfx/span_attributes.h"

namespace vesk::gfx::kernels {

// Every lane set to s, a broadcast (for floats by their bits: a sum would turn −0 into 0).
template <class V, class S>
VESK_INLINE V Splat(S s) {
    if constexpr (std::is_floating_point_v<S>) {
        using Ints = decltype(V{} < V{});  // the integer lanes of the same shape
        return BitCast<V>(Splat<Ints>(BitCast<std::int32_t>(s)));
    } else {
        return V{} + static_cast<std::remove_cvref_t<decltype(V{}[0])>>(s);
    }
}

// 0, 1, 2, … across the lanes.
template <class V>
VESK_INLINE V Iota() {
    V v{};
    for (int k = 0; k < static_cast<int>(sizeof v / sizeof v[0]); ++k)
        v[k] = static_cast<decltype(+v[0])>(k);
    return v;
}

// The kernels for the lane type L, which gives Count and the vector types Floats, Ints (masks are
// all ones where true), Words (colours, texel indices) and Shorts (16-bit channel lanes).
template <class L>
struct SpanKernels {
    using Floats = typename L::Floats;
    using Ints = typename L::Ints;
    using Words = typename L::Words;
    using Spread = typename L::Spread;
    static constexpr int Count = L::Count;

    static VESK_INLINE bool Any(Ints mask) { return L::Bits(mask) != 0; }

    // The first `count` pixels of a group, the lanes past them zero: a whole group in one step,
    // a span's last few as the lane type reads part of a group, touching nothing past them.
    template <class V>
    static VESK_INLINE V LoadFirst(const void* p, int count) {
        V v;
        if (count != Count)
            return BitCast<V>(L::LoadPart(p, count));
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    template <class V>
    static VESK_INLINE void StoreFirst(void* p, V v, int count) {
        if (count != Count)
            return L::StorePart(p, BitCast<Words>(v), count);
        std::memcpy(p, &v, sizeof v);
    }

    // ---- Bilinear filtering ------------------------------------------------------------------

    // Texels blended by fractions x, y (0…255, spread over the channel lanes) from their corners
    // a b (top row) and c d, with argb::BilinearWeights.
    static VESK_INLINE Words Bilinear(const Words* corners, Spread x, Spread y) {
        typename L::Shorts low[4], high[4];
        argb::BilinearWeights(x.low, y.low, low);
        argb::BilinearWeights(x.high, y.high, high);
        const Spread weights[4] = {
            {low[0], high[0]}, {low[1], high[1]}, {low[2], high[2]}, {low[3], high[3]}};
        return L::WeightedSum(corners, weights, 4);
    }

    // A level's texels and the masks that wrap coordinates to it.
    struct WrappedLevel {
        const std::uint32_t* texels;
        Words maskU, maskV;
        int widthShift;

        explicit WrappedLevel(const SamplerLevel& l)
            : texels(l.texels),
              maskU(Splat<Words>(static_cast<std::uint32_t>(l.width - 1))),
              maskV(Splat<Words>(static_cast<std::uint32_t>(l.height - 1))),
              widthShift(l.widthShift) {}

        // The texels at columns x and rows y, wrapped.
        VESK_INLINE Words At(Words x, Words y) const {
            return L::Gather(texels, ((y & maskV) << widthShift) + (x & maskU));
        }

        // Bilinear samples at columns x, x + 1 and rows y, y + 1, both wrapping. Where no pixel's
        // next column wraps to 0, each pair of corners is neighbours in memory.
        VESK_INLINE Words Bilinear(Words x, Words y, Words fx, Words fy) const {
            const Words xa = x & maskU;
            const Words top = ((y & maskV) << widthShift) + xa;
            const Words bottom = (((y + 1) & maskV) << widthShift) + xa;
            Words corners[4];
            if (!Any(xa == maskU)) {
                L::GatherPairs(texels, top, corners[0], corners[1]);
                L::GatherPairs(texels, bottom, corners[2], corners[3]);
            } else {
                const Words next = ((xa + 1) & maskU) - xa;
                corners[0] = L::Gather(texels, top);
                corners[1] = L::Gather(texels, top + next);
                corners[2] = L::Gather(texels, bottom);
                corners[3] = L::Gather(texels, bottom + next);
            }
            return SpanKernels::Bilinear(corners, L::SpreadFractions(fx), L::SpreadFractions(fy));
        }
    };

    // Two samples blended per pixel by f / 256 (f in 0…256), as detail::Lerp8.
    static VESK_INLINE Words Lerp(Words a, Words b, Words f) {
        const Words levels[2] = {a, b};
        const Spread weights[2] = {L::SpreadWeights(256 - f), L::SpreadWeights(f)};
        return L::WeightedSum(levels, weights, 2);
    }

    // ---- The affine span: one level stepped in fixed point -------------------------------------

    // Texel coordinates of one level for a group of pixels, in 1/65536 texel modulo 2^32:
    // wrapping keeps only the low bits, so 32-bit steps address the texels FixedLevel's 64-bit
    // ones do.
    struct SteppedLevel {
        WrappedLevel level;
        Words u, v, stepU, stepV;
        // When v does not change along the span (a screen-aligned quad) and u moves less than a
        // texel a pixel, a group reads a window of as many neighbouring texels of two fixed rows
        // as it has pixels: the window is loaded whole and shuffled into place instead of
        // gathered texel by texel.
        bool rowWindow;
        const std::uint32_t* rowA;  // the rows of v (nearest) or of its two bilinear taps
        const std::uint32_t* rowB;
        int rowFy;                 // with a row window: every pixel's vertical fraction, 0…255
        std::uint32_t u0, stepU0;  // lane 0's u, and its step a group on
        int width;

        SteppedLevel(const FixedLevel& f, bool bilinear) : level(*f.level) {
            const SamplerLevel& l = *f.level;
            const std::int64_t round = bilinear ? 128 : 0;  // to 1/256 texel, as the sampler
            const auto du = static_cast<std::uint32_t>(f.du), dv = static_cast<std::uint32_t>(f.dv);
            u0 = static_cast<std::uint32_t>(f.u0 + round);
            const auto v0 = static_cast<std::uint32_t>(f.v0 + round);
            u = Splat<Words>(u0) + Iota<Words>() * du;
            v = Splat<Words>(v0) + Iota<Words>() * dv;
            stepU0 = du * Count;
            stepU = Splat<Words>(stepU0);
            stepV = Splat<Words>(dv * Count);
            // The last lane's right tap then stays within the window.
            rowWindow = f.dv == 0 && f.du >= 0 && (Count - 1) * f.du <= (Count - 2) * 65536 &&
                        l.width >= Count;
            rowA = l.texels + (((v0 >> 16) & (l.height - 1)) << l.widthShift);
            rowB = l.texels + ((((v0 >> 16) + 1) & (l.height - 1)) << l.widthShift);
            rowFy = static_cast<int>((v0 >> 8) & 255);
            width = l.width;
        }

        VESK_INLINE void Advance() {
            u += stepU;
            v += stepV;
            u0 += stepU0;
        }

        // The window's first column for the current group, or −1 when it cannot use one (no
        // window, or the window would wrap past the right edge).
        VESK_INLINE int WindowStart() const {
            if (!rowWindow)
                return -1;
            const int x = static_cast<int>(u0 >> 16) & (width - 1);
            return x + Count <= width ? x : -1;
        }

        template <bool Filtered>
        VESK_INLINE Words Sample() const {
            const int start = WindowStart();
            if constexpr (!Filtered) {
                if (start >= 0)
                    return L::FromWindow(rowA, start, (u >> 16) - (u0 >> 16));
                return level.At(u >> 16, v >> 16);
            }
            const Words fx = (u >> 8) & 255;
            if (start < 0)
                return level.Bilinear(u >> 16, v >> 16, fx, (v >> 8) & 255);
            const Words a = (u >> 16) - (u0 >> 16), b = a + 1;
            const Words corners[4] = {L::FromWindow(rowA, start, a), L::FromWindow(rowA, start, b),
                                      L::FromWindow(rowB, start, a), L::FromWindow(rowB, start, b)};
            const Spread x = L::SpreadFractions(fx);
            if (rowFy != 0) {
                const auto y = Splat<typename L::Shorts>(rowFy);
                return Bilinear(corners, x, {y, y});
            }
            // No vertical fraction: the weights are 256 − fx and fx on the top row alone.
            const Spread weights[2] = {{256 - x.low, 256 - x.high}, x};
            return L::WeightedSum(corners, weights, 2);
        }
    };

    // ---- Stage 0 and everything after it -------------------------------------------------------

    // The texture stage, specular, alpha test and blend for a group of pixels. At stage 0
    // "current" is the diffuse colour, so an argument is the texel or the diffuse colour.
    struct Combiner {
        // Copies, not references: the pixel stores may alias any memory, and a copy the kernel
        // owns need not be read again after each.
        const StageOps stage;
        const PixelOps ps;
        BlendKind blend;
        Words diffuse, specular;  // the triangle's, for spans of one colour
        Words alphaMask = Splat<Words>(0xFF000000u);
        Words specularMask;  // the channels specular adds to: none without specular
        // The show's common stage, a texture modulated by the diffuse colour, is worked out
        // without branching on the stage: its alpha byte is the product's, or where these masks
        // say the texel's or the diffuse colour's.
        bool modulates;
        Words alphaFromTexel, alphaFromDiffuse;
        // The alpha test without branching on its comparison: on alphas 0…255 every comparison
        // with the reference passes on one range of them (perhaps empty or all), or ("not
        // equal") outside one.
        Ints lowestAlpha, highestAlpha, passesInside;

        Combiner(const PixelState& state, std::uint32_t diffuseColour, std::uint32_t specularColour)
            : stage(state.stages[0]),
              ps(state),
              blend(KindOf(state)),
              diffuse(Splat<Words>(diffuseColour)),
              specular(Splat<Words>(specularColour)),
              specularMask(Splat<Words>(state.specular ? 0x00FFFFFFu : 0u)) {
            // Which alphas pass follows from the sides of the reference that pass; for "not
            // equal" the range is of those that fail.
            const auto ref = static_cast<int>(state.alphaRef);
            auto passes = [&](int alpha) {
                return !state.alphaTest || pixel::Passes(state.alphaFunc, alpha, ref);
            };
            const bool below = passes(ref - 1), at = passes(ref), above = passes(ref + 1);
            const bool flip = below && !at && above;
            lowestAlpha = Splat<Ints>(below != flip ? 0 : at != flip ? ref : ref + 1);
            highestAlpha = Splat<Ints>(above != flip ? 255 : at != flip ? ref : ref - 1);
            passesInside = Splat<Ints>(flip ? 0 : -1);
            // At stage 0 "current" is the diffuse colour: an argument is the texel or not.
            auto texel = [](TextureArg arg) { return arg == TextureArg::Texture; };
            const TextureOp op = stage.alphaOp;
            const bool select = op == TextureOp::SelectArg1 || op == TextureOp::SelectArg2;
            const bool product =
                op == TextureOp::Modulate && texel(stage.alphaArg1) != texel(stage.alphaArg2);
            const bool selectsTexel =
                select && texel(op == TextureOp::SelectArg1 ? stage.alphaArg1 : stage.alphaArg2);
            modulates = stage.colourOp == TextureOp::Modulate &&
                        texel(stage.colourArg1) != texel(stage.colourArg2) &&
                        (select || product || op == TextureOp::Disable);
            alphaFromTexel = selectsTexel ? alphaMask : Words{};
            alphaFromDiffuse = product || selectsTexel ? Words{} : alphaMask;
        }

        // The colours to write over `dest`, and in `pass` the pixels the alpha test lets through.
        VESK_INLINE Words Apply(Words texel, Words diffuseIn, Words specularIn, Words dest,
                                Ints& pass) const {
            auto add = [](Words a, Words b) { return L::AddSaturate(a, b); };
            auto modulate = [](Words a, Words b) { return L::Modulate(a, b); };
            Words colour;
            if (modulates) {
                colour = L::Select(alphaFromDiffuse, diffuseIn, modulate(texel, diffuseIn));
                colour = L::Select(alphaFromTexel, texel, colour);
            } else {
                colour = pixel::StageColour(stage, texel, diffuseIn, diffuseIn, modulate, add);
            }
            colour = L::AddSaturate(colour, specularIn & specularMask);
            const Ints alpha = BitCast<Ints>(colour >> 24);
            pass = ((lowestAlpha > alpha) | (alpha > highestAlpha)) ^ passesInside;
            // Stored as pixel::StoredColour does in a 32-bit target, the only one the kernels take.
            return pixel::BlendOver(ps, blend, colour, dest, modulate, add) | alphaMask;
        }

        // The triangle's own colours over `dest`; pixels the alpha test rejects keep `dest`.
        VESK_INLINE Words Shade(Words texel, Words dest) const {
            Ints pass;
            const Words colour = Apply(texel, diffuse, specular, dest, pass);
            return ps.alphaTest ? L::Select(pass, colour, dest) : colour;
        }
    };

    // An affine span whose one texture is stepped in fixed point, a group at a time.
    template <bool Filtered, bool Blended>
    static void ShadeAffineGroups(const PixelState& ps, const RasterTriangle& t,
                                  const RenderTarget& target, int y, int x0, int x1,
                                  const FixedLevel& a, const FixedLevel& b,
                                  std::uint32_t levelBlend) {
        SteppedLevel first(a, Filtered);
        SteppedLevel second = Blended ? SteppedLevel(b, Filtered) : first;
        const Combiner combiner(ps, t.diffuse, t.specular);
        const Words blend = Splat<Words>(levelBlend);
        std::uint32_t* out = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch + x0;
        for (int left = x1 - x0 + 1; left > 0; left -= Count, out += Count) {
            Words texel = first.template Sample<Filtered>();
            first.Advance();
            if constexpr (Blended) {
                texel = Lerp(texel, second.template Sample<Filtered>(), blend);
                second.Advance();
            }
            // A whole group in one step; the span's last pixels through a copy, the lanes beyond
            // them shaded and thrown away.
            if (left >= Count)
                StoreFirst(out, combiner.Shade(texel, LoadFirst<Words>(out, Count)), Count);
            else
                StoreFirst(out, combiner.Shade(texel, LoadFirst<Words>(out, left)), left);
        }
    }

    static void ShadeAffine(const PixelState& ps, const RasterTriangle& t,
                            const RenderTarget& target, int y, int x0, int x1, const FixedLevel& a,
                            const FixedLevel& b, std::uint32_t levelBlend, bool bilinear) {
        WithFilter(bilinear, levelBlend != 0, [&](auto filtered, auto blended) {
            ShadeAffineGroups<filtered, blended>(ps, t, target, y, x0, x1, a, b, levelBlend);
        });
    }

    // ---- The interpolated span -----------------------------------------------------------------

    // A span's attributes at its first pixel and their steps along it and down a row, in lanes:
    // made once per span (they are not reloaded after every store, nor broadcast per group).
    struct Planes {
        Floats start[AttrCount], step[AttrCount];
        Floats dy[AttrCount];  // of u, v and 1/w alone: what the footprint needs besides
        Floats lodWidth, lodHeight;

        Planes(const PixelState& ps, const RasterTriangle& t, const float* first)
            : lodWidth(Splat<Floats>(ps.lodWidth)), lodHeight(Splat<Floats>(ps.lodHeight)) {
            for (int k = 0; k < AttrCount; ++k) {
                start[k] = Splat<Floats>(first[k]);
                step[k] = Splat<Floats>(t.dx[k]);
            }
            for (int k : {AttrU, AttrV, AttrRhw})
                dy[k] = Splat<Floats>(t.dy[k]);
        }

        // start + step · i for the pixels i.
        VESK_INLINE Floats Along(int k, Floats i) const { return start[k] + step[k] * i; }

        // A colour channel rounded and clamped to 0…255 as ToByte (packing saturates as the
        // clamp does).
        VESK_INLINE Ints Byte(int k, Floats i) const {
            return __builtin_convertvector(Along(k, i) + 0.5f, Ints);
        }
    };

    // The level of detail as LodOf gives it, from the squared footprint r: FastLog2 in lanes.
    static VESK_INLINE Floats Lod(Floats r) {
        const Words bits = BitCast<Words>(r);
        const Floats exponent = __builtin_convertvector(BitCast<Ints>(bits >> 23) - 127, Floats);
        const Floats m = BitCast<Floats>((bits & 0x7FFFFF) | 0x3F800000);  // 1 ≤ m < 2
        const Floats log2 = exponent + (Log2FitA * m + Log2FitB) * m - Log2FitOffset;
        return r > 0.0f ? 0.5f * log2 : Splat<Floats>(-64.0f);
    }

    // A group's interpolated values.
    struct Values {
        Floats z{}, u{}, v{}, lod{};
        Words diffuse{}, specular{};
        // Every pixel's level of detail is at most 0: all read level 0, and `lod` is not computed.
        bool magnified = false;
    };

    // The values of pixels n… of the span of `planes`; what is not interpolated keeps what `out`
    // holds. `magnified`: the whole span is known to be.
    static VESK_INLINE void Interpolate(const Planes& planes, const AttributeNeeds& needs,
                                        bool magnified, int n, Values& out) {
        const Floats i = Splat<Floats>(static_cast<float>(n)) + Iota<Floats>();
        if (needs.depth)
            out.z = planes.Along(AttrZ, i);
        if (needs.colours) {
            out.diffuse = L::Pack(planes.Byte(AttrB, i), planes.Byte(AttrG, i),
                                  planes.Byte(AttrR, i), planes.Byte(AttrA, i));
            if (needs.specular) {
                out.specular = L::Pack(planes.Byte(AttrSB, i), planes.Byte(AttrSG, i),
                                       planes.Byte(AttrSR, i), Ints{});
            }
        }
        if (!needs.texture)
            return;
        const Floats w =
            needs.perspective ? 1.0f / planes.Along(AttrRhw, i) : Splat<Floats>(needs.rhw);
        out.u = planes.Along(AttrU, i) * w;
        out.v = planes.Along(AttrV, i) * w;
        out.magnified = magnified;
        if (magnified || !needs.pixelLod)
            return;
        // FastLog2 is below −0.004 for every r < 1 and above 0.004 from 1 on, so the level of
        // detail is at most 0 exactly where r < 1 (or r is not a number, which LodOf takes as −64).
        const Floats r =
            Footprint(planes.step, planes.dy, w, out.u, out.v, planes.lodWidth, planes.lodHeight);
        out.magnified = !Any(r >= 1.0f);
        if (!out.magnified)
            out.lod = Lod(r);
    }

    // A level as the interpolated span reads it, in lanes.
    struct LevelLanes {
        WrappedLevel level;
        double scaleU, scaleV;  // the level's size · 256

        explicit LevelLanes(const SamplerLevel& l)
            : level(l), scaleU(l.fwidth * 256.0), scaleV(l.fheight * 256.0) {}

        // Each pixel's bilinear sample as SampleBilinear takes it, both axes wrapping.
        VESK_INLINE Words Sample(const Values& a) const {
            const Words tu = L::Fixed(a.u, scaleU), tv = L::Fixed(a.v, scaleV);
            return level.Bilinear(tu >> 8, tv >> 8, tu & 255, tv & 255);
        }
    };

    // A group's texels at `level` of the sampler (level 0 made beforehand).
    static VESK_INLINE Words SampleLevel(const Sampler& s, const LevelLanes& level0, int level,
                                         const Values& a) {
        if (level == 0)
            return level0.Sample(a);
        return LevelLanes(s.levels[level]).Sample(a);
    }

    // A group's texels of the levels `levels` (one a pixel, −1 where none): `level` when not
    // mixed, else each level sampled for the whole group and kept by the pixels that read it.
    static VESK_INLINE Words SampleLevels(const Sampler& s, const LevelLanes& level0,
                                          const Values& a, Ints levels, int level, bool mixed) {
        if (!mixed)
            return SampleLevel(s, level0, level, a);
        Words texels{};
        for (int k = 0, done = 0; k < Count; ++k) {
            if (levels[k] < 0 || (done >> k) & 1)
                continue;
            const Ints here = levels == levels[k];
            texels = L::Select(here, SampleLevel(s, level0, levels[k], a), texels);
            done |= L::Bits(here);
        }
        return texels;
    }

    // A group's texels of the levels ChooseLevels picks for each live pixel. Most groups read one
    // level, and one more to blend, each sampled for the whole group at once; a group across a
    // level boundary samples each level it reads for the whole group, and every pixel keeps its
    // own.
    static VESK_INLINE Words SampleChosenLevels(const Sampler& s, const LevelLanes& level0,
                                                const Values& a, Ints live) {
        Ints first = Splat<Ints>(-1), second = first;  // −1: reads none
        Words blend{};
        int firstLevel = -1, secondLevel = -1;
        bool mixed = false;
        for (int k = 0; k < Count; ++k) {
            if (live[k] == 0)
                continue;
            const LevelChoice c = ChooseLevels(s, a.lod[k]);
            mixed = mixed || (firstLevel >= 0 && c.first != firstLevel);
            first[k] = firstLevel = c.first;
            if (c.blend == 0)
                continue;
            mixed = mixed || (secondLevel >= 0 && c.second != secondLevel);
            second[k] = secondLevel = c.second;
            blend[k] = c.blend;
        }
        const Words texel = SampleLevels(s, level0, a, first, firstLevel, mixed);
        if (secondLevel < 0)  // a blend of 0 keeps the first
            return texel;
        return Lerp(texel, SampleLevels(s, level0, a, second, secondLevel, mixed), blend);
    }

    // The pipeline from the depth test on for `count` (1…Count) pixels; colour and depth point
    // at the first (depth null without a depth test).
    static VESK_INLINE void ShadeGroup(const PixelState& ps, const Combiner& combiner,
                                       const LevelLanes& level0, const Values& a, int count,
                                       std::uint32_t* colour, float* depth) {
        assert(count >= 1 && count <= Count);
        Ints live = Splat<Ints>(count) > Iota<Ints>();
        Floats stored{};
        if (ps.depthTest) {
            stored = LoadFirst<Floats>(depth, count);
            live &= pixel::Passes(ps.depthFunc, a.z, stored);
        }
        if (!Any(live))
            return;
        // A magnified group reads level 0 alone.
        const Words texel = a.magnified ? level0.Sample(a)
                                        : SampleChosenLevels(ps.stages[0].sampler, level0, a, live);
        const Words dest = LoadFirst<Words>(colour, count);
        Ints pass;
        const Words shaded = combiner.Apply(texel, a.diffuse, a.specular, dest, pass);
        const Ints write = pass & live;
        StoreFirst(colour, L::Select(write, shaded, dest), count);
        if (ps.depthWrite)
            StoreFirst(depth, L::Select(write, a.z, stored), count);
    }

    static void ShadeInterpolated(const PixelState& ps, const RasterTriangle& t, const float* start,
                                  const AttributeNeeds& needs, std::uint32_t* colour, float* depth,
                                  int count) {
        const Combiner combiner(ps, t.diffuse, t.specular);
        // What is not interpolated is the triangle's.
        Values a{.lod = Splat<Floats>(t.lod),
                 .diffuse = combiner.diffuse,
                 .specular = combiner.specular};
        const Planes planes(ps, t, start);
        const LevelLanes level0(ps.stages[0].sampler.levels[0]);
        // The whole span magnified: no pixel's footprint needs working out.
        const bool magnified =
            needs.perspective && needs.pixelLod && SpanMagnified(ps, t, start, count);
        for (int n = 0; n < count; n += Count) {
            Interpolate(planes, needs, magnified, n, a);
            ShadeGroup(ps, combiner, level0, a, count - n < Count ? count - n : Count, colour + n,
                       depth ? depth + n : nullptr);
        }
    }

    // One colour where the depth z0 + dz · i passes, written with its depth when the state
    // says so.
    static void FillDepthTested(const PixelState& ps, std::uint32_t colour, float z0, float dz,
                                std::uint32_t* row, float* depth, int count) {
        assert(count >= 1);
        const Words fill = Splat<Words>(colour);
        const Floats start = Splat<Floats>(z0), step = Splat<Floats>(dz);
        Floats i = Iota<Floats>();
        for (int n = 0; n < count; n += Count, i += static_cast<float>(Count)) {
            const int k = count - n < Count ? count - n : Count;
            const Floats z = start + step * i, stored = LoadFirst<Floats>(depth + n, k);
            const Ints pass = pixel::Passes(ps.depthFunc, z, stored);
            StoreFirst(row + n, L::Select(pass, fill, LoadFirst<Words>(row + n, k)), k);
            if (ps.depthWrite)
                StoreFirst(depth + n, L::Select(pass, z, stored), k);
        }
    }

    static constexpr KernelSet Set{ShadeAffine, ShadeInterpolated, FillDepthTested};
};

}  // namespace vesk::gfx::kernels

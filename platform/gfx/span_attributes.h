// The interpolated values of a span's pixels, from one start rule: one pixel at a time (the
// reference), and four neighbouring pixels in SSE2 lanes with the same float operations in the
// same order, so every value is bit for bit the one-pixel one: depth, diffuse and specular
// bytes, texture coordinates and the level of detail.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/simd.h"

namespace vesk::gfx {

struct Attributes4 {
    alignas(16) float z[4];
    alignas(16) std::uint32_t diffuse[4];
    alignas(16) std::uint32_t specular[4];
    alignas(16) float u[4];
    alignas(16) float v[4];
    alignas(16) float lod[4];
};

// An attribute's plane at pixel (x, y): value + dx·(x − ox) + dy·(y − oy), in that order. Every
// span path starts from it, so they all start from the same bits.
inline float PlaneAt(const RasterTriangle& t, int k, int x, int y) {
    const float fx = static_cast<float>(x) - t.originX;
    const float fy = static_cast<float>(y) - t.originY;
    return t.value[k] + t.dx[k] * fx + t.dy[k] * fy;
}

// A span's first pixel: every attribute there, and the rows of the buffers it writes.
struct SpanStart {
    float start[AttrCount];
    std::uint32_t* colour;  // row y
    float* depth;           // row y; null without a depth buffer
};

inline SpanStart StartSpan(const RasterTriangle& t, const RenderTarget& target, int x0, int y) {
    SpanStart s;
    for (int k = 0; k < AttrCount; ++k)
        s.start[k] = PlaneAt(t, k, x0, y);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * target.pitch;
    s.colour = target.colour + row;
    s.depth = target.depth ? target.depth + row : nullptr;
    return s;
}

// One pixel at a time, the reference the four-lane versions below follow.

// (A·m + B)·m − Offset fits log2(m) over the mantissa 1 ≤ m < 2 to within 0.005; every log2
// below takes its constants from here.
constexpr float Log2FitA = -0.34484843f;
constexpr float Log2FitB = 2.02466578f;
constexpr float Log2FitOffset = 1.67487759f;

// log2 of x > 0 from its exponent and a quadratic fit of the mantissa (error below 0.01),
// accurate enough to pick and blend mip levels.
inline float FastLog2(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    float exponent = static_cast<float>(static_cast<int>(bits >> 23) - 127);
    std::uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float m;
    std::memcpy(&m, &mantissaBits, 4);  // 1 ≤ m < 2
    return exponent + (Log2FitA * m + Log2FitB) * m - Log2FitOffset;
}

inline float LodOf(const PixelState& ps, const RasterTriangle& t, float w, float u, float v) {
    float dudx = (t.dx[AttrU] - u * t.dx[AttrRhw]) * w * ps.lodWidth;
    float dvdx = (t.dx[AttrV] - v * t.dx[AttrRhw]) * w * ps.lodHeight;
    float dudy = (t.dy[AttrU] - u * t.dy[AttrRhw]) * w * ps.lodWidth;
    float dvdy = (t.dy[AttrV] - v * t.dy[AttrRhw]) * w * ps.lodHeight;
    float rx = dudx * dudx + dvdx * dvdx;
    float ry = dudy * dudy + dvdy * dvdy;
    float r = std::max(rx, ry);
    return r > 0.0f ? 0.5f * FastLog2(r) : -64.0f;
}

// Whether LodOf is at most 0 (the squared footprint r below 1) at every pixel of a perspective
// span of `count` pixels from `start`, known from its two ends. Along a span 1/w, u/w and v/w
// are affine, so w is largest and |u|, |v| are largest at an end, and r is at most the bound
// worked out from them. That bound is held below 1/2: the per-pixel floats round by parts in a
// thousand at most, as long as 1/w is not tiny beside its own terms, which is asked too. False
// leaves the pixels to be tested one by one.
inline bool SpanMagnified(const PixelState& ps, const RasterTriangle& t, const float* start,
                          int count) {
    const double n = count - 1;
    auto end = [&](int k) { return static_cast<double>(start[k]) + double{t.dx[k]} * n; };
    auto size = [&](int k) { return std::fabs(double{start[k]}) + std::fabs(double{t.dx[k]}) * n; };
    const double rhw0 = start[AttrRhw], rhw1 = end(AttrRhw);
    const double rhwLeast = std::min(rhw0, rhw1);
    if (!(rhwLeast > size(AttrRhw) * 0x1p-10))
        return false;
    const double wMost = 1.0 / rhwLeast;
    // The largest |u| (or |v|), with room for its rounding where it passes close to 0.
    auto largest = [&](int k) {
        return std::max(std::fabs(start[k] / rhw0), std::fabs(end(k) / rhw1)) +
               size(k) * wMost * 0x1p-16;
    };
    const double u = largest(AttrU), v = largest(AttrV);
    auto squared = [&](const float* d) {
        const double du = (std::fabs(d[AttrU]) + u * std::fabs(d[AttrRhw])) * wMost * ps.lodWidth;
        const double dv = (std::fabs(d[AttrV]) + v * std::fabs(d[AttrRhw])) * wMost * ps.lodHeight;
        return du * du + dv * dv;
    };
    return std::max(squared(t.dx), squared(t.dy)) < 0.5;
}

// The diffuse colour (ARGB) at pixel i of a span.
inline std::uint32_t PackAt(const float* start, const float* step, float i) {
    return ToByte(start[3] + step[3] * i) << 24 | ToByte(start[0] + step[0] * i) << 16 |
           ToByte(start[1] + step[1] * i) << 8 | ToByte(start[2] + step[2] * i);
}

// The specular colour at pixel i of a span (no alpha).
inline std::uint32_t SpecularAt(const float* start, const float* step, float i) {
    return ToByte(start[AttrSR] + step[AttrSR] * i) << 16 |
           ToByte(start[AttrSG] + step[AttrSG] * i) << 8 | ToByte(start[AttrSB] + step[AttrSB] * i);
}

// What a span needs interpolated, decided once for the span.
struct AttributeNeeds {
    bool depth;
    bool colours;  // diffuse (and specular when `specular`) vary
    bool specular;
    bool pixelLod;  // the level of detail varies per pixel
    float rhw;      // 1/w when it is constant
};

}  // namespace vesk::gfx

#if defined(__SSE2__)

namespace vesk::gfx {

namespace attributes4 {

// start + step · i for the four pixels i.
inline __m128 Along(const float* start, const float* step, int k, __m128 i) {
    return _mm_add_ps(_mm_set1_ps(start[k]), _mm_mul_ps(_mm_set1_ps(step[k]), i));
}

// Rounded and clamped to 0…255, as ToByte: packing saturates exactly as the clamp does.
inline __m128i Bytes(__m128 c) {
    return _mm_cvttps_epi32(_mm_add_ps(c, _mm_set1_ps(0.5f)));
}

// Four pixels' blue, green, red and alpha channels (32-bit lanes) as four ARGB words.
inline __m128i Pack(__m128i b, __m128i g, __m128i r, __m128i a) {
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_packs_epi32(r, a));
    __m128i bg = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 4));
    __m128i ra = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 12));
    return _mm_unpacklo_epi16(bg, ra);
}

// log2 as FastLog2 computes it: the exponent plus a quadratic fit of the mantissa.
inline __m128 Log2(__m128 x) {
    __m128i bits = _mm_castps_si128(x);
    __m128 exponent = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127)));
    __m128 m = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x3F800000)));
    __m128 fit =
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(Log2FitA), m), _mm_set1_ps(Log2FitB)), m);
    return _mm_sub_ps(_mm_add_ps(exponent, fit), _mm_set1_ps(Log2FitOffset));
}

// The level of detail as LodOf computes it.
inline __m128 Lod(const PixelState& ps, const RasterTriangle& t, __m128 w, __m128 u, __m128 v) {
    auto derivative = [&](float d, float dRhw, __m128 c, float size) {
        __m128 slope = _mm_sub_ps(_mm_set1_ps(d), _mm_mul_ps(c, _mm_set1_ps(dRhw)));
        return _mm_mul_ps(_mm_mul_ps(slope, w), _mm_set1_ps(size));
    };
    __m128 dudx = derivative(t.dx[AttrU], t.dx[AttrRhw], u, ps.lodWidth);
    __m128 dvdx = derivative(t.dx[AttrV], t.dx[AttrRhw], v, ps.lodHeight);
    __m128 dudy = derivative(t.dy[AttrU], t.dy[AttrRhw], u, ps.lodWidth);
    __m128 dvdy = derivative(t.dy[AttrV], t.dy[AttrRhw], v, ps.lodHeight);
    __m128 rx = _mm_add_ps(_mm_mul_ps(dudx, dudx), _mm_mul_ps(dvdx, dvdx));
    __m128 ry = _mm_add_ps(_mm_mul_ps(dudy, dudy), _mm_mul_ps(dvdy, dvdy));
    __m128 r = _mm_max_ps(ry, rx);  // std::max(rx, ry): rx unless rx < ry
    __m128 positive = _mm_cmpgt_ps(r, _mm_setzero_ps());
    __m128 lod = _mm_mul_ps(_mm_set1_ps(0.5f), Log2(r));
    return _mm_or_ps(_mm_and_ps(positive, lod), _mm_andnot_ps(positive, _mm_set1_ps(-64.0f)));
}

}  // namespace attributes4

// The values of pixels n…n + 3 of the span whose attributes at its first pixel are `start`.
template <bool Textured, bool Perspective>
inline void Interpolate4(const PixelState& ps, const RasterTriangle& t, const float* start,
                         const AttributeNeeds& needs, int n, Attributes4& out) {
    using namespace attributes4;
    const float* step = t.dx;
    const auto first = static_cast<float>(n);
    __m128 i = _mm_add_ps(_mm_set1_ps(first), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    if (needs.depth)
        _mm_store_ps(out.z, Along(start, step, AttrZ, i));
    if (needs.colours) {
        __m128i r = Bytes(Along(start, step, AttrR, i)), g = Bytes(Along(start, step, AttrG, i));
        __m128i b = Bytes(Along(start, step, AttrB, i)), a = Bytes(Along(start, step, AttrA, i));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.diffuse), Pack(b, g, r, a));
        if (needs.specular) {
            __m128i sr = Bytes(Along(start, step, AttrSR, i));
            __m128i sg = Bytes(Along(start, step, AttrSG, i));
            __m128i sb = Bytes(Along(start, step, AttrSB, i));
            _mm_store_si128(reinterpret_cast<__m128i*>(out.specular),
                            Pack(sb, sg, sr, _mm_setzero_si128()));
        }
    }
    if constexpr (Textured) {
        __m128 w = Perspective ? _mm_div_ps(_mm_set1_ps(1.0f), Along(start, step, AttrRhw, i))
                               : _mm_set1_ps(needs.rhw);
        __m128 u = _mm_mul_ps(Along(start, step, AttrU, i), w);
        __m128 v = _mm_mul_ps(Along(start, step, AttrV, i), w);
        _mm_store_ps(out.u, u);
        _mm_store_ps(out.v, v);
        if (needs.pixelLod)
            _mm_store_ps(out.lod, Lod(ps, t, w, u, v));
    }
}

}  // namespace vesk::gfx

#endif

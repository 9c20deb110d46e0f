// The interpolated values of a span's pixels one at a time, from one start rule: the reference
// the wide kernels (span_kernels.h) follow with the same float operations in the same order, so
// every value is bit for bit the one-pixel one: depth, diffuse and specular bytes, texture
// coordinates and the level of detail.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/bit_cast.h"
#include "platform/gfx/argb_arithmetic.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"

namespace vesk::gfx {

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

// (A·m + B)·m − Offset fits log2(m) over the mantissa 1 ≤ m < 2 to within 0.005; every log2
// below takes its constants from here.
constexpr float Log2FitA = -0.34484843f;
constexpr float Log2FitB = 2.02466578f;
constexpr float Log2FitOffset = 1.67487759f;

// log2 of x > 0 from its exponent and a quadratic fit of the mantissa (error below 0.01),
// accurate enough to pick and blend mip levels.
inline float FastLog2(float x) {
    const auto bits = BitCast<std::uint32_t>(x);
    const auto exponent = static_cast<float>(static_cast<int>(bits >> 23) - 127);
    const auto m = BitCast<float>((bits & 0x7FFFFF) | 0x3F800000);  // 1 ≤ m < 2
    return exponent + (Log2FitA * m + Log2FitB) * m - Log2FitOffset;
}

// A pixel's squared footprint in level-0 texels, for one pixel or for lanes: the larger squared
// length of (du, dv) across and down, from the steps `dx` and `dy` of the planes of u/w, v/w and
// 1/w, the pixel's w, u and v, and the texture's size. Half its log2 is the level of detail.
template <class F>
VESK_INLINE F Footprint(const F* dx, const F* dy, F w, F u, F v, F width, F height) {
    auto derivative = [&](F d, F dRhw, F c, F size) { return (d - c * dRhw) * w * size; };
    const F dudx = derivative(dx[AttrU], dx[AttrRhw], u, width);
    const F dvdx = derivative(dx[AttrV], dx[AttrRhw], v, height);
    const F dudy = derivative(dy[AttrU], dy[AttrRhw], u, width);
    const F dvdy = derivative(dy[AttrV], dy[AttrRhw], v, height);
    const F rx = dudx * dudx + dvdx * dvdx, ry = dudy * dudy + dvdy * dvdy;
    return rx < ry ? ry : rx;  // std::max(rx, ry), for lanes too
}

inline float LodOf(const PixelState& ps, const RasterTriangle& t, float w, float u, float v) {
    const float r = Footprint(t.dx, t.dy, w, u, v, ps.lodWidth, ps.lodHeight);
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

// What a span needs interpolated, decided once for the span.
struct AttributeNeeds {
    bool texture;      // texture coordinates (and the level of detail when `pixelLod`)
    bool perspective;  // 1/w varies; else it is `rhw`
    bool depth;
    bool colours;  // diffuse (and specular when `specular`) vary
    bool specular;
    bool pixelLod;  // the level of detail varies per pixel
    float rhw;      // 1/w when it is constant
};

// One pixel's interpolated values; what is not interpolated is the triangle's.
struct PixelValues {
    float z = 0.0f;
    std::uint32_t diffuse, specular;
    float u = 0.0f, v = 0.0f, lod;
};

// Pixel n's values on the span whose attributes at its first pixel are `start`: evaluated from
// there, not accumulated, so long spans do not drift.
inline PixelValues ValuesAt(const PixelState& ps, const RasterTriangle& t, const float* start,
                            const AttributeNeeds& needs, int n) {
    const auto i = static_cast<float>(n);
    auto at = [&](int k) { return start[k] + t.dx[k] * i; };
    PixelValues a{0.0f, t.diffuse, t.specular, 0.0f, 0.0f, t.lod};
    if (needs.depth)
        a.z = at(AttrZ);
    if (needs.colours) {
        a.diffuse = ToByte(at(AttrA)) << 24 | ToByte(at(AttrR)) << 16 | ToByte(at(AttrG)) << 8 |
                    ToByte(at(AttrB));
        if (needs.specular)
            a.specular = ToByte(at(AttrSR)) << 16 | ToByte(at(AttrSG)) << 8 | ToByte(at(AttrSB));
    }
    if (!needs.texture)
        return a;
    const float w = needs.perspective ? 1.0f / at(AttrRhw) : needs.rhw;
    a.u = at(AttrU) * w;
    a.v = at(AttrV) * w;
    if (needs.pixelLod)
        a.lod = LodOf(ps, t, w, a.u, a.v);
    return a;
}

}  // namespace vesk::gfx

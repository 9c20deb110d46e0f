// Colour arithmetic on one ARGB pixel in plain integers. Channels are bytes; results are rounded.
#pragma once

#include <cstdint>

// For the small steps every pixel takes, also where the wide kernels take them in lanes.
#define VESK_INLINE inline __attribute__((always_inline))

namespace vesk::gfx::simd {

// The four weights (in 1/256, summing to 256) of a bilinear blend with fractions fx, fy in 0…255:
// (256 − fx)(256 − fy), fx(256 − fy) and (256 − fx)fy each rounded to the nearest 1/256, and the
// fourth what is left. With q = fx·fy, p = (q + 128) >> 8 and p' = (q + 127) >> 8 they are
// 256 − fx − fy + p, fx − p', fy − p' and 2p' − p (the multiples of 256 leave the rounding
// alone), so no product passes 16 bits: the same for one pixel and for 16-bit lanes.
template <class V>
VESK_INLINE void BilinearWeights(V fx, V fy, V* w) {
    const V q = fx * fy;
    const V p = (q + 128) >> 8, pp = (q + 127) >> 8;
    w[0] = 256 - fx - fy + p;
    w[1] = fx - pp;
    w[2] = fy - pp;
    w[3] = pp + pp - p;
}

// round(a · b / 255) for one channel.
inline std::uint32_t ModulateChannel(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
    std::uint32_t r = 0;
    for (int s = 0; s < 32; s += 8)
        r |= ModulateChannel((a >> s) & 0xFF, (b >> s) & 0xFF) << s;
    return r;
}

inline std::uint32_t AddSaturate(std::uint32_t a, std::uint32_t b) {
    std::uint32_t rb = (a & 0xFF00FF) + (b & 0xFF00FF);
    std::uint32_t ag = ((a >> 8) & 0xFF00FF) + ((b >> 8) & 0xFF00FF);
    rb |= 0x1000100 - ((rb >> 8) & 0x10001);  // a lane that carried becomes 0xFF
    ag |= 0x1000100 - ((ag >> 8) & 0x10001);
    return (rb & 0xFF00FF) | (ag & 0xFF00FF) << 8;
}

// The bilinear blend of four texels with fractions fx, fy in 0…255 (1/256 texel): a b on the top
// row, c d below. Two channels at a time: each one's weighted sum (at most 255 · 256, whatever
// the signs of the weights) stays within its 16 bits.
inline std::uint32_t Bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                              std::uint32_t fx, std::uint32_t fy) {
    std::uint32_t w[4];
    BilinearWeights(fx, fy, w);
    auto blend = [&](int shift) {
        const std::uint32_t m = 0xFF00FF;
        const std::uint32_t sum = (a >> shift & m) * w[0] + (b >> shift & m) * w[1] +
                                  (c >> shift & m) * w[2] + (d >> shift & m) * w[3] + 0x800080;
        return (sum >> 8 & m) << shift;
    };
    return blend(0) | blend(8);
}

}  // namespace vesk::gfx::simd

// Arithmetic on one packed ARGB pixel in plain integers: channel products, saturating sums and
// weighted sums of texels. Channels are bytes; results are rounded. The wide kernels take the same
// steps in lanes (span_kernels.h) and share the bilinear weights.
#pragma once

#include <cstdint>

// For the small steps every pixel takes, also where the wide kernels take them in lanes.
#define VESK_INLINE inline __attribute__((always_inline))

namespace vesk::gfx::argb {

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

// round(a · b / 255) per channel.
inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
    std::uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        const std::uint32_t x = ((a >> s) & 0xFF) * ((b >> s) & 0xFF) + 128;
        r |= ((x + (x >> 8)) >> 8) << s;
    }
    return r;
}

inline std::uint32_t AddSaturate(std::uint32_t a, std::uint32_t b) {
    std::uint32_t rb = (a & 0xFF00FF) + (b & 0xFF00FF);
    std::uint32_t ag = ((a >> 8) & 0xFF00FF) + ((b >> 8) & 0xFF00FF);
    rb |= 0x1000100 - ((rb >> 8) & 0x10001);  // a lane that carried becomes 0xFF
    ag |= 0x1000100 - ((ag >> 8) & 0x10001);
    return (rb & 0xFF00FF) | (ag & 0xFF00FF) << 8;
}

// Σ texels[k] · weights[k] per channel, rounded, for weights that add up to 256: two channels at
// a time, each one's sum (at most 255 · 256, whatever the signs of the weights) within its 16
// bits.
inline std::uint32_t WeightedSum(const std::uint32_t* texels, const std::uint32_t* weights,
                                 int count) {
    std::uint32_t rb = 0x800080, ag = 0x800080;
    for (int k = 0; k < count; ++k) {
        rb += (texels[k] & 0xFF00FF) * weights[k];
        ag += (texels[k] >> 8 & 0xFF00FF) * weights[k];
    }
    return (rb >> 8 & 0xFF00FF) | (ag & 0xFF00FF00);
}

// The bilinear blend of four texels with fractions fx, fy in 0…255 (1/256 texel): a b on the top
// row, c d below.
inline std::uint32_t Bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                              std::uint32_t fx, std::uint32_t fy) {
    const std::uint32_t texels[4] = {a, b, c, d};
    std::uint32_t w[4];
    BilinearWeights(fx, fy, w);
    return WeightedSum(texels, w, 4);
}

}  // namespace vesk::gfx::argb

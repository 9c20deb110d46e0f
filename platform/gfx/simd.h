// Colour arithmetic on one ARGB pixel with SSE2 (every x86-64 processor has it), with plain
// integer versions for other processors. Channels are bytes; results are rounded.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

inline __m128i Widen(std::uint32_t argb) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(argb)), _mm_setzero_si128());
}

inline std::uint32_t Narrow(__m128i words) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// round(a · b / 255) per channel.
inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
    __m128i product = _mm_add_epi16(_mm_mullo_epi16(Widen(a), Widen(b)), _mm_set1_epi16(128));
    return Narrow(_mm_mulhi_epu16(product, _mm_set1_epi16(257)));
}

inline std::uint32_t AddSaturate(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(
        _mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)))));
}

// The bilinear blend of four texels with weights fx, fy in 0…255 (1/256 texel):
// a b on the top row, c d below.
inline std::uint32_t Bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                              std::uint32_t fx, std::uint32_t fy) {
    std::uint32_t w[4];
    BilinearWeights(fx, fy, w);
    __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                       _mm_cvtsi32_si128(static_cast<int>(b))),
                                    zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(c)),
                                                          _mm_cvtsi32_si128(static_cast<int>(d))),
                                       zero);
    __m128i wTop = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w[0])),
                                      _mm_set1_epi16(static_cast<short>(w[1])));
    __m128i wBottom = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w[2])),
                                         _mm_set1_epi16(static_cast<short>(w[3])));
    // Products of at most 255 · 256 and their sum stay within 16 unsigned bits.
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wTop), _mm_mullo_epi16(bottom, wBottom));
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    return Narrow(sum);
}

#else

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

inline std::uint32_t Bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                              std::uint32_t fx, std::uint32_t fy) {
    std::uint32_t w[4];
    BilinearWeights(fx, fy, w);
    std::uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        std::uint32_t v = ((a >> s) & 0xFF) * w[0] + ((b >> s) & 0xFF) * w[1] +
                          ((c >> s) & 0xFF) * w[2] + ((d >> s) & 0xFF) * w[3];
        r |= ((v + 128) >> 8) << s;
    }
    return r;
}

#endif

}  // namespace vesk::gfx::simd

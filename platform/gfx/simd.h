// Colour arithmetic on one ARGB pixel with SSE2 (every x86-64 processor has it), with plain
// integer versions for other processors. Channels are bytes; results are rounded.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::gfx::simd {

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
    // Weights in 1/256 that sum to 256: (256 − fx)(256 − fy), fx(256 − fy), … each / 256.
    std::uint32_t wa = ((256 - fx) * (256 - fy) + 128) >> 8;
    std::uint32_t wb = (fx * (256 - fy) + 128) >> 8;
    std::uint32_t wc = ((256 - fx) * fy + 128) >> 8;
    std::uint32_t wd = 256 - wa - wb - wc;
    __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                       _mm_cvtsi32_si128(static_cast<int>(b))),
                                    zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(c)),
                                                          _mm_cvtsi32_si128(static_cast<int>(d))),
                                       zero);
    __m128i wTop = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(wa)),
                                      _mm_set1_epi16(static_cast<short>(wb)));
    __m128i wBottom = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(wc)),
                                         _mm_set1_epi16(static_cast<short>(wd)));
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
    std::uint32_t wa = ((256 - fx) * (256 - fy) + 128) >> 8;
    std::uint32_t wb = (fx * (256 - fy) + 128) >> 8;
    std::uint32_t wc = ((256 - fx) * fy + 128) >> 8;
    std::uint32_t wd = 256 - wa - wb - wc;
    std::uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        std::uint32_t v = ((a >> s) & 0xFF) * wa + ((b >> s) & 0xFF) * wb + ((c >> s) & 0xFF) * wc +
                          ((d >> s) & 0xFF) * wd;
        r |= ((v + 128) >> 8) << s;
    }
    return r;
}

#endif

}  // namespace vesk::gfx::simd

// SampleBilinear: the fixed-point bilinear sampler of the warping operations. Positions are
// 8.8 fixed point (bits 8–15 the pixel, bits 0–7 the fraction); higher bits are ignored, so
// every position wraps modulo 256 pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assets/image.h"
#include "assets/widen.h"

namespace vesk::assets {

// Per channel on widened values, each interpolation step's product shifted right by 16
// (rounding toward minus infinity) and scaled back by 16; the result is shifted right by 4
// and clamped, so a step falling steeply at fraction 255 gives 0 rather than wrapping.
inline std::uint32_t SampleBilinear(const Image& layer, std::int32_t u, std::int32_t v) {
    const std::int32_t fx = u & 255, fy = v & 255;
    const int x0 = (u >> 8) & 255, x1 = (x0 + 1) & 255;
    const int y0 = (v >> 8) & 255, y1 = (y0 + 1) & 255;
    const std::uint32_t p00 = layer.At(x0, y0), p10 = layer.At(x1, y0);
    const std::uint32_t p01 = layer.At(x0, y1), p11 = layer.At(x1, y1);
    const std::int32_t wx = Widen(static_cast<std::uint32_t>(fx));
    const std::int32_t wy = Widen(static_cast<std::uint32_t>(fy));
#if defined(__SSE2__)
    // All four channels of the top and bottom rows at once in 16-bit lanes: every value fits,
    // and the signed high-half multiply is exactly the formula's ">> 16".
    const __m128i zero = _mm_setzero_si128();
    const __m128i left =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)),
                                             _mm_cvtsi32_si128(static_cast<int>(p01))),
                          zero);
    const __m128i right =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p10)),
                                             _mm_cvtsi32_si128(static_cast<int>(p11))),
                          zero);
    const __m128i by257 = _mm_set1_epi16(257);
    const __m128i wideLeft = _mm_srli_epi16(_mm_mullo_epi16(left, by257), 4);
    const __m128i wideRight = _mm_srli_epi16(_mm_mullo_epi16(right, by257), 4);
    const __m128i step = _mm_slli_epi16(
        _mm_mulhi_epi16(_mm_sub_epi16(wideRight, wideLeft), _mm_set1_epi16(static_cast<short>(wx))),
        4);
    const __m128i rows = _mm_add_epi16(wideLeft, step);  // top in the low half, bottom in the high
    const __m128i bottom = _mm_unpackhi_epi64(rows, rows);
    const __m128i down = _mm_slli_epi16(
        _mm_mulhi_epi16(_mm_sub_epi16(bottom, rows), _mm_set1_epi16(static_cast<short>(wy))), 4);
    const __m128i result = _mm_srai_epi16(_mm_add_epi16(rows, down), 4);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(result, result)));
#else
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int32_t w00 = Widen((p00 >> shift) & 255), w10 = Widen((p10 >> shift) & 255);
        const std::int32_t w01 = Widen((p01 >> shift) & 255), w11 = Widen((p11 >> shift) & 255);
        const std::int32_t top = w00 + (((w10 - w00) * wx) >> 16) * 16;
        const std::int32_t bottom = w01 + (((w11 - w01) * wx) >> 16) * 16;
        const std::int32_t result = top + (((bottom - top) * wy) >> 16) * 16;
        const std::int32_t channel = std::clamp(result >> 4, 0, 255);
        out |= static_cast<std::uint32_t>(channel) << shift;
    }
    return out;
#endif
}

}  // namespace vesk::assets

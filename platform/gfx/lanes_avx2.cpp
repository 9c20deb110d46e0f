// The eight-lane kernels, for processors with AVX2 (checked once at run time): the templates of
// span_kernels.h made with eight AVX2 lanes. Outside x86 (the browser) only the answer "none".
#include <cstdint>

#include "platform/gfx/kernel_set.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/bit_cast.h"
#include "platform/gfx/argb_arithmetic.h"
#include "platform/gfx/fixed_level.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/raster_types.h"
#include "platform/gfx/sampler.h"
#include "platform/gfx/span_attributes.h"

// Only AVX2 is enabled here, not FMA: a fused multiply-add would round differently from the
// one-pixel path's separate multiply and add. Everything above is included first, so only this
// unit's own code (and the kernel templates made here) is built for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "platform/gfx/span_kernels.h"

namespace vesk::gfx {

namespace {

#define VESK_AVX2 static inline __attribute__((always_inline))

// Eight pixels in AVX2 lanes: the steps the kernels take that vector arithmetic does not say.
struct Lanes8 {
    static constexpr int Count = 8;
    using Floats = float __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(32)));
    using Words = std::uint32_t __attribute__((vector_size(32)));
    using Shorts = std::uint16_t __attribute__((vector_size(32)));
    // Each pixel's weight over its four 16-bit channel lanes, within each 128-bit half (pixels
    // 0…3 and 4…7), which is how the byte unpacks pair them: pixels 0, 1, 4, 5 in `low`.
    struct Spread {
        Shorts low, high;
    };

    VESK_AVX2 __m256i M(Words w) { return BitCast<__m256i>(w); }
    VESK_AVX2 Words W(__m256i m) { return BitCast<Words>(m); }

    VESK_AVX2 int Bits(Ints mask) { return _mm256_movemask_ps(BitCast<__m256>(mask)); }

    // Per byte: `a` where the mask's byte is set (masks are whole bytes), else `b`.
    template <class V, class Mask>
    VESK_AVX2 V Select(Mask mask, V a, V b) {
        return BitCast<V>(
            _mm256_blendv_epi8(BitCast<__m256i>(b), BitCast<__m256i>(a), BitCast<__m256i>(mask)));
    }

    // The first `count` pixels of a group, the lanes past them zero, by masked loads and stores
    // that touch nothing past them.
    VESK_AVX2 __m256i First(int count) {
        return BitCast<__m256i>(kernels::Splat<Ints>(count) > kernels::Iota<Ints>());
    }

    VESK_AVX2 Words LoadPart(const void* p, int count) {
        return W(_mm256_maskload_epi32(static_cast<const int*>(p), First(count)));
    }

    VESK_AVX2 void StorePart(void* p, Words v, int count) {
        _mm256_maskstore_epi32(static_cast<int*>(p), First(count), M(v));
    }

    VESK_AVX2 Words Gather(const std::uint32_t* texels, Words index) {
        return W(_mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), M(index), 4));
    }

    // The texels at `index` and the ones after them, in two 64-bit gathers.
    VESK_AVX2 void GatherPairs(const std::uint32_t* texels, Words index, Words& first,
                               Words& second) {
        const auto* base = reinterpret_cast<const long long*>(texels);
        const __m256i low = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(M(index)), 4);
        const __m256i high = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(M(index), 1), 4);
        // Pixel k's pair is dwords 2k, 2k + 1 of low (k < 4) or high: evens first, then odds.
        const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256i a = _mm256_permutevar8x32_epi32(low, split);
        const __m256i b = _mm256_permutevar8x32_epi32(high, split);
        first = W(_mm256_permute2x128_si256(a, b, 0x20));
        second = W(_mm256_permute2x128_si256(a, b, 0x31));
    }

    // Each pixel's texel at `offset` from the eight texels of `row` from column `start` on.
    VESK_AVX2 Words FromWindow(const std::uint32_t* row, int start, Words offset) {
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start));
        return W(_mm256_permutevar8x32_epi32(window, M(offset)));
    }

    // detail::Fixed for four wrapping coordinates offset by −128 (1/256 texel), as SampleBilinear
    // asks: the same double multiply and add, truncated; adding 1.5 · 2^52 to an integer below 2^51
    // puts its two's complement (the low 32 bits are all that wrapping keeps) in the even dwords.
    VESK_AVX2 __m256d FixedHalf(__m128 c, __m256d scale) {
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(c), scale),
                                        _mm256_set1_pd(detail::Bias + 0.5 - 128));
        return _mm256_add_pd(_mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                             _mm256_set1_pd(6755399441055744.0));
    }

    VESK_AVX2 Words Fixed(Floats c, double scale) {
        const __m256 all = BitCast<__m256>(c);
        const __m256d s = _mm256_set1_pd(scale);
        const __m256 low = _mm256_castpd_ps(FixedHalf(_mm256_castps256_ps128(all), s));
        const __m256 high = _mm256_castpd_ps(FixedHalf(_mm256_extractf128_ps(all, 1), s));
        // Even dwords: pixels 0, 1, 4, 5, 2, 3, 6, 7 across the two halves, then in order.
        const __m256 even = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        return W(_mm256_permute4x64_epi64(_mm256_castps_si256(even), _MM_SHUFFLE(3, 1, 2, 0)));
    }

    // round(a · b / 255) per channel, as argb::Modulate.
    VESK_AVX2 Words Modulate(Words a, Words b) {
        const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(128),
                      spread = _mm256_set1_epi16(257);
        const __m256i low = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(M(a), zero), _mm256_unpacklo_epi8(M(b), zero)),
            round);
        const __m256i high = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(M(a), zero), _mm256_unpackhi_epi8(M(b), zero)),
            round);
        return W(
            _mm256_packus_epi16(_mm256_mulhi_epu16(low, spread), _mm256_mulhi_epu16(high, spread)));
    }

    VESK_AVX2 Words AddSaturate(Words a, Words b) { return W(_mm256_adds_epu8(M(a), M(b))); }

    VESK_AVX2 Spread SpreadWeights(Words w) {
        const __m256i words = _mm256_packs_epi32(M(w), M(w));
        const __m256i pairs = _mm256_unpacklo_epi16(words, words);
        return {BitCast<Shorts>(_mm256_unpacklo_epi32(pairs, pairs)),
                BitCast<Shorts>(_mm256_unpackhi_epi32(pairs, pairs))};
    }

    // SpreadWeights for fractions 0…255 (the low byte of each lane), in one shuffle each.
    VESK_AVX2 Spread SpreadFractions(Words f) {
        const char z = -128;  // a zero byte
        const __m256i pixels01 = _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z, 0,
                                                  z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z);
        const __m256i pixels23 =
            _mm256_setr_epi8(8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z, 8, z, 8, z, 8, z,
                             8, z, 12, z, 12, z, 12, z, 12, z);
        return {BitCast<Shorts>(_mm256_shuffle_epi8(M(f), pixels01)),
                BitCast<Shorts>(_mm256_shuffle_epi8(M(f), pixels23))};
    }

    // Σ texel × weight over `count` texels, rounded: sums stay within 16 unsigned bits because
    // the weights of a pixel add up to 256.
    VESK_AVX2 Words WeightedSum(const Words* texels, const Spread* weights, int count) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i low = _mm256_set1_epi16(128), high = low;
        for (int k = 0; k < count; ++k) {
            low = _mm256_add_epi16(low, _mm256_mullo_epi16(_mm256_unpacklo_epi8(M(texels[k]), zero),
                                                           BitCast<__m256i>(weights[k].low)));
            high =
                _mm256_add_epi16(high, _mm256_mullo_epi16(_mm256_unpackhi_epi8(M(texels[k]), zero),
                                                          BitCast<__m256i>(weights[k].high)));
        }
        return W(_mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8)));
    }

    // Eight pixels' channels (0…255 in 32-bit lanes) as ARGB words. The packs leave each half as
    // b0…b3 g0…g3 r0…r3 a0…a3; one byte shuffle puts each pixel's four together.
    VESK_AVX2 Words Pack(Ints b, Ints g, Ints r, Ints a) {
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(BitCast<__m256i>(b), BitCast<__m256i>(g)),
                                _mm256_packs_epi32(BitCast<__m256i>(r), BitCast<__m256i>(a)));
        const __m256i pixels =
            _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1,
                             5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return W(_mm256_shuffle_epi8(bytes, pixels));
    }
};

constexpr KernelSet EightLanes = kernels::SpanKernels<Lanes8>::Set;

}  // namespace
}  // namespace vesk::gfx

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Built for every processor: it is what asks whether this one has AVX2.
const vesk::gfx::KernelSet* vesk::gfx::Avx2Kernels() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available ? &EightLanes : nullptr;
}

#else

const vesk::gfx::KernelSet* vesk::gfx::Avx2Kernels() {
    return nullptr;
}

#endif

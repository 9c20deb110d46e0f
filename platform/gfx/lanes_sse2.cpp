// The four-lane kernels: the templates of span_kernels.h made with four SSE2 lanes (also the
// browser's, where SSE2 maps onto WebAssembly's 128-bit SIMD).
#include "platform/gfx/kernel_set.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

#include "platform/bit_cast.h"
#include "platform/gfx/span_kernels.h"
#endif

namespace vesk::gfx {

#if defined(__SSE2__)

namespace {

// Four pixels in SSE2 lanes: the steps the kernels take that vector arithmetic does not say.
struct Lanes4 {
    static constexpr int Count = 4;
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    using Words = std::uint32_t __attribute__((vector_size(16)));
    using Shorts = std::uint16_t __attribute__((vector_size(16)));
    // Each pixel's weight over its four 16-bit channel lanes: pixels 0, 1 in `low`, 2, 3 in `high`.
    struct Spread {
        Shorts low, high;
    };

    static __m128i M(Words w) { return BitCast<__m128i>(w); }
    static Words W(__m128i m) { return BitCast<Words>(m); }

    static int Bits(Ints mask) { return _mm_movemask_ps(BitCast<__m128>(mask)); }

    // Per byte: `a` where the mask's byte is set (masks are whole bytes), else `b`.
    template <class V, class Mask>
    static V Select(Mask mask, V a, V b) {
        const Words m = BitCast<Words>(mask);
        return BitCast<V>((BitCast<Words>(a) & m) | (BitCast<Words>(b) & ~m));
    }

    // The first `count` pixels of a group, the lanes past them zero.
    static Words LoadPart(const void* p, int count) {
        Words v{};
        std::memcpy(&v, p, static_cast<std::size_t>(count) * 4);
        return v;
    }

    static void StorePart(void* p, Words v, int count) {
        std::memcpy(p, &v, static_cast<std::size_t>(count) * 4);
    }

    static Words Gather(const std::uint32_t* texels, Words index) {
        return Words{texels[index[0]], texels[index[1]], texels[index[2]], texels[index[3]]};
    }

    static void GatherPairs(const std::uint32_t* texels, Words index, Words& first, Words& second) {
        first = Gather(texels, index);
        second = Gather(texels + 1, index);
    }

    static Words FromWindow(const std::uint32_t* row, int start, Words offset) {
        return Gather(row + start, offset);
    }

    // detail::Fixed for wrapping coordinates offset by −128 (1/256 texel), as SampleBilinear asks;
    // the low 32 bits, which are all that wrapping keeps.
    static Words Fixed(Floats c, double scale) {
        Words fixed;
        for (int k = 0; k < Count; ++k) {
            const double x = static_cast<double>(c[k]) * scale + (detail::Bias + 0.5 - 128);
            fixed[k] = static_cast<std::uint32_t>(static_cast<std::int64_t>(x));
        }
        return fixed;
    }

    // round(a · b / 255) per channel, as argb::Modulate.
    static Words Modulate(Words a, Words b) {
        const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128),
                      spread = _mm_set1_epi16(257);
        const __m128i low = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(M(a), zero), _mm_unpacklo_epi8(M(b), zero)), round);
        const __m128i high = _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpackhi_epi8(M(a), zero), _mm_unpackhi_epi8(M(b), zero)), round);
        return W(_mm_packus_epi16(_mm_mulhi_epu16(low, spread), _mm_mulhi_epu16(high, spread)));
    }

    static Words AddSaturate(Words a, Words b) { return W(_mm_adds_epu8(M(a), M(b))); }

    static Spread SpreadWeights(Words w) {
        const __m128i words = _mm_packs_epi32(M(w), M(w));
        const __m128i pairs = _mm_unpacklo_epi16(words, words);
        return {BitCast<Shorts>(_mm_unpacklo_epi32(pairs, pairs)),
                BitCast<Shorts>(_mm_unpackhi_epi32(pairs, pairs))};
    }

    static Spread SpreadFractions(Words f) { return SpreadWeights(f); }

    // Σ texel × weight over `count` texels, rounded: sums stay within 16 unsigned bits because
    // the weights of a pixel add up to 256.
    static Words WeightedSum(const Words* texels, const Spread* weights, int count) {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = _mm_set1_epi16(128), high = low;
        for (int k = 0; k < count; ++k) {
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(M(texels[k]), zero),
                                                     BitCast<__m128i>(weights[k].low)));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(M(texels[k]), zero),
                                                       BitCast<__m128i>(weights[k].high)));
        }
        return W(_mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)));
    }

    // Four pixels' channels (0…255 in 32-bit lanes) as ARGB words.
    static Words Pack(Ints b, Ints g, Ints r, Ints a) {
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(BitCast<__m128i>(b), BitCast<__m128i>(g)),
                             _mm_packs_epi32(BitCast<__m128i>(r), BitCast<__m128i>(a)));
        const __m128i bg = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 4));
        const __m128i ra = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 12));
        return W(_mm_unpacklo_epi16(bg, ra));
    }
};

constexpr KernelSet FourLanes = kernels::SpanKernels<Lanes4>::Set;

}  // namespace

const KernelSet* Sse2Kernels() {
    return &FourLanes;
}

#else

const KernelSet* Sse2Kernels() {
    return nullptr;
}

#endif

}  // namespace vesk::gfx

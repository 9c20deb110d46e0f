/*
 * Runs recipe instructions one at a time against a workspace of four layers plus a scratch and a
 * spare image. ExecuteInstruction decodes the instruction's bytes, stores its channel mask and
 * blend mode in the workspace, and lets the operation chosen by the opcode write the scratch image
 * from the layers. WriteBack then blends the scratch into the destination layer under that mask
 * and mode, which is the step in which the destination changes. The process shares one workspace,
 * built on the first call to TheGeneratorWorkspace with its layers reset to opaque black.
 */
#include "assets/generator_workspace.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assets/cosine_table.h"
#include "assets/operation.h"
#include "assets/texture_random.h"
#include "assets/widen.h"

namespace vesk::assets {

namespace {

constexpr std::uint32_t OpaqueBlack = 0xFF000000u;

// R for one pixel under a blend, per channel where the blend is per channel.
template <char Mode>
std::uint32_t Blend(std::uint32_t s, std::uint32_t d) {
    if constexpr (Mode == '=') {
        return s;
    } else if constexpr (Mode == '^') {
        return d ^ s;
    } else {
        std::uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
            std::uint32_t c = 0;
            if constexpr (Mode == '+') {
                // Saturates at 255, the scalar form of _mm_adds_epu8.
                c = std::min(255u, sc + dc);
            } else if constexpr (Mode == '-') {
                // Subtracts the source from the destination and stops at 0, as _mm_subs_epu8(d, s)
                // does.
                c = dc > sc ? dc - sc : 0;
            } else {
                static_assert(Mode == '*');
                c = static_cast<std::uint32_t>(Widen(sc) * Widen(dc)) >> 16;
            }
            r |= c << shift;
        }
        return r;
    }
}

#if defined(__SSE2__)
// Four pixels at a time; the same arithmetic as Blend, in saturating byte lanes and, for '*',
// 16-bit lanes whose unsigned high-half multiply is the formula's ">> 16".
template <char Mode>
__m128i Blend4(__m128i s, __m128i d) {
    if constexpr (Mode == '=') {
        return s;
    } else if constexpr (Mode == '^') {
        return _mm_xor_si128(d, s);
    } else if constexpr (Mode == '+') {
        return _mm_adds_epu8(s, d);
    } else if constexpr (Mode == '-') {
        return _mm_subs_epu8(d, s);
    } else {
        static_assert(Mode == '*');
        const __m128i zero = _mm_setzero_si128(), by257 = _mm_set1_epi16(257);
        auto widen = [&](__m128i bytes) {
            // Spreads each byte to 12 bits: 255 × 257 = 65535, shifted right by 4 gives 4095, and
            // the high-half multiply of 4095 by 4095 then gives 255.
            return _mm_srli_epi16(_mm_mullo_epi16(bytes, by257), 4);
        };
        const __m128i low =
            _mm_mulhi_epu16(widen(_mm_unpacklo_epi8(s, zero)), widen(_mm_unpacklo_epi8(d, zero)));
        const __m128i high =
            _mm_mulhi_epu16(widen(_mm_unpackhi_epi8(s, zero)), widen(_mm_unpackhi_epi8(d, zero)));
        // Packing saturates each 16-bit lane back into a byte.
        return _mm_packus_epi16(low, high);
    }
}
#endif

template <char Mode>
void BlendInto(const Image& scratch, Image& destination, std::uint32_t mask) {
    const std::uint32_t* s = scratch.pixels.data();
    std::uint32_t* d = destination.pixels.data();
    int i = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(mask));
    for (; i + 4 <= ImagePixels; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i r = Blend4<Mode>(sv, dv);
        // Bits set in the mask take the blend result and the others keep the destination, the same
        // select the scalar tail performs.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(r, keep), _mm_andnot_si128(keep, dv)));
    }
#endif
    // Covers the pixels left over when the count is not a multiple of four, or every pixel when
    // SSE2 is absent.
    for (; i < ImagePixels; ++i)
        d[i] = (Blend<Mode>(s[i], d[i]) & mask) | (d[i] & ~mask);
}

}  // namespace

std::uint32_t ChannelMaskFromBits(std::uint8_t bits) {
    std::uint32_t mask = 0;
    for (int j = 0; j < 4; ++j) {
        // Bit j selects byte j, so 0x07 gives 0x00FFFFFF (blue, green and red without alpha), and
        // bits above the fourth are ignored.
        if (bits & (1u << j))
            mask |= 0xFFu << (8 * j);
    }
    return mask;
}

DecodedInstruction DecodeInstruction(const Instruction& in) {
    DecodedInstruction out;
    out.opcode = in[0];
    out.channelMask = ChannelMaskFromBits(in[1]);
    out.blendMode = static_cast<char>(in[2]);
    // Layers beyond the four wrap onto them rather than reading past the workspace.
    out.destination = in[3] & 3;
    out.layerA = in[4] & 3;
    out.layerB = in[5] & 3;
    out.p0 = in[6];
    out.p1 = in[7];
    out.p2 = in[8];
    out.p3 = in[9];
    // Bytes 12 to 15 form the tag with byte 12 lowest, the same order MakeAssetTag uses for names.
    out.tag = static_cast<AssetTag>(in[12]) | static_cast<AssetTag>(in[13]) << 8 |
              static_cast<AssetTag>(in[14]) << 16 | static_cast<AssetTag>(in[15]) << 24;
    return out;
}

GeneratorWorkspace::GeneratorWorkspace() {
    for (auto& layer : layers)
        layer = std::make_unique<Image>();
    scratch = std::make_unique<Image>();
    spare = std::make_unique<Image>();
    // Cheap and idempotent: a workspace is never run against an unfilled table.
    BuildCosineTable();
    ResetLayers(*this);
}

GeneratorWorkspace& TheGeneratorWorkspace() {
    // The function-local static is built on the first call only and then shared by every caller.
    static GeneratorWorkspace workspace;
    return workspace;
}

void ResetLayers(GeneratorWorkspace& workspace) {
    workspace.channelMask = 0xFFFFFFFFu;
    workspace.blendMode = '=';
    // The same as writing an opaque black scratch image back into each layer under '='.
    workspace.scratch->pixels.fill(OpaqueBlack);
    for (auto& layer : workspace.layers)
        layer->pixels.fill(OpaqueBlack);
}

void WriteBack(GeneratorWorkspace& workspace, Image& destination) {
    const Image& scratch = *workspace.scratch;
    const std::uint32_t mask = workspace.channelMask;
    // With no channel selected every blend would keep the destination anyway, so the early return
    // only skips the pass.
    if (mask == 0)
        return;  // nothing selected: the destination stays as it is
    switch (workspace.blendMode) {
        case '=':
            BlendInto<'='>(scratch, destination, mask);
            break;
        case '+':
            BlendInto<'+'>(scratch, destination, mask);
            break;
        case '-':
            BlendInto<'-'>(scratch, destination, mask);
            break;
        case '^':
            BlendInto<'^'>(scratch, destination, mask);
            break;
        case '*':
            BlendInto<'*'>(scratch, destination, mask);
            break;
        default:
            break;  // an unknown blend leaves the destination as it is
    }
}

void ExecuteInstruction(GeneratorWorkspace& workspace, const Instruction& instruction,
                        const PictureLookup& pictures) {
    const DecodedInstruction in = DecodeInstruction(instruction);
    workspace.channelMask = in.channelMask;
    workspace.blendMode = in.blendMode;
    SeedTextureRandom(workspace.random, in.p0);
    Image& destination = *workspace.layers[in.destination];
    // An opcode past the table runs no operation, yet the write-back below still blends whatever
    // the scratch holds from before into the destination.
    if (in.opcode < OpcodeCount) {
        // Layer A or B may name the destination layer itself, because DecodeInstruction masks all
        // three into 0..3 independently.
        const OperationInputs inputs{destination,
                                     *workspace.layers[in.layerA],
                                     *workspace.layers[in.layerB],
                                     in.p0,
                                     in.p1,
                                     in.p2,
                                     in.p3,
                                     in.tag,
                                     workspace.random,
                                     pictures,
                                     *workspace.spare};
        Operations[in.opcode](*workspace.scratch, inputs);
    }
    WriteBack(workspace, destination);
}

}  // namespace vesk::assets

// The per-pixel pipeline, in order: texture stages, specular add, alpha test, depth test and
// write, blending, and the write (quantised to 5-6-5 in a 16-bit mode). Colours are packed
// ARGB words with 8-bit channels; products are rounded.
#pragma once

#include <cstdint>

#include "platform/gfx/argb_arithmetic.h"
#include "platform/gfx/sampler.h"
#include "platform/gfx/types.h"

namespace vesk::gfx {

struct StageSetup : StageOps {
    bool textured = false;  // a texture is bound; without one see Untextured()
    Sampler sampler;
};

// A draw's state as the pixel pipeline needs it, made once per draw from its decoded state.
struct PixelState : PixelOps {
    int stageCount = 0;  // stages before the first whose colour op is disable
    StageSetup stages[StageCount];
    bool textured = false;  // some active stage samples a texture
    bool needsLod = false;
    float lodWidth = 1.0f;  // level-0 size of the texture the level of detail is measured in
    float lodHeight = 1.0f;
    bool quantise565 = false;
};

// Blending reduced to the cases the show uses, with the general formula for the rest.
enum class BlendKind { Replace, Add, AlphaAdd, General };

inline BlendKind KindOf(const PixelOps& ps) {
    if (!ps.blend)
        return BlendKind::Replace;
    if (ps.destBlend == Blend::One && ps.sourceBlend == Blend::One)
        return BlendKind::Add;
    if (ps.destBlend == Blend::One && ps.sourceBlend == Blend::SourceAlpha)
        return BlendKind::AlphaAdd;
    return BlendKind::General;
}

namespace pixel {

// Depth (float) and alpha (byte) comparisons alike, for one value (true or false) or for lanes of
// them (a mask of all ones where the comparison holds); NaN compares as the operators have it.
template <typename Value>
VESK_INLINE auto Passes(Compare func, Value incoming, Value stored) {
    using Mask = decltype(incoming < stored);
    switch (func) {
        case Compare::Never:
            return Mask{};
        case Compare::Less:
            return incoming < stored;
        case Compare::Equal:
            return incoming == stored;
        case Compare::LessEqual:
            return incoming <= stored;
        case Compare::Greater:
            return incoming > stored;
        case Compare::NotEqual:
            return incoming != stored;
        case Compare::GreaterEqual:
            return incoming >= stored;
        default:
            return Mask{} == Mask{};  // true everywhere
    }
}

template <class Colour>
VESK_INLINE Colour Argument(TextureArg arg, Colour texture, Colour diffuse, Colour current) {
    switch (arg) {
        case TextureArg::Texture:
            return texture;
        case TextureArg::Diffuse:
            return diffuse;
        default:
            return current;
    }
}

// A stage's op on two arguments.
template <class Colour, class ModulateOp, class AddOp>
VESK_INLINE Colour OperateOn(TextureOp op, Colour a1, Colour a2, ModulateOp modulate, AddOp add) {
    switch (op) {
        case TextureOp::SelectArg1:
            return a1;
        case TextureOp::SelectArg2:
            return a2;
        case TextureOp::Modulate:
            return modulate(a1, a2);
        case TextureOp::Add:
            return add(a1, a2);
        default:
            return a2;
    }
}

inline std::uint32_t Operate(TextureOp op, std::uint32_t a1, std::uint32_t a2) {
    return OperateOn(op, a1, a2, argb::Modulate, argb::AddSaturate);
}

// What a texture stage makes of its texel, the diffuse colour and "current" (the stage before's
// result), for one pixel or for lanes: `modulate` and `add` are the channel-wise products and
// saturating sums.
template <class Colour, class ModulateOp, class AddOp>
VESK_INLINE Colour StageColour(const StageOps& st, Colour texel, Colour diffuse, Colour current,
                               ModulateOp modulate, AddOp add) {
    const Colour colour =
        OperateOn(st.colourOp, Argument(st.colourArg1, texel, diffuse, current),
                  Argument(st.colourArg2, texel, diffuse, current), modulate, add);
    const Colour alpha =
        st.alphaOp == TextureOp::Disable
            ? current
            : OperateOn(st.alphaOp, Argument(st.alphaArg1, texel, diffuse, current),
                        Argument(st.alphaArg2, texel, diffuse, current), modulate, add);
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF000000u);
}

// The texture cascade: "current" starts as the diffuse colour; `texels` holds each active
// stage's sample.
inline std::uint32_t Combine(const PixelState& ps, std::uint32_t diffuse,
                             const std::uint32_t* texels) {
    std::uint32_t current = diffuse;
    for (int s = 0; s < ps.stageCount; ++s)
        current = StageColour(ps.stages[s], texels[s], diffuse, current, argb::Modulate,
                              argb::AddSaturate);
    return current;
}

// A blend factor (0…255) from the source alpha, for one pixel or for lanes.
template <class Value>
VESK_INLINE Value Factor(Blend blend, Value sourceAlpha) {
    switch (blend) {
        case Blend::Zero:
            return Value{};
        case Blend::SourceAlpha:
            return sourceAlpha;
        case Blend::InverseSourceAlpha:
            return 255u - sourceAlpha;
        default:
            return Value{} + 255u;
    }
}

// `colour` blended over `dest` as the state says, for one pixel or for lanes: `modulate` and
// `add` are the channel-wise products and saturating sums.
template <class Colour, class ModulateOp, class AddOp>
VESK_INLINE Colour BlendOver(const PixelOps& ops, BlendKind kind, Colour colour, Colour dest,
                             ModulateOp modulate, AddOp add) {
    auto scale = [&](Colour c, Colour factor) {  // every channel times factor (0…255) / 255
        const Colour f = factor | factor << 8;
        return modulate(c, f | f << 16);
    };
    const Colour sourceAlpha = colour >> 24;
    switch (kind) {
        case BlendKind::Add:
            return add(colour, dest);
        case BlendKind::AlphaAdd:
            return add(scale(colour, sourceAlpha), dest);
        case BlendKind::General:
            return add(scale(colour, Factor(ops.sourceBlend, sourceAlpha)),
                       scale(dest, Factor(ops.destBlend, sourceAlpha)));
        default:
            return colour;
    }
}

// Rounds each channel to 5, 6 and 5 bits and widens it back, as a 16-bit buffer stores it.
inline std::uint32_t Quantise565(std::uint32_t argb) {
    auto q = [](std::uint32_t c, std::uint32_t bits) {
        std::uint32_t max = (1u << bits) - 1;
        std::uint32_t n = (c * max + 127) / 255;
        return (n << (8 - bits)) | (n >> (2 * bits - 8));
    };
    return 0xFF000000u | q((argb >> 16) & 0xFF, 5) << 16 | q((argb >> 8) & 0xFF, 6) << 8 |
           q(argb & 0xFF, 5);
}

// What a back buffer keeps of `argb`, for a pixel and a clear alike: 5-6-5 in a 16-bit mode, else
// the colour with its alpha full (the back buffer has no alpha).
inline std::uint32_t StoredColour(bool quantise565, std::uint32_t argb) {
    return quantise565 ? Quantise565(argb) : argb | 0xFF000000u;
}

}  // namespace pixel

}  // namespace vesk::gfx

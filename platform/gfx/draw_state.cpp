/*
 * Decodes the device state into one DrawState per draw. It walks the texture stages until the
 * first whose colour op is disabled or out of range, and binds a stage's texture only when its
 * colour or alpha op reads it. It then reduces the render states to the depth, alpha test,
 * blending, culling, shading and fill settings.
 */
#include "platform/gfx/draw_state.h"

namespace vesk::gfx {

namespace {

// Whether an op on arguments a1 and a2 reads the texture: an op that selects one argument
// reads only that one.
bool ReadsTexture(TextureOp op, TextureArg a1, TextureArg a2) {
    // For example, SelectArg1 with arg1 Current and arg2 Texture reads no texture, while Modulate
    // with either argument Texture does.
    return (op != TextureOp::Disable && op != TextureOp::SelectArg2 && a1 == TextureArg::Texture) ||
           (op != TextureOp::Disable && op != TextureOp::SelectArg1 && a2 == TextureArg::Texture);
}

}  // namespace

DrawState DecodeDrawState(const DeviceState& state, bool depthBuffer) {
    DrawState d;
    for (int s = 0; s < StageCount; ++s) {
        auto colourOp = static_cast<TextureOp>(state.Stage(s, StageState::ColourOp));
        // Any value at or below Disable, or above Add, ends the chain, so later stages are ignored
        // even when enabled; the defaults give stageCount 1.
        if (colourOp <= TextureOp::Disable || colourOp > TextureOp::Add)
            break;
        DrawStage& st = d.stages[s];
        st.colourOp = colourOp;
        st.colourArg1 = static_cast<TextureArg>(state.Stage(s, StageState::ColourArg1));
        st.colourArg2 = static_cast<TextureArg>(state.Stage(s, StageState::ColourArg2));
        st.alphaOp = static_cast<TextureOp>(state.Stage(s, StageState::AlphaOp));
        st.alphaArg1 = static_cast<TextureArg>(state.Stage(s, StageState::AlphaArg1));
        st.alphaArg2 = static_cast<TextureArg>(state.Stage(s, StageState::AlphaArg2));
        if (ReadsTexture(st.colourOp, st.colourArg1, st.colourArg2) ||
            ReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2)) {
            st.texture = state.textures[s].get();
        }
        st.minFilter = static_cast<TextureFilter>(state.Stage(s, StageState::MinFilter));
        st.magFilter = static_cast<TextureFilter>(state.Stage(s, StageState::MagFilter));
        st.mipFilter = static_cast<TextureFilter>(state.Stage(s, StageState::MipFilter));
        st.addressU = static_cast<TextureAddress>(state.Stage(s, StageState::AddressU));
        st.addressV = static_cast<TextureAddress>(state.Stage(s, StageState::AddressV));
        d.stageCount = s + 1;
    }
    d.specular = state.Render(RenderState::SpecularEnable) != 0;
    d.alphaTest = state.Render(RenderState::AlphaTestEnable) != 0;
    // Only the low byte of AlphaRef counts, so 0x1FF compares as 0xFF.
    d.alphaRef = state.Render(RenderState::AlphaRef) & 0xFF;
    d.alphaFunc = static_cast<Compare>(state.Render(RenderState::AlphaFunc));
    // The depth test needs both a depth buffer and ZEnable, and writes also need the test, so
    // ZWriteEnable alone writes nothing.
    d.depthTest = depthBuffer && state.Render(RenderState::ZEnable) != 0;
    d.depthWrite = d.depthTest && state.Render(RenderState::ZWriteEnable) != 0;
    d.depthFunc = static_cast<Compare>(state.Render(RenderState::ZFunc));
    d.sourceBlend = static_cast<Blend>(state.Render(RenderState::SrcBlend));
    d.destBlend = static_cast<Blend>(state.Render(RenderState::DestBlend));
    // Source One with destination Zero leaves the source unchanged, so it counts as no blending
    // even when AlphaBlendEnable is set.
    d.blend = state.Render(RenderState::AlphaBlendEnable) != 0 &&
              !(d.sourceBlend == Blend::One && d.destBlend == Blend::Zero);
    d.cull = static_cast<CullMode>(state.Render(RenderState::CullMode));
    d.flat = state.Render(RenderState::ShadeMode) == StateValue(ShadeMode::Flat);
    d.wireframe = state.Render(RenderState::FillMode) == StateValue(FillMode::Wireframe);
    return d;
}

}  // namespace vesk::gfx

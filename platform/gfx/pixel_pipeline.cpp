// Resolves the device state into the pixel pipeline's per-draw record.
#include "platform/gfx/pixel_pipeline.h"

#include "platform/gfx/resources.h"

namespace vesk::gfx {

// Copies the leading run of active texture stages, building a sampler only for a stage that has a
// texture bound and actually reads it, then copies the render states; with depthBuffer false,
// depth testing and writing stay off whatever the state says.
PixelState MakePixelState(const DeviceState& state, bool depthBuffer, Format backBufferFormat) {
    PixelState ps;
    for (int s = 0; s < StageCount; ++s) {
        auto colourOp = static_cast<TextureOp>(state.Stage(s, StageState::ColourOp));
        // The loop stops at the first stage whose colour op is Disable or outside Disable…Add, so
        // later stages are ignored even if they are set.
        if (colourOp == TextureOp::Disable || colourOp < TextureOp::Disable ||
            colourOp > TextureOp::Add) {
            break;
        }
        StageSetup& st = ps.stages[s];
        st.colourOp = colourOp;
        st.colourArg1 = static_cast<TextureArg>(state.Stage(s, StageState::ColourArg1));
        st.colourArg2 = static_cast<TextureArg>(state.Stage(s, StageState::ColourArg2));
        st.alphaOp = static_cast<TextureOp>(state.Stage(s, StageState::AlphaOp));
        st.alphaArg1 = static_cast<TextureArg>(state.Stage(s, StageState::AlphaArg1));
        st.alphaArg2 = static_cast<TextureArg>(state.Stage(s, StageState::AlphaArg2));
        // An argument counts only if the op reads it: SelectArg2 ignores arg1 and SelectArg1
        // ignores arg2. For example, SelectArg1 with arg2 = Texture does not sample.
        auto uses = [](TextureOp op, TextureArg a1, TextureArg a2) {
            return (op != TextureOp::Disable && op != TextureOp::SelectArg2 &&
                    a1 == TextureArg::Texture) ||
                   (op != TextureOp::Disable && op != TextureOp::SelectArg1 &&
                    a2 == TextureArg::Texture);
        };
        const Texture* texture = state.textures[s].get();
        bool sampled = uses(st.colourOp, st.colourArg1, st.colourArg2) ||
                       uses(st.alphaOp, st.alphaArg1, st.alphaArg2);
        // A bound texture that no op reads, or a read texture with none bound, leaves textured
        // false and the sampler at its default.
        if (texture && sampled) {
            st.textured = true;
            const Texture::Impl& impl = *const_cast<Texture*>(texture)->impl();
            st.sampler =
                MakeSampler(impl.levels.data(), impl.levels.size(),
                            static_cast<TextureFilter>(state.Stage(s, StageState::MinFilter)),
                            static_cast<TextureFilter>(state.Stage(s, StageState::MagFilter)),
                            static_cast<TextureFilter>(state.Stage(s, StageState::MipFilter)),
                            static_cast<TextureAddress>(state.Stage(s, StageState::AddressU)),
                            static_cast<TextureAddress>(state.Stage(s, StageState::AddressV)));
            ps.textured = true;
            // Only the first stage whose sampler needs a level of detail sets lodWidth and
            // lodHeight; later ones keep those sizes.
            if (st.sampler.needsLod && !ps.needsLod) {
                // One level of detail serves all stages, measured in the first such texture.
                ps.needsLod = true;
                ps.lodWidth = st.sampler.levels[0].fwidth;
                ps.lodHeight = st.sampler.levels[0].fheight;
            }
        }
        // Set after each accepted stage, so a break leaves the count of stages before the first
        // disabled one.
        ps.stageCount = s + 1;
    }
    ps.specular = state.Render(RenderState::SpecularEnable) != 0;
    ps.alphaTest = state.Render(RenderState::AlphaTestEnable) != 0;
    // Only the low byte is kept: 0x1FF becomes 0xFF.
    ps.alphaRef = state.Render(RenderState::AlphaRef) & 0xFF;
    ps.alphaFunc = static_cast<Compare>(state.Render(RenderState::AlphaFunc));
    ps.depthTest = depthBuffer && state.Render(RenderState::ZEnable) != 0;
    // Depth writes depend on the depth test, so without a depth buffer neither happens.
    ps.depthWrite = ps.depthTest && state.Render(RenderState::ZWriteEnable) != 0;
    ps.depthFunc = static_cast<Compare>(state.Render(RenderState::ZFunc));
    ps.blend = state.Render(RenderState::AlphaBlendEnable) != 0;
    ps.sourceBlend = static_cast<Blend>(state.Render(RenderState::SrcBlend));
    ps.destBlend = static_cast<Blend>(state.Render(RenderState::DestBlend));
    // A One/Zero blend gives the source colour unchanged, so blending is turned off and KindOf
    // picks Replace.
    if (ps.blend && ps.sourceBlend == Blend::One && ps.destBlend == Blend::Zero)
        ps.blend = false;
    // Only an R5G6B5 back buffer quantises; every other format keeps 8-bit channels.
    ps.quantise565 = backBufferFormat == Format::R5G6B5;
    ps.flat = state.Render(RenderState::ShadeMode) == StateValue(ShadeMode::Flat);
    ps.wireframe = state.Render(RenderState::FillMode) == StateValue(FillMode::Wireframe);
    return ps;
}

}  // namespace vesk::gfx

// The device's default state and the copy that state blocks capture and apply with.
#include "platform/gfx/device_state.h"

namespace vesk::gfx {

namespace {

// Value-initialising with `Matrix m{}` zeroes every element first, so only the diagonal needs
// setting to get the identity.
Matrix Identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

// Render states not set here keep the zero that the value-initialised arrays start with, so for
// example AlphaBlendEnable and SpecularEnable start off.
DeviceState DefaultDeviceState(std::uint32_t width, std::uint32_t height, bool depthBuffer) {
    DeviceState s;
    auto set = [&](RenderState state, std::uint32_t value) {
        s.renderStates[static_cast<std::size_t>(state)] = value;
    };
    set(RenderState::ZEnable, depthBuffer ? 1 : 0);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::ZFunc, StateValue(Compare::LessEqual));
    set(RenderState::FillMode, StateValue(FillMode::Solid));
    set(RenderState::ShadeMode, StateValue(ShadeMode::Gouraud));
    set(RenderState::CullMode, StateValue(CullMode::CounterClockwise));
    set(RenderState::Lighting, 1);
    set(RenderState::ColourVertex, 1);
    set(RenderState::LocalViewer, 1);
    set(RenderState::DiffuseMaterialSource, StateValue(MaterialSource::Colour1));
    set(RenderState::SpecularMaterialSource, StateValue(MaterialSource::Colour2));
    set(RenderState::AmbientMaterialSource, StateValue(MaterialSource::Material));
    set(RenderState::EmissiveMaterialSource, StateValue(MaterialSource::Material));
    set(RenderState::SrcBlend, StateValue(Blend::One));
    set(RenderState::DestBlend, StateValue(Blend::Zero));
    set(RenderState::AlphaFunc, StateValue(Compare::Always));
    // Only stage 0 starts active: it modulates the texture with the incoming colour and takes its
    // alpha from the texture. Every later stage starts disabled, so the default chain is one stage
    // long when decoded.
    for (int stage = 0; stage < StageCount; ++stage) {
        auto& st = s.stageStates[stage];
        auto put = [&](StageState state, std::uint32_t value) {
            st[static_cast<std::size_t>(state)] = value;
        };
        bool first = stage == 0;
        put(StageState::ColourOp, StateValue(first ? TextureOp::Modulate : TextureOp::Disable));
        put(StageState::ColourArg1, StateValue(TextureArg::Texture));
        put(StageState::ColourArg2, StateValue(TextureArg::Current));
        put(StageState::AlphaOp, StateValue(first ? TextureOp::SelectArg1 : TextureOp::Disable));
        put(StageState::AlphaArg1, StateValue(TextureArg::Texture));
        put(StageState::AlphaArg2, StateValue(TextureArg::Current));
        put(StageState::MinFilter, StateValue(TextureFilter::Point));
        put(StageState::MagFilter, StateValue(TextureFilter::Point));
        put(StageState::MipFilter, StateValue(TextureFilter::None));
        put(StageState::AddressU, StateValue(TextureAddress::Wrap));
        put(StageState::AddressV, StateValue(TextureAddress::Wrap));
    }
    for (auto& t : s.transforms)
        t = Identity();
    // Every light starts as a white directional light pointing along +z; lightEnabled stays all
    // false, so none shines until it is enabled.
    for (auto& light : s.lights) {
        light = Light{};
        light.type = LightType::Directional;
        light.diffuse = {1, 1, 1, 0};
        light.direction = {0, 0, 1};
    }
    // The viewport covers the whole back buffer with depth range 0 to 1; for example, 640 × 480
    // gives {0, 0, 640, 480, 0, 1}.
    s.viewport = {0, 0, width, height, 0.0f, 1.0f};
    return s;
}

// Copies only the entries `mask` selects and leaves the rest of `to` untouched. The same routine
// therefore serves either direction between the device state and a block's values.
void CopyStates(const StateMask& mask, const DeviceState& from, DeviceState& to) {
    for (int i = 0; i < RenderStateCount; ++i) {
        if (mask.renderStates[i])
            to.renderStates[i] = from.renderStates[i];
    }
    for (int stage = 0; stage < StageCount; ++stage) {
        for (int i = 0; i < StageStateCount; ++i) {
            // Stage states sit in one flat bitset, stage-major: state i of stage s is bit s *
            // StageStateCount + i, so stage 2, state 3 is bit 2 * StageStateCount + 3.
            if (mask.stageStates[stage * StageStateCount + i]) {
                to.stageStates[stage][i] = from.stageStates[stage][i];
            }
        }
        if (mask.textures[stage])
            to.textures[stage] = from.textures[stage];
    }
    for (int i = 0; i < TransformCount; ++i) {
        if (mask.transforms[i])
            to.transforms[i] = from.transforms[i];
    }
    for (int i = 0; i < LightCount; ++i) {
        if (mask.lights[i])
            to.lights[i] = from.lights[i];
        // A light's parameters and its enable flag are masked separately, so a block may hold
        // either one without the other.
        if (mask.lightEnables[i])
            to.lightEnabled[i] = from.lightEnabled[i];
    }
    if (mask.material)
        to.material = from.material;
    if (mask.viewport)
        to.viewport = from.viewport;
    // Buffer and stride share one flag, as do index buffer and base vertex index, so a block never
    // holds half of either pair.
    if (mask.stream) {
        to.streamBuffer = from.streamBuffer;
        to.streamStride = from.streamStride;
    }
    if (mask.indices) {
        to.indexBuffer = from.indexBuffer;
        to.baseVertexIndex = from.baseVertexIndex;
    }
    if (mask.vertexFormat)
        to.vertexFormat = from.vertexFormat;
}

}  // namespace vesk::gfx

// One draw's state decoded once from the device state: the record both backends read, so
// every rule of decoding (which stages run, which read their texture, the depth test, blending,
// culling and fill) is written here alone. The software backend makes its pixel state from it,
// the OpenGL backend its program key and fixed-function state.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device_state.h"
#include "platform/gfx/types.h"

namespace vesk::gfx {

struct DrawStage {
    TextureOp colourOp = TextureOp::Disable;
    TextureArg colourArg1 = TextureArg::Texture;
    TextureArg colourArg2 = TextureArg::Current;
    TextureOp alphaOp = TextureOp::Disable;
    TextureArg alphaArg1 = TextureArg::Texture;
    TextureArg alphaArg2 = TextureArg::Current;
    // The stage's texture when one is bound and an argument reads it, else null.
    Texture* texture = nullptr;
    TextureFilter minFilter = TextureFilter::Point;
    TextureFilter magFilter = TextureFilter::Point;
    TextureFilter mipFilter = TextureFilter::None;
    TextureAddress addressU = TextureAddress::Wrap;
    TextureAddress addressV = TextureAddress::Wrap;
};

struct DrawState {
    int stageCount = 0;  // stages before the first whose colour op is disable (or unknown)
    std::array<DrawStage, StageCount> stages{};
    bool specular = false;
    bool alphaTest = false;
    std::uint32_t alphaRef = 0;  // 0…255
    Compare alphaFunc = Compare::Always;
    bool depthTest = false;  // there is a depth buffer and the test is on
    bool depthWrite = false;
    Compare depthFunc = Compare::LessEqual;
    bool blend = false;  // off too when the factors are one and zero, which change nothing
    Blend sourceBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    CullMode cull = CullMode::None;
    bool flat = false;
    bool wireframe = false;
};

DrawState DecodeDrawState(const DeviceState& state, bool depthBuffer);

}  // namespace vesk::gfx

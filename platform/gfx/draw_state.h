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

struct DrawStage : StageOps {
    // The stage's texture when one is bound and an argument reads it, else null.
    Texture* texture = nullptr;
    TextureFilter minFilter = TextureFilter::Point;
    TextureFilter magFilter = TextureFilter::Point;
    TextureFilter mipFilter = TextureFilter::None;
    TextureAddress addressU = TextureAddress::Wrap;
    TextureAddress addressV = TextureAddress::Wrap;
};

struct DrawState : PixelOps {
    int stageCount = 0;  // stages before the first whose colour op is disable (or unknown)
    std::array<DrawStage, StageCount> stages{};
    CullMode cull = CullMode::None;
};

DrawState DecodeDrawState(const DeviceState& state, bool depthBuffer);

}  // namespace vesk::gfx

// Everything a device call can set, as one plain record: the device's current state, and
// (with a mask of what it holds) the content of a state block.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/gfx/device_resources.h"
#include "platform/gfx/resource_ref.h"
#include "platform/gfx/types.h"

namespace vesk::gfx {

constexpr int LightCount = 8;
constexpr int RenderStateCount = static_cast<int>(RenderState::Count);
constexpr int StageStateCount = static_cast<int>(StageState::Count);
constexpr int TransformCount = 3;

struct DeviceState {
    std::array<std::uint32_t, RenderStateCount> renderStates{};
    std::array<std::array<std::uint32_t, StageStateCount>, StageCount> stageStates{};
    std::array<ResourceRef<Texture>, StageCount> textures;
    std::array<Matrix, TransformCount> transforms{};
    Material material{};
    std::array<Light, LightCount> lights{};
    std::array<bool, LightCount> lightEnabled{};
    Viewport viewport{};
    ResourceRef<VertexBuffer> streamBuffer;
    std::uint32_t streamStride = 0;
    ResourceRef<IndexBuffer> indexBuffer;
    std::uint32_t baseVertexIndex = 0;
    std::uint32_t vertexFormat = 0;

    std::uint32_t Render(RenderState state) const {
        return renderStates[static_cast<std::size_t>(state)];
    }
    std::uint32_t Stage(int stage, StageState state) const {
        return stageStates[stage][static_cast<std::size_t>(state)];
    }
};

// The defaults of a new device with a back buffer of the given size.
DeviceState DefaultDeviceState(std::uint32_t width, std::uint32_t height, bool depthBuffer);

// Which states a state block holds.
struct StateMask {
    std::bitset<RenderStateCount> renderStates;
    std::bitset<StageCount * StageStateCount> stageStates;
    std::bitset<StageCount> textures;
    std::bitset<TransformCount> transforms;
    std::bitset<LightCount> lights;
    std::bitset<LightCount> lightEnables;
    bool material = false;
    bool viewport = false;
    bool stream = false;
    bool indices = false;
    bool vertexFormat = false;
};

struct StateBlock {
    StateMask holds;
    DeviceState values;
};

// Copies the states `mask` names from `from` into `to`.
void CopyStates(const StateMask& mask, const DeviceState& from, DeviceState& to);

}  // namespace vesk::gfx

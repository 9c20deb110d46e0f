// The device front's inside: current state, state blocks, the backend that draws, and the
// call lock (shared with the device's resources).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/device.h"
#include "platform/gfx/device_resources.h"
#include "platform/gfx/device_state.h"

namespace vesk::platform {
class Presenter;
}

namespace vesk::gfx {

struct Device::Impl {
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    // `backend` for the resources, which may outlive the device; cleared when it goes.
    std::shared_ptr<Backend*> liveBackend = std::make_shared<Backend*>(nullptr);
    platform::Presenter* presenter = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Format format = Format::X8R8G8B8;
    bool depthBuffer = false;
    std::uint32_t maxTextureSize = 4096;
    bool inScene = false;
    std::mutex presentMutex;  // one present at a time, outside `lock`
    std::unique_ptr<Backend> backend;

    DeviceState state;
    bool rehearsing = false;  // draws only announced to the backend (Device::Rehearse)
    bool recording = false;
    StateBlock recorded;
    std::map<StateBlockHandle, StateBlock> blocks;
    StateBlockHandle nextBlock = 1;

    // What the device's resources keep of it.
    DeviceLink Link() const { return {lock, liveBackend}; }
};

}  // namespace vesk::gfx

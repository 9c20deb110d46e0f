// The memory behind textures, vertex buffers and index buffers. Texture levels keep their
// bytes in the texture's own format for locking, and a 32-bit ARGB copy for sampling that
// is refreshed when a level is unlocked (the same memory for A8R8G8B8).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/device_resources.h"

namespace vesk::gfx {

struct TextureLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;              // bytes per row of `bytes`
    std::vector<std::uint32_t> storage;   // native texels, 32-bit aligned
    std::vector<std::uint32_t> expanded;  // ARGB texels of a 16-bit or X8 format
    bool locked = false;

    // ARGB texels for sampling, rows of `width`.
    const std::uint32_t* Texels() const {
        return expanded.empty() ? storage.data() : expanded.data();
    }
};

struct Texture::Impl {
    Format format = Format::Unknown;
    std::vector<TextureLevel> levels;
    std::uint64_t id = 0;       // unique in the process: a backend's key for its copy
    std::uint32_t version = 0;  // raised by every unlock, so a backend sees a stale copy
    // Set by a backend that keeps a copy, which it forgets when the texture goes.
    std::function<void(std::uint64_t id)> onRelease;
};

struct VertexBuffer::Impl {
    std::vector<std::uint8_t> bytes;
    bool locked = false;
};

struct IndexBuffer::Impl {
    std::vector<std::uint8_t> bytes;
    bool locked = false;
};

// Refreshes the sampling copy of a level after its native bytes changed.
void ExpandLevel(Format format, TextureLevel& level);

}  // namespace vesk::gfx

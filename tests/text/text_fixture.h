// Shared pieces of the text tests: a small device that keeps its frames, and a font whose atlas
// is built on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/device.h"
#include "text/glyph_atlas.h"
#include "text/screen_font.h"

namespace vesk::text::test {

inline gfx::Device* MakeDevice(std::uint32_t width, std::uint32_t height,
                               std::uint32_t maxTextureSize = 4096) {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    return new gfx::Device(parameters, nullptr, maxTextureSize);
}

// A device and a font with its atlas built on it; released in order at the end.
struct FontRig {
    FontRig(std::uint32_t points, std::uint32_t style = StyleBold, std::uint32_t width = 640,
            std::uint32_t height = 480, std::uint32_t maxTextureSize = 4096)
        : device(MakeDevice(width, height, maxTextureSize)), font("As seen on TV", points, style) {
        result = BuildGlyphAtlas(font, *device);
    }
    ~FontRig() {
        ReleaseGlyphAtlas(font);
        device->Release();
    }
    FontRig(const FontRig&) = delete;
    FontRig& operator=(const FontRig&) = delete;

    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels(device->BackBufferWidth() * device->BackBufferHeight());
        device->ReadBackBuffer(pixels.data());
        return pixels;
    }

    gfx::Device* device;
    ScreenFont font;
    gfx::Result result = gfx::Result::Fail;
};

}  // namespace vesk::text::test

// The 256 × 256 image every generator layer, picture and texture uses: 65536 A8R8G8B8 pixels
// (alpha in bits 24–31, blue in bits 0–7), row-major from the top, pixel (x, y) at y × 256 + x.
#pragma once

#include <array>
#include <cstdint>

namespace vesk::assets {

constexpr int ImageSize = 256;
constexpr int ImagePixels = ImageSize * ImageSize;

struct Image {
    std::array<std::uint32_t, ImagePixels> pixels{};

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * ImageSize + x]; }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * ImageSize + x];
    }
};

}  // namespace vesk::assets

// The program's icon as the windows take it: square, 4 bytes a pixel (red, green, blue,
// alpha), rows from the top. Empty pixels: the windows keep the desktop's default.
#pragma once

#include <cstdint>
#include <span>

namespace vesk::platform {

struct WindowIcon {
    std::span<const std::uint8_t> rgba;
    int size = 0;

    bool Usable() const {
        return size > 0 && rgba.size() == static_cast<std::size_t>(size) * size * 4;
    }
};

}  // namespace vesk::platform

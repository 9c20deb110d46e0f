/*
 * Shrinks a packed square image to half its side, averaging each 2 × 2 block four channels at a
 * time.
 */
#include "assets/halve_image.h"

namespace vesk::assets {

namespace {

// Every byte halved, rounding down, with no bit crossing into the byte below.
constexpr std::uint32_t Half(std::uint32_t x) {
    // The mask drops the bit each byte receives from the byte above, so 0x00000100 halves to 0.
    return (x >> 1) & 0x7F7F7F7Fu;
}

}  // namespace

void HalveImage(const std::uint32_t* source, std::uint32_t* destination, int size) {
    const int half = size / 2;
    for (int r = 0; r < half; ++r) {
        const std::uint32_t* top = source + static_cast<std::ptrdiff_t>(2 * r) * size;
        const std::uint32_t* below = top + size;
        std::uint32_t* out = destination + static_cast<std::ptrdiff_t>(r) * half;
        for (int c = 0; c < half; ++c) {
            // Halved bytes are at most 127, so every sum stays within its own byte without
            // carrying.
            const std::uint32_t upper = Half(Half(top[2 * c]) + Half(top[2 * c + 1]));
            const std::uint32_t lower = Half(Half(below[2 * c]) + Half(below[2 * c + 1]));
            out[c] = upper + lower;
        }
    }
}

}  // namespace vesk::assets

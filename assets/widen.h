// Widen: a channel value 0..255 stretched to 12 bits (0..4095), so that the product of two
// widened values shifted right by 16 lands back in 0..255. The fixed-point mixes and the
// '*' blend work on widened values.
#pragma once

#include <cstdint>

namespace vesk::assets {

constexpr std::int32_t Widen(std::uint32_t v) {
    return static_cast<std::int32_t>((v * 257u) >> 4);
}

}  // namespace vesk::assets

// The texture generator's own random numbers: a 32-bit state, xor, rotate, and a 64-bit
// multiply folded back to 32 bits. Callers use the low byte of each result.
#pragma once

#include <cstdint>

namespace vesk::assets {

// One step of the generator; returns the new state.
constexpr std::uint32_t TextureRandom(std::uint32_t& state) {
    std::uint32_t s = state ^ 0x26EA7561u;
    s = (s << 3) | (s >> 29);
    const std::uint64_t product = static_cast<std::uint64_t>(s) * 0x2678391Du;
    s = static_cast<std::uint32_t>(product) ^ static_cast<std::uint32_t>(product >> 32);
    state = s;
    return s;
}

constexpr void SeedTextureRandom(std::uint32_t& state, std::uint32_t value) {
    state = value;
}

}  // namespace vesk::assets

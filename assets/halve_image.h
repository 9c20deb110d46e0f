// HalveImage: one mip step. Each output pixel averages a 2 × 2 block with every byte halved
// before each add, so the four channels are filtered together in one 32-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::assets {

// Writes the (size / 2) × (size / 2) image of the packed size × size source into the packed
// destination. Per channel: ⌊(⌊a/2⌋ + ⌊b/2⌋) / 2⌋ + ⌊(⌊c/2⌋ + ⌊d/2⌋) / 2⌋.
void HalveImage(const std::uint32_t* source, std::uint32_t* destination, int size);

}  // namespace vesk::assets

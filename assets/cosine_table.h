// CosineTable: one cosine period over 256 steps, scaled to 0..255 (entry i =
// trunc((cos(i × K) + 1) × 127.5), K the float nearest 2π/256). Shared by the wave, warp,
// ray and remap operations.
#pragma once

#include <array>
#include <cstdint>

namespace vesk::assets {

using CosineTableEntries = std::array<std::int32_t, 256>;

// The process-wide table; all zero until BuildCosineTable has run.
extern CosineTableEntries CosineTable;

// Fills CosineTable. Cheap and idempotent; the shell calls it once at start-up.
void BuildCosineTable();

}  // namespace vesk::assets

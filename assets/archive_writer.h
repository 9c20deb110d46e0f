// Writing archives: the packer's output and the fixtures of tests and fuzzing. The inverse of
// ParseArchive; it writes whatever it is given, in order, with no check of the contents.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assets/asset_tag.h"

namespace vesk::assets {

struct ArchiveChunk {
    AssetTag tag = 0;
    std::uint8_t type = 0;  // type letter: 'P', 'T', 'M', 'R' or 'O'
    std::vector<std::uint8_t> payload;
};

// The archive of the chunks: a count byte, then each chunk's tag, type, length and payload.
// Holds at most 255 chunks (the count is one byte); returns an empty vector for more.
std::vector<std::uint8_t> WriteArchive(std::span<const ArchiveChunk> chunks);

}  // namespace vesk::assets

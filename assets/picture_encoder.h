// Encoding pictures in the palette form that DecodePicture reads: at most 16 colours, every
// row either a repeat of the first earlier row with the same pixels or a literal row. Used by
// the archive packer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk::assets {

// The payload of a width × height picture of A8R8G8B8 pixels (row-major, top row first). The
// palette lists the colours in order of first appearance; unused entries are 0. Literal rows
// carry the lead byte 255. Nothing when the picture cannot be encoded: more than 16 colours,
// an odd width (its last pixel has no nibble), more than 256 rows (a lead byte cannot name a
// later row literal), or a side of 0 or above 65535.
std::optional<std::vector<std::uint8_t>> EncodePicture(int width, int height,
                                                       std::span<const std::uint32_t> pixels);

}  // namespace vesk::assets

// Archive bytes from a list of chunks, all numbers little-endian.
#include "assets/archive_writer.h"

namespace vesk::assets {
namespace {

// Writes the word low byte first, so 0x11223344 becomes 44 33 22 11, the byte order ParseArchive
// reads tags and lengths in.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> WriteArchive(std::span<const ArchiveChunk> chunks) {
    // The count is a single byte, so more than 255 chunks cannot be written, and an empty vector
    // is the only sign of it.
    if (chunks.size() > 255)
        return {};
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(chunks.size()));
    for (const ArchiveChunk& chunk : chunks) {
        AppendWord(out, chunk.tag);
        out.push_back(chunk.type);
        AppendWord(out, static_cast<std::uint32_t>(chunk.payload.size()));
        out.insert(out.end(), chunk.payload.begin(), chunk.payload.end());
    }
    return out;
}

}  // namespace vesk::assets

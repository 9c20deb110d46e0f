// The asset archive: one byte block of tagged chunks (pictures, texture recipes, raw bytes,
// point lists) parsed into a directory of records whose data is built lazily, the first time a
// chunk is asked for by tag. Not the picture format (picture_decoder.h) nor the recipe
// interpreter; a recipe chunk only hands its payload to it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assets/asset_tag.h"

namespace vesk::assets {

// Chunk type letters.
constexpr std::uint32_t PictureChunk = 'P';
constexpr std::uint32_t RecipeChunk = 'T';
constexpr std::uint32_t RawChunk = 'R';
constexpr std::uint32_t RawChunkAlternative = 'M';
constexpr std::uint32_t PointListChunk = 'O';

// Bytes before a chunk's payload: tag (4), type letter (1), payload length (4, little-endian).
constexpr std::size_t ChunkHeaderSize = 9;

struct Point2 {
    float x = 0;
    float y = 0;
};

// One chunk of the archive. The built data lives in the member that matches the type letter;
// a type that builds nothing (or an empty result) leaves all three empty.
struct AssetRecord {
    AssetTag tag = 0;
    std::vector<std::uint8_t> payload;  // copy of the chunk's payload; released after the build
    std::int32_t payloadLength = 0;     // the chunk's length; 0 after the build
    std::vector<std::uint32_t> pixels;  // 'P': width × height A8R8G8B8; 'T': the 256 × 256 image
    std::vector<std::uint8_t> bytes;    // 'M', 'R': the payload, byte for byte
    std::vector<Point2> points;         // 'O': the decoded points
    std::int32_t dataSize = 0;          // bytes of built data
    std::uint32_t built = 0;            // 1 once BuildAsset has run
    std::uint32_t dimensions = 0;       // 'P': width in the low 16 bits, height in the high 16
    std::uint32_t type = 0;             // the type letter, zero-extended
};

inline int PictureWidth(const AssetRecord& record) {
    return record.dimensions & 0xFFFF;
}
inline int PictureHeight(const AssetRecord& record) {
    return record.dimensions >> 16;
}

// The directory of one archive. Records keep their addresses once parsed: FindAsset hands out
// pointers to them and building one recipe may build the pictures it names.
struct AssetDirectory {
    std::vector<AssetRecord> records;
};

// The archive the show runs on, filled once at start-up.
extern AssetDirectory ShowArchive;

// Replaces the directory with one record per chunk, payloads copied, nothing built. The count
// byte is an upper bound: a chunk whose header or payload runs past the end of the bytes ends
// the directory with the chunks before it.
void ParseArchive(AssetDirectory& directory, std::span<const std::uint8_t> archive);

// The first record with the tag, built if it was not yet; null when no record has the tag.
AssetRecord* FindAsset(AssetDirectory& directory, AssetTag tag);

// The picture chunk with the tag, decoded if it was not yet: what recipes paste and tile. Null
// when the first record with the tag is no picture or holds no image. Unlike FindAsset it never
// builds another type: a recipe chunk built inside a running recipe would overwrite the shared
// generator workspace under it.
const AssetRecord* FindPicture(AssetDirectory& directory, AssetTag tag);

// Builds the record's data once and releases its payload; a second call does nothing. A recipe
// runs in the process's generator workspace and finds its pictures in the same directory.
void BuildAsset(AssetDirectory& directory, AssetRecord& record);

// The builder of 'O' chunks: count C, origin x and y, then C (x, y) byte pairs, each point
// stored as (byte − origin) / 255. A payload cut short keeps the whole points it holds.
void DecodePointList(AssetRecord& record);

}  // namespace vesk::assets

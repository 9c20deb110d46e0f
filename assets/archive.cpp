// Parsing the archive into its directory and building each chunk's data on first use.
#include "assets/archive.h"

#include "assets/generator_workspace.h"
#include "assets/picture_decoder.h"
#include "assets/recipe.h"

namespace vesk::assets {

// The process-wide directory that ParseArchive fills at start-up.
AssetDirectory ShowArchive;

namespace {

// Reads a little-endian 32-bit word. The top byte is widened first, so shifting it by 24 can't
// overflow a signed int.
std::uint32_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The point coordinates' scale: the single-precision value nearest 1/255.
constexpr float PointScale = 0.003921569f;

// Runs the recipe in the process's workspace; its pictures come from the same directory.
void BuildRecipe(AssetDirectory& directory, AssetRecord& record) {
    // Pictures are built on demand. A missing or non-picture tag gives an empty view.
    const PictureLookup pictures = [&directory](AssetTag tag) {
        const AssetRecord* picture = FindPicture(directory, tag);
        if (!picture)
            return PictureView{};
        return PictureView{picture->pixels.data(), PictureWidth(*picture), PictureHeight(*picture)};
    };
    const Image& texture = RunRecipe(TheGeneratorWorkspace(), record.payload, pictures);
    // RunRecipe returns a reference, so the pixels are copied into the record before the workspace
    // serves another recipe.
    record.pixels.assign(texture.pixels.begin(), texture.pixels.end());
    record.dataSize = static_cast<std::int32_t>(record.pixels.size() * sizeof(std::uint32_t));
}

}  // namespace

void ParseArchive(AssetDirectory& directory, std::span<const std::uint8_t> archive) {
    directory.records.clear();
    if (archive.empty())
        return;
    // The first byte is the chunk count, so an archive holds at most 255 chunks.
    const std::size_t count = archive[0];
    directory.records.reserve(count);
    std::size_t at = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // A truncated header ends parsing; the records read so far are kept.
        if (archive.size() - at < ChunkHeaderSize)
            break;
        // The length word sits at offset 5, after the tag word and the type byte.
        const std::uint32_t length = ReadWord(archive, at + 5);
        // The length must fit the bytes left and the record's signed 32-bit field.
        if (length > archive.size() - at - ChunkHeaderSize || length > 0x7FFFFFFFu)
            break;
        AssetRecord& record = directory.records.emplace_back();
        record.tag = ReadWord(archive, at);
        record.type = archive[at + 4];
        record.payloadLength = static_cast<std::int32_t>(length);
        const auto payload = archive.subspan(at + ChunkHeaderSize, length);
        record.payload.assign(payload.begin(), payload.end());
        at += ChunkHeaderSize + length;
    }
}

const AssetRecord* FindPicture(AssetDirectory& directory, AssetTag tag) {
    for (AssetRecord& record : directory.records) {
        if (record.tag != tag)
            continue;
        // Only the first record with the tag is considered. A non-picture type gives null without
        // building it.
        if (record.type != PictureChunk)
            return nullptr;
        if (!record.built)
            BuildAsset(directory, record);
        // Null also when decoding left no pixels.
        return record.pixels.empty() ? nullptr : &record;
    }
    return nullptr;
}

AssetRecord* FindAsset(AssetDirectory& directory, AssetTag tag) {
    for (AssetRecord& record : directory.records) {
        if (record.tag == tag) {
            if (!record.built)
                BuildAsset(directory, record);
            return &record;
        }
    }
    return nullptr;
}

void BuildAsset(AssetDirectory& directory, AssetRecord& record) {
    if (record.built)
        return;
    switch (record.type) {
        case RawChunk:
        case RawChunkAlternative:
            record.dataSize = record.payloadLength;
            record.bytes = record.payload;
            break;
        case PointListChunk:
            DecodePointList(record);
            break;
        case PictureChunk:
            DecodePicture(record);
            break;
        case RecipeChunk:
            BuildRecipe(directory, record);
            break;
        default:
            break;  // unknown types build nothing
    }
    // The payload is dropped and built is set even for unknown types, so each record builds only
    // once and can't be rebuilt.
    record.payload.clear();
    record.payload.shrink_to_fit();
    record.payloadLength = 0;
    record.built = 1;
}

void DecodePointList(AssetRecord& record) {
    const std::span<const std::uint8_t> payload(record.payload);
    record.points.clear();
    record.dataSize = 0;
    if (payload.size() < 3)
        return;
    // The count byte is capped by the pairs actually present: a 9-byte payload whose count byte is
    // 10 yields (9 - 3) / 2 = 3 points.
    const std::size_t count = std::min<std::size_t>(payload[0], (payload.size() - 3) / 2);
    const int originX = payload[1];
    const int originY = payload[2];
    record.points.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Coordinates are offset from the origin and scaled by about 1/255. A byte of 255 with
        // origin 0 gives about 1.0; a byte of 0 with origin 128 gives about -0.502.
        record.points[i].x = static_cast<float>(payload[3 + 2 * i] - originX) * PointScale;
        record.points[i].y = static_cast<float>(payload[4 + 2 * i] - originY) * PointScale;
    }
    record.dataSize = static_cast<std::int32_t>(count * sizeof(Point2));
}

}  // namespace vesk::assets

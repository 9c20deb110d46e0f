// Picture chunks to 32-bit images. Every read is checked against the payload, so a short or
// damaged picture decodes as far as its bytes go and leaves the rest transparent black.
#include "assets/picture_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace vesk::assets {
namespace {

std::uint32_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Pixel i is bit (i mod 8) of byte i / 8, least significant bit first; rows are not padded.
void DecodeBits(std::span<const std::uint8_t> bits, std::span<std::uint32_t> image) {
    std::size_t count = std::min(image.size(), bits.size() * 8);
    for (std::size_t i = 0; i < count; ++i) {
        image[i] = (bits[i >> 3] >> (i & 7)) & 1 ? 0xFFFFFFFFu : 0u;
    }
}

// Each row starts with a lead byte c: below the row's index it copies row c, otherwise
// width / 2 bytes of two 4-bit palette indices follow, left pixel in the high nibble.
void DecodePalette(std::span<const std::uint8_t> body, int width, int height,
                   std::span<std::uint32_t> image) {
    if (body.size() < PaletteEntries * 4)
        return;
    std::array<std::uint32_t, PaletteEntries> palette;
    for (std::size_t i = 0; i < PaletteEntries; ++i)
        palette[i] = ReadWord(body, i * 4);

    const std::size_t rowWidth = static_cast<std::size_t>(width);
    const std::size_t pairs = rowWidth / 2;
    std::size_t at = PaletteEntries * 4;
    for (int row = 0; row < height; ++row) {
        if (at >= body.size())
            return;
        const int lead = body[at++];
        std::uint32_t* out = image.data() + row * rowWidth;
        if (lead < row) {
            std::memcpy(out, image.data() + lead * rowWidth, rowWidth * sizeof(std::uint32_t));
            continue;
        }
        const std::size_t available = std::min(pairs, body.size() - at);
        for (std::size_t i = 0; i < available; ++i) {
            const std::uint8_t both = body[at + i];
            out[2 * i] = palette[both >> 4];
            out[2 * i + 1] = palette[both & 15];
        }
        at += available;
    }
}

}  // namespace

void DecodePicture(AssetRecord& record) {
    const std::span<const std::uint8_t> payload(record.payload);
    record.dataSize = 0;
    record.pixels.clear();
    if (payload.size() < PictureHeaderSize)
        return;

    record.dimensions = ReadWord(payload, 0);
    const int width = PictureWidth(record);
    const int height = PictureHeight(record);
    const std::uint32_t count = static_cast<std::uint32_t>(width) * height;
    if (count == 0 || count > MaxPicturePixels)
        return;

    record.pixels.assign(count, 0u);
    record.dataSize = static_cast<std::int32_t>(count * 4);
    const auto body = payload.subspan(PictureHeaderSize);
    switch (payload[4]) {
        case BitEncoding:
            DecodeBits(body, record.pixels);
            break;
        case PaletteEncoding:
            DecodePalette(body, width, height, record.pixels);
            break;
        default:
            break;  // an unknown encoding keeps the image transparent black
    }
}

}  // namespace vesk::assets

// Decoding of picture chunks into 32-bit images. A picture payload starts with its width and
// height (16 bits each, little-endian) and an encoding byte: '1' one bit per pixel over the
// whole picture, '2' a 16-entry palette and rows that are literal or copies of earlier rows.
#pragma once

#include <cstdint>

#include "assets/archive.h"

namespace vesk::assets {

constexpr std::uint8_t BitEncoding = '1';
constexpr std::uint8_t PaletteEncoding = '2';

// Offsets inside a picture payload.
constexpr std::size_t PictureHeaderSize = 5;  // width, height, encoding
constexpr std::size_t PaletteEntries = 16;
constexpr std::size_t PaletteRowsOffset = PictureHeaderSize + PaletteEntries * 4;

// Larger pictures build no image: nothing can use more than the biggest texture, and the
// palette encoding lets a few kilobytes claim gigabytes.
constexpr std::uint32_t MaxPicturePixels = 4096u * 4096u;

// Sets the record's dimensions, dataSize and pixels from its payload. Decoding stops where the
// payload ends; pixels it does not reach stay 0 (transparent black), as do all pixels of an
// unknown encoding and the last pixel of each literal row of an odd-width palette picture
// (pinned by PictureDecoderTest.OddWidthsLeaveTheLastPixelOfLiteralRows).
void DecodePicture(AssetRecord& record);

}  // namespace vesk::assets

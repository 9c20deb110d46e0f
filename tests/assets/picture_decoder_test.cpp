// Picture payloads to images: both encodings, row repeats, and payloads that are odd or short.
#include "assets/picture_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk::assets {
namespace {

// The value bit pictures give a set bit; a clear bit gives 0.
constexpr std::uint32_t White = 0xFFFFFFFFu;

// Writes the word little-endian, lowest byte first.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// The header is one word, with the width in the low 16 bits and the height in the high 16,
// followed by the encoding byte. Pixel data therefore starts at offset 5. A width above 0xFFFF
// would run into the height.
std::vector<std::uint8_t> Header(int width, int height, std::uint8_t encoding) {
    std::vector<std::uint8_t> out;
    AppendWord(out, static_cast<std::uint32_t>(width | height << 16));
    out.push_back(encoding);
    return out;
}

// Palette entry i is 0xFF0000i0 + i, except entry 15, which has alpha 0.
std::uint32_t Colour(int i) {
    return i == 15 ? 0x00123456u : 0xFF000000u | static_cast<std::uint32_t>(i << 4 | i);
}

// Adds the 16 palette words after the header, making 5 + 64 = 69 bytes before the first row.
std::vector<std::uint8_t> PaletteHeader(int width, int height) {
    auto out = Header(width, height, PaletteEncoding);
    for (int i = 0; i < 16; ++i)
        AppendWord(out, Colour(i));
    return out;
}

// Wraps the payload in a 'P' record whose payloadLength matches its size, then decodes it in
// place. The caller reads dimensions, dataSize and pixels from the returned copy.
AssetRecord Decode(std::vector<std::uint8_t> payload) {
    AssetRecord record;
    record.type = 'P';
    record.payload = std::move(payload);
    record.payloadLength = static_cast<std::int32_t>(record.payload.size());
    DecodePicture(record);
    return record;
}

// Read from bit 0 upwards, 0b1010'0011 gives 1,1,0,0,0,1,0,1 for pixels 0..7. Pixel 8 takes bit 0
// of the next byte. dataSize is 9 pixels × 4 bytes = 36.
TEST(PictureDecoderTest, BitPicturesReadLeastSignificantBitFirstAcrossRows) {
    // 3 × 3: pixels 0..7 from the first byte, pixel 8 from bit 0 of the second.
    auto payload = Header(3, 3, BitEncoding);
    payload.push_back(0b1010'0011);
    payload.push_back(0b1111'1111);  // only bit 0 belongs to the picture
    const AssetRecord record = Decode(payload);
    EXPECT_EQ(record.dimensions, 3u | 3u << 16);
    EXPECT_EQ(PictureWidth(record), 3);
    EXPECT_EQ(PictureHeight(record), 3);
    EXPECT_EQ(record.dataSize, 36);
    EXPECT_EQ(record.pixels,
              (std::vector<std::uint32_t>{White, White, 0, 0, 0, White, 0, White, White}));
}

// Each row starts with a lead byte. A lead below the row's index makes the row a copy of that
// earlier row, with no data following. Otherwise width / 2 bytes follow, each holding two indices
// with the high nibble first, so 0x6F gives 6 then 15. Row 4's lead of 200 is not below 4, so the
// row is literal.
TEST(PictureDecoderTest, PaletteRowsAreLiteralOrCopiesOfAnyEarlierRow) {
    auto payload = PaletteHeader(4, 5);
    payload.insert(payload.end(), {
                                      0, 0x01, 0x23,    // row 0: lead 0 = index: literal
                                      1, 0x45, 0x6F,    // row 1: lead 1 = index: literal
                                      0,                // row 2: copy of row 0
                                      0,                // row 3: copy of row 0, not of row 2
                                      200, 0xFE, 0xDC,  // row 4: literal
                                  });
    const AssetRecord record = Decode(payload);
    ASSERT_EQ(record.pixels.size(), 20u);
    const auto row = [&](int r) {
        return std::vector<std::uint32_t>(record.pixels.begin() + 4 * r,
                                          record.pixels.begin() + 4 * r + 4);
    };
    const std::vector<std::uint32_t> row0 = {Colour(0), Colour(1), Colour(2), Colour(3)};
    EXPECT_EQ(row(0), row0);
    EXPECT_EQ(row(1), (std::vector<std::uint32_t>{Colour(4), Colour(5), Colour(6), Colour(15)}));
    // Palette entries are used as stored, so an entry with alpha 0 yields transparent pixels.
    EXPECT_EQ(row(1)[3], 0x00123456u);  // alpha 0 in the palette stays transparent
    EXPECT_EQ(row(2), row0);
    EXPECT_EQ(row(3), row0);
    EXPECT_EQ(row(4), (std::vector<std::uint32_t>{Colour(15), Colour(14), Colour(13), Colour(12)}));
}

// A literal row 3 wide holds 3 / 2 = 1 byte, so 0x12 fills pixels 0 and 1 and pixel 2 stays 0. Row
// 1's lead of 0 copies row 0, including that zero.
TEST(PictureDecoderTest, OddWidthsLeaveTheLastPixelOfLiteralRows) {
    auto payload = PaletteHeader(3, 2);
    payload.insert(payload.end(), {255, 0x12, 0});  // row 1 copies row 0
    const AssetRecord record = Decode(payload);
    EXPECT_EQ(record.pixels,
              (std::vector<std::uint32_t>{Colour(1), Colour(2), 0, Colour(1), Colour(2), 0}));
}

// An unknown encoding byte still sets dimensions and dataSize (8 pixels × 4 = 32). It ignores the
// 40 data bytes and leaves every pixel 0.
TEST(PictureDecoderTest, UnknownEncodingsGiveATransparentBlackImage) {
    auto payload = Header(4, 2, '0');
    payload.insert(payload.end(), 40, 0x77);
    const AssetRecord record = Decode(payload);
    EXPECT_EQ(record.dimensions, 4u | 2u << 16);
    EXPECT_EQ(record.dataSize, 32);
    EXPECT_EQ(record.pixels, std::vector<std::uint32_t>(8, 0u));
}

// The "palette cut" case stops one byte short of the 64 palette bytes, so all pixels stay 0 even
// though every byte is 0xFF. The "row cut" case gives a 4-wide row one of its two bytes, so only
// its first two pixels are set.
TEST(PictureDecoderTest, ShortPayloadsDecodeAsFarAsTheyGo) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::vector<std::uint32_t> pixels;
    };
    auto bits = Header(4, 3, BitEncoding);
    bits.push_back(0xFF);  // 8 of 12 pixels
    auto noPalette = Header(2, 2, PaletteEncoding);
    noPalette.insert(noPalette.end(), 63, 0xFF);
    auto oneRow = PaletteHeader(2, 2);
    oneRow.insert(oneRow.end(), {255, 0x12});
    auto halfRow = PaletteHeader(4, 1);
    halfRow.insert(halfRow.end(), {255, 0x12});
    const Case cases[] = {
        {"bits", bits, {White, White, White, White, White, White, White, White, 0, 0, 0, 0}},
        {"palette cut", noPalette, {0, 0, 0, 0}},
        {"rows missing", oneRow, {Colour(1), Colour(2), 0, 0}},
        {"row cut", halfRow, {Colour(1), Colour(2), 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.payload).pixels, c.pixels) << c.name;
    }
}

// "No header" has four bytes and no encoding byte, and leaves dimensions 0. The other cases keep
// their stated dimensions but get no pixels. The test pins 4096 × 4097 as past the decoder's size
// limit, whatever the encoding byte.
TEST(PictureDecoderTest, PicturesWithoutPixelsBuildNoImage) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::uint32_t dimensions;
    };
    auto huge = Header(0xFFFF, 0xFFFF, PaletteEncoding);
    const Case cases[] = {
        {"no header", {4, 0, 4, 0}, 0},
        {"zero width", Header(0, 7, PaletteEncoding), 7u << 16},
        {"zero height", Header(7, 0, BitEncoding), 7u},
        {"too large", huge, 0xFFFFFFFFu},
        {"just too large", Header(4096, 4097, '0'), 4096u | 4097u << 16},
    };
    for (const Case& c : cases) {
        const AssetRecord record = Decode(c.payload);
        EXPECT_TRUE(record.pixels.empty()) << c.name;
        EXPECT_EQ(record.dataSize, 0) << c.name;
        EXPECT_EQ(record.dimensions, c.dimensions) << c.name;
    }
}

}  // namespace
}  // namespace vesk::assets

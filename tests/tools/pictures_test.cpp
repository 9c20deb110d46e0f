// The six committed pictures: 256 × 256, at most 16 colours (and clearly more than a few, since
// they are rendered scenes), and unchanged by the archive's picture encoding.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/picture_decoder.h"
#include "assets/picture_encoder.h"

namespace {

// A decoded picture; indexed records whether the file itself used a palette, before it was
// expanded to full colour.
struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<std::uint32_t> pixels;  // A8R8G8B8
};

bool ReadPicture(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The stored format is read before it is overwritten with the one wanted for decoding.
    picture.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Asks libpng to expand any palette to 8-bit B, G, R, A bytes, which the loop below packs into
    // one word per pixel.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng lay rows out packed, and a null background keeps alpha as
    // stored.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint8_t* p = &bytes[4 * i];
        // B, G, R, A become 0xAARRGGBB, so opaque pure red reads as 0xFFFF0000; the alpha byte is
        // widened first so shifting it by 24 stays unsigned.
        picture.pixels[i] = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
    }
    return true;
}

// The six pictures, each read from data/pictures/ under its tag with a .png suffix.
const char* const Tags[] = {"LOGO", "PIC0", "PIC1", "PIC2", "PIC3", "PIC4"};

TEST(Pictures, AreSixteenColourPalettePicturesOf256Squared) {
    for (const char* tag : Tags) {
        SCOPED_TRACE(tag);
        Picture picture;
        ASSERT_TRUE(ReadPicture(std::string("data/pictures/") + tag + ".png", picture));
        EXPECT_TRUE(picture.indexed) << "not a palette PNG";
        EXPECT_EQ(picture.width, 256);
        EXPECT_EQ(picture.height, 256);
        // Distinct colours are counted on the expanded pixels, alpha included.
        std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
        EXPECT_LE(colours.size(), 16u);
        EXPECT_GE(colours.size(), 10u) << "too flat for a rendered scene";
        // Every colour must be fully opaque.
        for (std::uint32_t c : colours)
            EXPECT_EQ(c >> 24, 0xFFu) << "transparent colour";
    }
}

TEST(Pictures, SurviveThePackersEncodingPixelForPixel) {
    for (const char* tag : Tags) {
        SCOPED_TRACE(tag);
        Picture picture;
        ASSERT_TRUE(ReadPicture(std::string("data/pictures/") + tag + ".png", picture));
        // Encodes, then decodes through an asset record, which must give back exactly the same
        // pixel values.
        auto payload = vesk::assets::EncodePicture(picture.width, picture.height, picture.pixels);
        ASSERT_TRUE(payload.has_value());
        vesk::assets::AssetRecord record;
        record.payload = *payload;
        record.payloadLength = static_cast<std::int32_t>(payload->size());
        vesk::assets::DecodePicture(record);
        EXPECT_EQ(vesk::assets::PictureWidth(record), 256);
        EXPECT_EQ(vesk::assets::PictureHeight(record), 256);
        EXPECT_TRUE(record.pixels == picture.pixels) << "decoded pixels differ";
    }
}

// The floor repeats the logo side by side, so its lettering must keep clear of the edges.
TEST(Pictures, LogoLetteringKeepsClearOfTheEdges) {
    Picture logo;
    ASSERT_TRUE(ReadPicture("data/pictures/LOGO.png", logo));
    // Integer luma with weights of 30, 59 and 11 per cent: white gives 255, pure red 76.
    auto brightness = [](std::uint32_t c) {
        return ((c >> 16 & 0xFF) * 30 + (c >> 8 & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
    };
    std::uint32_t edge = 0, inside = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint32_t b = brightness(logo.pixels[static_cast<std::size_t>(y) * 256 + x]);
            // The border is the outer four pixels on each side; the conditional lvalue below then
            // raises whichever of edge and inside this pixel belongs to.
            bool border = x < 4 || y < 4 || x >= 252 || y >= 252;
            (border ? edge : inside) = std::max(border ? edge : inside, b);
        }
    // Nothing at the border may be brighter than 109, while the inside must reach above 200, so
    // bright lettering exists and stays clear of the edges.
    EXPECT_LT(edge, 110u) << "lettering reaches the edge";
    EXPECT_GT(inside, 200u) << "no bright lettering at all";
}

}  // namespace

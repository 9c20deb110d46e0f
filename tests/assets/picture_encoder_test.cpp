// The packer's palette encoding, checked by decoding what it writes.
#include "assets/picture_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "assets/picture_decoder.h"

namespace vesk::assets {
namespace {

struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

// A picture of `colours` colours (one with alpha 0) in which rows repeat earlier rows, near
// and far, as drawn pictures do.
Picture MakePicture(int width, int height, int colours, unsigned seed) {
    std::mt19937 random(seed);
    Picture picture{width, height, std::vector<std::uint32_t>(width * height)};
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(i == 3 ? 0x00ABCDEFu : random());
    for (int y = 0; y < height; ++y) {
        const int copy = y > 0 && random() % 4 == 0 ? static_cast<int>(random() % y) : -1;
        for (int x = 0; x < width; ++x) {
            picture.pixels[y * width + x] =
                copy >= 0 ? picture.pixels[copy * width + x] : palette[random() % colours];
        }
    }
    return picture;
}

int DistinctRows(const Picture& picture) {
    int distinct = 0;
    for (int y = 0; y < picture.height; ++y) {
        bool seen = false;
        for (int earlier = 0; earlier < y && !seen; ++earlier) {
            seen = std::equal(picture.pixels.begin() + y * picture.width,
                              picture.pixels.begin() + (y + 1) * picture.width,
                              picture.pixels.begin() + earlier * picture.width);
        }
        distinct += seen ? 0 : 1;
    }
    return distinct;
}

TEST(PictureEncoderTest, RoundTripsThroughTheDecoder) {
    const Picture pictures[] = {
        MakePicture(256, 256, 16, 1), MakePicture(256, 256, 5, 2), MakePicture(2, 1, 1, 3),
        MakePicture(64, 256, 16, 4),  MakePicture(1024, 8, 9, 5),
    };
    for (const Picture& picture : pictures) {
        const auto payload = EncodePicture(picture.width, picture.height, picture.pixels);
        ASSERT_TRUE(payload.has_value()) << picture.width << " x " << picture.height;
        // Literal rows cost a lead byte and width / 2 bytes, repeated rows one byte.
        const int literal = DistinctRows(picture);
        EXPECT_EQ(payload->size(),
                  69u + literal * (1u + picture.width / 2) + (picture.height - literal));
        AssetRecord record;
        record.payload = *payload;
        DecodePicture(record);
        EXPECT_EQ(PictureWidth(record), picture.width);
        EXPECT_EQ(PictureHeight(record), picture.height);
        EXPECT_EQ(record.pixels, picture.pixels);
    }
}

TEST(PictureEncoderTest, RepeatsNameTheFirstEqualRow) {
    // Rows: A B A B B C. Rows 2..4 repeat rows 0 and 1; C and the first rows are literal.
    const std::uint32_t a = 0xFF000001, b = 0xFF000002, c = 0xFF000003;
    const std::vector<std::uint32_t> pixels = {a, a, b, b, a, a, b, b, b, b, c, a};
    const auto payload = EncodePicture(2, 6, pixels);
    ASSERT_TRUE(payload.has_value());
    const std::vector<std::uint8_t> rows(payload->begin() + 69, payload->end());
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{255, 0x00, 255, 0x11, 0, 1, 1, 255, 0x20}));
    EXPECT_EQ((*payload)[4], '2');
    // Palette in order of first appearance, unused entries zero.
    EXPECT_EQ((*payload)[5], 0x01);
    EXPECT_EQ((*payload)[9], 0x02);
    EXPECT_EQ((*payload)[13], 0x03);
    EXPECT_EQ((*payload)[17], 0x00);
}

TEST(PictureEncoderTest, RefusesPicturesTheEncodingCannotHold) {
    auto many = MakePicture(32, 32, 17, 6);
    many.pixels[0] = 0xDEADBEEF;  // whatever the draw, a 17th colour is certain
    for (int i = 1; i <= 16; ++i)
        many.pixels[i] = 0xFF000000u + i;
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<std::uint32_t> pixels;
    };
    const Case cases[] = {
        {"17 colours", 32, 32, many.pixels},
        {"odd width", 3, 2, std::vector<std::uint32_t>(6)},
        {"257 rows", 2, 257, std::vector<std::uint32_t>(514)},
        {"no pixels", 0, 0, {}},
        {"wrong size", 4, 4, std::vector<std::uint32_t>(15)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(EncodePicture(c.width, c.height, c.pixels).has_value()) << c.name;
    }
    EXPECT_TRUE(EncodePicture(2, 256, std::vector<std::uint32_t>(512)).has_value());
}

}  // namespace
}  // namespace vesk::assets

/*
 * Checks HalveImage, which turns each 2 × 2 block into one pixel. Each byte is computed as (a / 2
 * + b / 2) / 2 + (c / 2 + d / 2) / 2, halving before adding so no byte carries into its neighbour.
 */
#include "assets/halve_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::Channel;

TEST(HalveImageTest, QuartersEachByteWithItsTruncation) {
    const std::uint32_t source[4] = {0, 0, 0, 255};
    std::uint32_t out = 1;
    HalveImage(source, &out, 2);
    // 255 / 2 = 127, then 127 / 2 = 63.
    EXPECT_EQ(out, 63u);
    // Channels never leak into each other: odd values in every byte.
    const std::uint32_t odd[4] = {0xFFFFFFFFu, 0x01010101u, 0x03030303u, 0x80808080u};
    HalveImage(odd, &out, 2);
    for (int j = 0; j < 4; ++j) {
        // (127 + 0) / 2 = 63 plus (1 + 64) / 2 = 32 gives 95 in every byte.
        EXPECT_EQ(Channel(out, j), (255 / 2 + 1 / 2) / 2 + (3 / 2 + 128 / 2) / 2);
    }
}

TEST(HalveImageTest, WhiteBecomes254AtEverySmallerLevel) {
    std::vector<std::uint32_t> level(256 * 256, 0xFFFFFFFFu), next(128 * 128);
    for (int size = 256; size > 1; size /= 2) {
        // White 255 loses one at the first level, since (127 + 127) / 2 × 2 = 254. After that, 254
        // maps to itself.
        HalveImage(level.data(), next.data(), size);
        for (int i = 0; i < (size / 2) * (size / 2); ++i)
            ASSERT_EQ(next[i], 0xFEFEFEFEu) << size;
        level.assign(next.begin(), next.begin() + (size / 2) * (size / 2));
    }
}

TEST(HalveImageTest, EachOutputPixelComesFromItsOwnBlock) {
    const auto image = test::NoiseImage(30);
    std::vector<std::uint32_t> half(128 * 128);
    HalveImage(image->pixels.data(), half.data(), 256);
    for (auto [c, r] : {std::pair{0, 0}, {127, 0}, {5, 99}, {127, 127}}) {
        const std::uint32_t p00 = image->At(2 * c, 2 * r), p01 = image->At(2 * c + 1, 2 * r);
        const std::uint32_t p10 = image->At(2 * c, 2 * r + 1),
                            p11 = image->At(2 * c + 1, 2 * r + 1);
        for (int j = 0; j < 4; ++j) {
            const std::uint32_t expected = (Channel(p00, j) / 2 + Channel(p01, j) / 2) / 2 +
                                           (Channel(p10, j) / 2 + Channel(p11, j) / 2) / 2;
            // The output is 128 pixels wide, row by row.
            EXPECT_EQ(Channel(half[r * 128 + c], j), expected) << c << "," << r;
        }
    }
}

}  // namespace
}  // namespace vesk::assets

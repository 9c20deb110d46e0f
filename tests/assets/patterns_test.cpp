/*
 * Tests the pattern operations (CosineWaves, Checker, RadialSpot, Fill, TilePicture and
 * PastePicture) by running each through OperationRun and checking chosen pixels against values
 * worked out here. Picture builds a source in which every pixel encodes its own coordinates, so a
 * tiled or pasted result shows which picture pixel it came from. Its Lookup hands the picture out
 * for one tag only. Tests that need a destination image or pictures set run.d or run.pictures
 * before calling Run.
 */
#include "assets/patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/cosine_table.h"
#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::Grey;
using test::OperationRun;

// The {0, 0} arguments index cosine entry 0 for every pixel, and the test expects that entry to be
// 255. With {1, 3}, column x reads entry x and row y reads entry 3y wrapped to 0..255. For
// example, y = 200 reads entry 600 & 255 = 88, and the pixel is the integer mean of the two
// entries.
TEST(CosineWavesTest, AveragesTheTwoCosines) {
    OperationRun run;
    for (auto p : run.Run(CosineWaves, {0, 0}).pixels)
        ASSERT_EQ(p, Grey(255));
    const Image& image = run.Run(CosineWaves, {1, 3});
    for (int y : {0, 10, 200}) {
        for (int x : {0, 64, 129, 255}) {
            const auto v = (CosineTable[x] + CosineTable[(3 * y) & 255]) / 2;
            EXPECT_EQ(image.At(x, y), Grey(std::uint32_t(v))) << x << "," << y;
        }
    }
}

// With {6, 6} the squares are 64 pixels on a side, and a pixel is white when bit 6 of x equals bit
// 6 of y. At (255, 191), bit 6 is 1 in 255 and 0 in 191, so the pixel is black.
TEST(CheckerTest, SquaresOfTheGivenBits) {
    OperationRun run;
    const Image& image = run.Run(Checker, {6, 6});
    EXPECT_EQ(image.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(63, 63), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(64, 0), 0u);
    EXPECT_EQ(image.At(0, 64), 0u);
    EXPECT_EQ(image.At(64, 64), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(255, 191), 0u);
}

// The x bit is 8 or more, which no column 0..255 sets, so x never changes the colour. Only y's bit
// 0 counts, making row 0 white and row 1 black. The cases 32 and 255 are bit numbers beyond a
// 32-bit word.
TEST(CheckerTest, BitsPastTheImageMakeOneBand) {
    for (std::uint32_t bit : {8u, 31u, 32u, 255u}) {
        OperationRun run;
        const Image& stripes = run.Run(Checker, {bit, 0});  // only y's bit 0 matters
        EXPECT_EQ(stripes.At(200, 0), 0xFFFFFFFFu) << bit;
        EXPECT_EQ(stripes.At(17, 1), 0u) << bit;
    }
}

// Distance from the centre (128, 128) in units of 128 pixels. The mid-edge pixel (0, 128) is at r
// = 1, and the corners are at about 1.41.
float Radius(int x, int y) {
    return std::hypot((x - 128) / 128.0f, (y - 128) / 128.0f);
}

// Every pixel must be grey, white inside r = 0.8 and black from r = 1 outwards. At (248, 128), r =
// 120 / 128 = 0.9375, so the expected value is 5.2 × (255 − 239.06) ≈ 82.9, give or take 1.
TEST(RadialSpotTest, ConeIsWhiteInsideAndFallsLinearlyToTheCircle) {
    OperationRun run;
    const Image& image = run.Run(RadialSpot, {0, 51, 0});  // the shipped CIRC
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x) {
            const float r = Radius(x, y);
            const std::uint32_t v = image.At(x, y) & 255;
            // Only the low byte is read as the value. Requiring the whole pixel to equal Grey of
            // it checks that the three colour channels and the alpha match a grey.
            ASSERT_EQ(image.At(x, y), Grey(v));
            if (r < 0.80f) {
                ASSERT_EQ(v, 255u) << x << "," << y;
            }
            if (r >= 1.0f) {
                ASSERT_EQ(v, 0u) << x << "," << y;
            }
        }
    }
    // Along the rim the value drops 5.2 × 255 / 128 ≈ 10 per pixel.
    EXPECT_NEAR(double(image.At(128 + 120, 128) & 255), 5.2 * (255 - 255 * 120 / 128.0), 1.0);
}

// Along row 128, x = 178 is at r ≈ 0.39 and must still be white, and x = 188 is at r ≈ 0.47 and
// must be below white. The edge pixel (0, 128) at r = 1 must be black.
TEST(RadialSpotTest, ExponentialSpotHoldsWhiteToItsRadius) {
    OperationRun run;
    const Image& image = run.Run(RadialSpot, {102, 51, 1});  // the shipped BALL
    EXPECT_EQ(image.At(128, 128), Grey(255));
    EXPECT_EQ(image.At(128 + 50, 128), Grey(255));  // r ≈ 0.39 < 0.4
    EXPECT_LT(image.At(128 + 60, 128) & 255, 255u);
    EXPECT_EQ(image.At(0, 128), Grey(0));  // r = 1
    std::uint32_t previous = 255;
    for (int x = 128; x < 256; ++x) {  // never rising outwards
        const std::uint32_t v = image.At(x, 128) & 255;
        EXPECT_LE(v, previous) << x;
        previous = v;
    }
}

// The cases are shape 1 with a zero second argument, shape 1 with a = 255 and b = 40, and the
// unlisted shapes 2 and 255. Each must give all-zero pixels, alpha included.
TEST(RadialSpotTest, DegenerateSpotsAreBlack) {
    struct Case {
        std::uint32_t a, b, shape;
    };
    for (Case c : {Case{102, 0, 1}, Case{255, 40, 1}, Case{0, 51, 2}, Case{0, 51, 255}}) {
        OperationRun run;
        for (auto p : run.Run(RadialSpot, {c.a, c.b, c.shape}).pixels) {
            ASSERT_EQ(p, 0u) << c.a << " " << c.b << " " << c.shape;
        }
    }
}

// The four arguments become the pixel's bytes from the most significant down: 8 → 0x08 (the alpha
// byte), 51 → 0x33, 110 → 0x6E, 153 → 0x99.
TEST(FillTest, WritesTheColourWithItsAlpha) {
    OperationRun run;
    for (auto p : run.Run(Fill, {8, 51, 110, 153}).pixels)
        ASSERT_EQ(p, 0x08336E99u);
}

// A picture whose pixel (x, y) is 0xFF000000 | y << 8 | x.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // The x and y bytes stay apart only while both are below 256, which holds for every size built
    // in this file.
    Picture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * w + x] = 0xFF000000u | y << 8 | x;
        }
    }
    // The lambda captures this, so the Picture must outlive any run that holds the lookup. Any
    // other tag gets a default PictureView, which the tests treat as a missing picture.
    PictureLookup Lookup(AssetTag tag) const {
        return [this, tag](AssetTag asked) {
            return asked == tag ? PictureView{pixels.data(), width, height} : PictureView{};
        };
    }
};

// The arguments {1, 2} magnify x by 2 and y by 4 before wrapping over the 8 × 4 picture. So (3, 5)
// reads picture (3/2, 5/4) = (1, 1), and (31, 31) reads (15 mod 8, 7 mod 4) = (7, 3).
TEST(TilePictureTest, MagnifiesAndTiles) {
    const Picture picture(8, 4);
    OperationRun run;
    run.pictures = picture.Lookup(MakeAssetTag("PIC1"));
    const Image& image = run.Run(TilePicture, {1, 2}, MakeAssetTag("PIC1"));
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_EQ(image.At(3, 5), 0xFF000101u);
    EXPECT_EQ(image.At(16 + 15, 16 + 15), 0xFF000307u);
    EXPECT_EQ(image.At(255, 255), 0xFF000307u);
}

// The operations must leave pixels Untouched in three cases: a tag the lookup does not know, and a
// known tag when run.pictures is null. The same run is reused for all three calls.
TEST(TilePictureTest, MissingPictureWritesNothing) {
    const Picture picture(8, 4);
    OperationRun run;
    run.pictures = picture.Lookup(MakeAssetTag("PIC1"));
    EXPECT_EQ(run.Run(TilePicture, {}, MakeAssetTag("PIC2")).pixels[5], OperationRun::Untouched);
    EXPECT_EQ(run.Run(PastePicture, {}, MakeAssetTag("PIC2")).pixels[5], OperationRun::Untouched);
    run.pictures = nullptr;
    EXPECT_EQ(run.Run(PastePicture, {}, MakeAssetTag("PIC1")).pixels[5], OperationRun::Untouched);
}

// The paste is unmagnified at (200, 250) over a noise destination. Image (0, 0) wraps to picture
// (256 − 200, 256 − 250) = (56, 6). Pixels outside the 64 × 8 picture, such as (8, 1), and (7, 2)
// at picture row 8, keep the destination's value.
TEST(PastePictureTest, LandsOverTheDestinationAndWraps) {
    const Picture picture(64, 8);
    OperationRun run;
    run.d = test::NoiseImage(3);
    run.pictures = picture.Lookup(MakeAssetTag("LOGO"));
    const Image& image = run.Run(PastePicture, {0, 0, 200, 250}, MakeAssetTag("LOGO"));
    EXPECT_EQ(image.At(200, 250), 0xFF000000u);
    EXPECT_EQ(image.At(255, 255), 0xFF000537u);  // picture (55, 5)
    EXPECT_EQ(image.At(0, 0), 0xFF000638u);      // wrapped: picture (56, 6)
    EXPECT_EQ(image.At(7, 1), 0xFF00073Fu);      // picture (63, 7), the last pixel
    EXPECT_EQ(image.At(8, 1), run.d->At(8, 1));
    EXPECT_EQ(image.At(7, 2), run.d->At(7, 2));
    EXPECT_EQ(image.At(100, 100), run.d->At(100, 100));
}

// The 256 picture columns at double width cover 512 offsets from column 10, so each image column
// is written twice. Column 9 is reached at offsets 255 and 511, and the later one is picture
// column 511 / 2 = 255. Column 12 is reached at offsets 2 and 258, which gives picture column 129.
TEST(PastePictureTest, OversizedPasteKeepsTheLastPixelsLaid) {
    const Picture picture(256, 256);
    OperationRun run;
    run.pictures = picture.Lookup(MakeAssetTag("PIC0"));
    // Twice magnified from (10, 0): columns 10..255 then 0..9 get the second copy's pixels.
    const Image& twice = run.Run(PastePicture, {1, 0, 10, 0}, MakeAssetTag("PIC0"));
    EXPECT_EQ(twice.At(10, 7), 0xFF000700u | 128);
    EXPECT_EQ(twice.At(9, 7), 0xFF000700u | 255);
    EXPECT_EQ(twice.At(11, 7), 0xFF000700u | 128);
    EXPECT_EQ(twice.At(12, 7), 0xFF000700u | 129);
    // Huge magnifications end on the picture's last column and row without looping for ever.
    const Image& huge = run.Run(PastePicture, {200, 40, 3, 9}, MakeAssetTag("PIC0"));
    // With shifts of 200 and 40, the final picture column and row cover the whole image, so every
    // pixel is picture (255, 255).
    for (auto p : huge.pixels)
        ASSERT_EQ(p, 0xFF00FFFFu);
}

}  // namespace
}  // namespace vesk::assets

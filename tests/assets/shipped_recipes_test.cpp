// The show's recipes, run from their bytes, checked against what each is meant to look like.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/distortions.h"
#include "assets/recipe.h"
#include "tests/assets/generator_fixture.h"
#include "tests/support/shipped_recipes.h"

namespace vesk::assets {
namespace {

using test::Channel;
using test::ShippedRecipePayload;

// Each test gets a fresh workspace on the heap, which every Run in that test reuses. Leaving
// pictures at the default empty lookup runs a recipe with no pictures.
class ShippedRecipesTest : public ::testing::Test {
  protected:
    std::unique_ptr<GeneratorWorkspace> workspace = std::make_unique<GeneratorWorkspace>();

    Image Run(std::string_view name, const PictureLookup& pictures = {}) {
        return RunRecipe(*workspace, ShippedRecipePayload(name), pictures);
    }
};

// True when channels 0, 1 and 2 are equal; alpha is not compared.
bool IsGrey(std::uint32_t p) {
    return Channel(p, 0) == Channel(p, 1) && Channel(p, 1) == Channel(p, 2);
}

// The mean of channel j over the size × size square whose top-left corner is (x0, y0); the
// defaults cover the whole image.
double MeanChannel(const Image& image, int j, int x0 = 0, int y0 = 0, int size = 256) {
    double sum = 0;
    for (int y = y0; y < y0 + size; ++y) {
        for (int x = x0; x < x0 + size; ++x)
            sum += Channel(image.At(x, y), j);
    }
    return sum / (size * size);
}

TEST_F(ShippedRecipesTest, PayloadsHaveTheirChunkLengths) {
    // Each length minus one divides by 16. The quotients add up to 52, the instruction total the
    // archive test sums from the count bytes.
    const std::pair<std::string_view, std::size_t> lengths[] = {
        {"RING", 33},  {"BROW", 161}, {"dzgn", 129}, {"BALL", 17}, {"BACK", 65},
        {"LOGG", 161}, {"BARS", 17},  {"NOIS", 65},  {"CIRC", 17}, {"JUDO", 81},
        {"GAY", 33},   {"POWR", 49},  {"PEAC", 17}};
    for (auto [name, length] : lengths)
        EXPECT_EQ(ShippedRecipePayload(name).size(), length) << name;
}

// Running each recipe twice in the same workspace must give equal pixels, so no state left from
// one run may change the next.
TEST_F(ShippedRecipesTest, EveryTextureIsOpaqueAndRepeatable) {
    for (std::string_view name : test::ShippedRecipeNames) {
        const Image first = Run(name);
        for (auto p : first.pixels)
            ASSERT_EQ(p >> 24, 0xFFu) << name;
        EXPECT_EQ(Run(name).pixels, first.pixels) << name;
    }
}

// The pixel (0, 128) at the middle of an edge must be black as well as the corners.
TEST_F(ShippedRecipesTest, BallAndCircAreWhiteDiscsFadingToBlackCorners) {
    for (std::string_view name : {"BALL", "CIRC"}) {
        const Image image = Run(name);
        EXPECT_EQ(image.At(128, 128), 0xFFFFFFFFu) << name;
        for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {0, 128}}) {
            EXPECT_EQ(image.At(x, y), 0xFF000000u) << name << " " << x << "," << y;
        }
        for (auto p : image.pixels)
            ASSERT_TRUE(IsGrey(p)) << name;
    }
    // BALL: white to about 0.4 of the half-width; CIRC: white to about 0.8.
    const Image ball = Run("BALL"), circ = Run("CIRC");
    EXPECT_EQ(ball.At(128 + 48, 128), 0xFFFFFFFFu);
    EXPECT_LT(Channel(ball.At(128 + 64, 128), 0), 255u);
    EXPECT_EQ(circ.At(128 + 100, 128), 0xFFFFFFFFu);
    EXPECT_LT(Channel(circ.At(128 + 110, 128), 0), 255u);
    EXPECT_GT(Channel(circ.At(128 + 110, 128), 0), 0u);
}

// Every column must repeat its row 0 value, and more than 200 neighbouring columns must differ.
TEST_F(ShippedRecipesTest, BarsAreConstantGreyColumns) {
    const Image image = Run("BARS");
    int distinct = 0;
    for (int x = 0; x < ImageSize; ++x) {
        for (int y = 1; y < ImageSize; ++y)
            ASSERT_EQ(image.At(x, y), image.At(x, 0)) << x;
        ASSERT_TRUE(IsGrey(image.At(x, 0)));
        distinct += x > 0 && image.At(x, 0) != image.At(x - 1, 0);
    }
    EXPECT_GT(distinct, 200);
}

// The image must be dark on average (mean below 40) but hold at least one pixel brighter than 100.
TEST_F(ShippedRecipesTest, NoisIsADarkGreySpeckle) {
    const Image image = Run("NOIS");
    for (auto p : image.pixels)
        ASSERT_TRUE(IsGrey(p));
    EXPECT_LT(MeanChannel(image, 0), 40.0);
    std::uint32_t brightest = 0;
    for (auto p : image.pixels)
        brightest = std::max(brightest, Channel(p, 0));
    EXPECT_GT(brightest, 100u);
}

// Channel 0 must be at least channel 1, which must be at least channel 2, at every pixel. The
// central 64-pixel square must average more than three times the 32-pixel corner square.
TEST_F(ShippedRecipesTest, BackIsBlueCellsFadingOutTowardTheEdges) {
    const Image image = Run("BACK");
    for (auto p : image.pixels) {
        ASSERT_GE(Channel(p, 0), Channel(p, 1));
        ASSERT_GE(Channel(p, 1), Channel(p, 2));
    }
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_GT(MeanChannel(image, 0), MeanChannel(image, 2) + 30);
    EXPECT_GT(MeanChannel(image, 0, 96, 96, 64), 3 * MeanChannel(image, 0, 0, 0, 32));
}

// Channel 2 must be at least channel 1, which must be at least channel 0. The variance of channel
// 2 must exceed 100.
TEST_F(ShippedRecipesTest, BrowIsABrownSurface) {
    const Image image = Run("BROW");
    for (auto p : image.pixels) {
        ASSERT_GE(Channel(p, 2), Channel(p, 1));
        ASSERT_GE(Channel(p, 1), Channel(p, 0));
    }
    EXPECT_GT(MeanChannel(image, 2), MeanChannel(image, 0) + 30);
    double sumSquares = 0;
    const double mean = MeanChannel(image, 2);
    for (auto p : image.pixels)
        sumSquares += (Channel(p, 2) - mean) * (Channel(p, 2) - mean);
    EXPECT_GT(sumSquares / ImagePixels, 100.0) << "a textured surface, not a flat colour";
}

TEST_F(ShippedRecipesTest, DzgnIsDarkGreyBlotchesFadingTowardTheEdges) {
    const Image image = Run("dzgn");
    for (auto p : image.pixels)
        ASSERT_TRUE(IsGrey(p));
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_LT(MeanChannel(image, 0), 100.0);
    EXPECT_GT(MeanChannel(image, 0, 96, 96, 64), 2 * MeanChannel(image, 0, 0, 0, 32) + 1);
}

// A 256 × 256 picture of diagonal colour bands.
struct BandPicture {
    // Bands run diagonally, changing colour every 32 steps of x + y.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(ImagePixels);
    BandPicture() {
        for (int i = 0; i < ImagePixels; ++i) {
            const int x = i & 255, y = i >> 8;
            pixels[i] = ((x + y) / 32 % 2) ? 0xFFC08040u : 0xFF2040E0u;
        }
    }
    // The lambda captures this, so the BandPicture must outlive every Run that uses the lookup.
    PictureLookup Lookup(std::string_view name) const {
        return [this, tag = MakeAssetTag(name)](AssetTag asked) {
            return asked == tag ? PictureView{pixels.data(), 256, 256} : PictureView{};
        };
    }
};

// Only the colour bytes at (100, 100) are checked, not the alpha.
TEST_F(ShippedRecipesTest, PictureRecipesWithoutTheirPictureAreBlack) {
    for (std::string_view name : {"RING", "GAY", "POWR", "PEAC", "JUDO"}) {
        const Image image = Run(name);
        EXPECT_EQ(image.At(100, 100) & 0x00FFFFFFu, 0u) << name;
    }
}

// RING with PIC1 must equal a radius-2 Blur applied directly to the picture copied into a run's
// destination. PEAC with PIC3 must reproduce the picture exactly.
TEST_F(ShippedRecipesTest, RingIsItsPictureBlurredTwice) {
    const BandPicture picture;
    const Image ring = Run("RING", picture.Lookup("PIC1"));
    test::OperationRun blur;
    std::copy(picture.pixels.begin(), picture.pixels.end(), blur.d->pixels.begin());
    EXPECT_EQ(ring.pixels, blur.Run(Blur, {2}).pixels);
    const Image peac = Run("PEAC", picture.Lookup("PIC3"));
    EXPECT_TRUE(std::equal(peac.pixels.begin(), peac.pixels.end(), picture.pixels.begin()));
}

// Cutting LOGG to its first 8 instructions, with the count byte set to match, must give the same
// pixels as the full recipe. The last check shows the result is not plain black.
TEST_F(ShippedRecipesTest, LoggsLayerTwoStepsDoNotReachTheTexture) {
    const BandPicture picture;
    const Image logg = Run("LOGG", picture.Lookup("LOGO"));
    auto payload = ShippedRecipePayload("LOGG");
    payload[0] = 8;
    payload.resize(1 + 8 * InstructionSize);
    EXPECT_EQ(RunRecipe(*workspace, payload, picture.Lookup("LOGO")).pixels, logg.pixels);
    EXPECT_NE(logg.At(10, 10), 0xFF000000u);
}

// Each pixel's four channels are XORed in and multiplied one at a time, so the hash depends on
// both pixel order and channel order.
std::uint64_t Fnv1a(const Image& image) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (auto p : image.pixels) {
        for (int j = 0; j < 4; ++j)
            hash = (hash ^ Channel(p, j)) * 0x100000001B3u;
    }
    return hash;
}

// Pins every pixel of every texture, so that faster operations stay exact. The hashes were
// taken from the operations written straight from their formulas; when a change of the
// formulas is intended, take the new values from this test's failure messages.
TEST_F(ShippedRecipesTest, TexturesKeepTheirPixels) {
    // The lookup gives the band picture for every tag, so every picture recipe gets a source. RING
    // and GAY are pinned to the same hash, so the test also expects them to produce identical
    // images.
    const BandPicture picture;
    const PictureLookup anyPicture = [&picture](AssetTag) {
        return PictureView{picture.pixels.data(), 256, 256};
    };
    const std::pair<std::string_view, std::uint64_t> hashes[] = {
        {"RING", 0xa89839bdf66e1725u}, {"BROW", 0x5b8ed0ac8a93c8eeu}, {"dzgn", 0x708e3e998b74ff63u},
        {"BALL", 0x47f5961f1f09ff7cu}, {"BACK", 0x74c2c06b1acdc95eu}, {"LOGG", 0x08cd66473a1308f0u},
        {"BARS", 0xb47cff9eebd15b25u}, {"NOIS", 0xfcbe49c62815b077u}, {"CIRC", 0xbdc1872570d111bcu},
        {"JUDO", 0x195875c15a60ec65u}, {"GAY", 0xa89839bdf66e1725u},  {"POWR", 0x37617182e5b11da5u},
        {"PEAC", 0x6b97acfb0d4a2325u}};
    for (auto [name, hash] : hashes) {
        // The failure message prints the actual hash in the table's own entry format.
        EXPECT_EQ(Fnv1a(Run(name, anyPicture)), hash)
            << "{\"" << name << "\", 0x" << std::hex << Fnv1a(Run(name, anyPicture)) << "u},";
    }
}

}  // namespace
}  // namespace vesk::assets

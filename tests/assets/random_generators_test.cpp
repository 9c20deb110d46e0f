/*
 * Tests the random texture operations (BlockNoise, Plasma, Cells, SmoothNoise and Rays) against
 * values recomputed here from TextureRandom. Draws replays the generator from a seed, so a test
 * can predict which draw lands on which block, lattice point, cell point or ray. PlasmaCorner
 * recomputes one generator step by hand. Results are read through Image::At or the pixels array,
 * and most operations produce grey pixels.
 */
#include "assets/random_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "assets/texture_random.h"
#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::Grey;
using test::OperationRun;

// The first n low bytes TextureRandom draws from seed.
std::vector<std::uint32_t> Draws(std::uint32_t seed, int n) {
    // TextureRandom advances state in place, so successive calls give successive draws. Only the
    // low byte is kept.
    std::vector<std::uint32_t> out;
    std::uint32_t state = seed;
    for (int i = 0; i < n; ++i)
        out.push_back(TextureRandom(state) & 255);
    return out;
}

// With both exponents 0 the blocks are 1 × 1, so pixel i in row-major order takes draw i.
TEST(BlockNoiseTest, OnePixelBlocksTakeOneDrawEachRowByRow) {
    OperationRun run;
    const Image& image = run.Run(BlockNoise, {7, 0, 0});
    const auto draws = Draws(7, ImagePixels);
    for (int i = 0; i < ImagePixels; ++i)
        ASSERT_EQ(image.pixels[i], Grey(draws[i])) << i;
}

// The kx and ky arguments give block width 2^kx and height 2^ky, and blocks take draws row by row.
// For (3, 2), the blocks are 8 × 4 with 32 per row, so pixel (20, 9) is block (9 / 4) × 32 + 20 /
// 8 = 66.
TEST(BlockNoiseTest, BlocksOfAnyShape) {
    struct Case {
        std::uint32_t kx, ky;
    };
    for (Case c : {Case{0, 8}, Case{3, 2}, Case{8, 0}, Case{8, 8}}) {
        OperationRun run;
        const Image& image = run.Run(BlockNoise, {55, c.kx, c.ky});
        const int w = 1 << c.kx, h = 1 << c.ky;
        const auto draws = Draws(55, (256 / w) * (256 / h));
        for (int y = 0; y < ImageSize; ++y) {
            for (int x = 0; x < ImageSize; ++x) {
                const int block = (y / h) * (256 / w) + x / w;
                ASSERT_EQ(image.At(x, y), Grey(draws[block])) << c.kx << "," << c.ky;
            }
        }
    }
}

// An exponent of 9 or more makes a block wider or taller than the image, so nothing is written.
// The same run serves both calls.
TEST(BlockNoiseTest, BlocksLargerThanTheImageWriteNothing) {
    for (std::uint32_t k : {9u, 31u, 200u}) {
        OperationRun run;
        EXPECT_EQ(run.Run(BlockNoise, {1, k, 0}).pixels[77], OperationRun::Untouched);
        EXPECT_EQ(run.Run(BlockNoise, {1, 0, k}).pixels[77], OperationRun::Untouched);
    }
}

// V(0, 0): the low byte of the signed high half of the first generator step.
std::uint32_t PlasmaCorner(std::uint32_t seed) {
    // The unsigned multiply wraps modulo 2^32. After the shift, masking with 255 keeps bits 16..23
    // of t.
    const std::uint32_t t = seed * 0x015A4E35u + 1u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(t) >> 16) & 255;
}

// With zero roughness every pixel equals the corner value, for seeds across 0..255.
TEST(PlasmaTest, NoRoughnessGivesAFlatImageOfTheCorner) {
    for (std::uint32_t seed : {0u, 43u, 200u, 255u}) {
        OperationRun run;
        const Image& image = run.Run(Plasma, {seed, 0});
        for (auto p : image.pixels)
            ASSERT_EQ(p, Grey(PlasmaCorner(seed))) << seed;
    }
}

// At full roughness every pixel must stay grey, reach both 0 and 255, and keep the same corner
// value as the flat case.
TEST(PlasmaTest, RoughSurfaceIsGreyTilesAndSpansTheRange) {
    OperationRun run;
    const Image& image = run.Run(Plasma, {43, 255});
    std::uint32_t low = 255, high = 0;
    for (auto p : image.pixels) {
        ASSERT_EQ(p, Grey(p & 255));
        low = std::min(low, p & 255);
        high = std::max(high, p & 255);
    }
    // Large offsets clamp at both ends rather than wrapping around.
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 255u);
    EXPECT_EQ(image.At(0, 0), Grey(PlasmaCorner(43)));
}

TEST(CellsTest, NoPointsLeavesTheFarDistance) {
    struct Case {
        std::uint32_t k, mode, value;
    };
    // With zero points, mode 0 gives 0 when k = 0 and 255 when k = 59. Mode 1 gives 245 for either
    // k. That is the value the next test's reference formula, (nearest × 11) & 255, gives with
    // nearest left at −1: (−11) & 255 = 245.
    for (Case c : {Case{59, 0, 255}, Case{0, 0, 0}, Case{59, 1, 245}, Case{0, 1, 245}}) {
        OperationRun run;
        const Image& image = run.Run(Cells, {8, 0, c.k, c.mode});
        EXPECT_EQ(image.pixels[0], Grey(c.value)) << c.k << " mode " << c.mode;
        EXPECT_EQ(image.pixels[ImagePixels - 1], Grey(c.value));
    }
}

// The one point sits at (draws[0], draws[1]). The at helper reads the pixel 128 away plus (dx,
// dy), and the checks expect its value to follow from a distance of dx² + dy². In mode 0, (3, 4)
// gives √25 × 100 = 500, and 500 >> 4 = 31. In mode 2, (−6, −2) gives 40 × 100 >> 8 = 15.
TEST(CellsTest, DistancesAreMeasuredAroundTheTorusFromTheOppositePoint) {
    const auto draws = Draws(90, 2);
    const int px = static_cast<int>(draws[0]), py = static_cast<int>(draws[1]);
    auto at = [&](const Image& image, int dx, int dy) {
        return image.At((px + 128 + dx) & 255, (py + 128 + dy) & 255) & 255;
    };
    OperationRun run;
    const Image& flat = run.Run(Cells, {90, 1, 100, 0});  // mode 0: trunc(√d × k) >> 4
    EXPECT_EQ(at(flat, 0, 0), 0u);
    EXPECT_EQ(at(flat, 3, 4), (5u * 100) >> 4);
    EXPECT_EQ(at(flat, -3, 4), (5u * 100) >> 4);
    EXPECT_EQ(at(flat, 128, 128), 255u);                     // √32768 × 100 / 16 clamps
    const Image& squared = run.Run(Cells, {90, 1, 100, 2});  // mode 2: (d × k) >> 8
    EXPECT_EQ(at(squared, 3, 4), (25u * 100) >> 8);
    EXPECT_EQ(at(squared, -6, -2), (40u * 100) >> 8);
    const Image& index = run.Run(Cells, {90, 1, 100, 1});  // mode 1: the one point is number 0
    EXPECT_EQ(at(index, 17, -90), 0u);
}

// Pixels are sampled every 5 columns and 7 rows, and each mode's formula is recomputed from the
// two smallest distances to the 40 points.
TEST(CellsTest, ShadingModesAgreeWithTheirDistances) {
    // Against a direct search for the two nearest points of every pixel.
    const auto draws = Draws(4, 2 * 40);
    for (std::uint32_t mode = 0; mode < 4; ++mode) {
        OperationRun run;
        const Image& image = run.Run(Cells, {4, 40, 153, mode});
        for (int y = 0; y < ImageSize; y += 7) {
            for (int x = 0; x < ImageSize; x += 5) {
                // The starting value 0x0FFFFFFF exceeds any distance the offsets below can give
                // (at most 128² + 128² = 32768), so the first point always replaces it.
                long d1 = 0x0FFFFFFF, d2 = 0x0FFFFFFF;
                int nearest = -1;
                for (int i = 0; i < 40; ++i) {
                    // Masking with 255 and subtracting 128 gives an offset in −128..127.
                    const long dx = ((int(draws[2 * i]) - x) & 255) - 128;
                    const long dy = ((int(draws[2 * i + 1]) - y) & 255) - 128;
                    const long dist = dx * dx + dy * dy;
                    // The strict comparison keeps the lower-numbered point as nearest when two
                    // distances tie.
                    if (dist < d1) {
                        d2 = d1, d1 = dist, nearest = i;
                    } else if (dist < d2) {
                        d2 = dist;
                    }
                }
                long v = 0;
                if (mode == 0)
                    v = long(std::sqrt(double(d1)) * 153) >> 4;
                if (mode == 1)
                    v = (nearest * 11) & 255;
                if (mode == 2)
                    v = (d1 * 153) >> 8;
                if (mode == 3)
                    v = long(std::sqrt(double(d1 * d2)) * 153 * double(0.003921569f));
                ASSERT_EQ(image.At(x, y), Grey(std::uint32_t(std::clamp(v, 0l, 255l))))
                    << "mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

// Lattice points are 16 columns apart (2^4) and 32 rows apart (2^5), giving 16 × 8 points. The
// point (i, j) at pixel (16i, 32j) holds draw j × 16 + i.
TEST(SmoothNoiseTest, LatticePointsHoldTheDrawsInOrder) {
    OperationRun run;
    const Image& image = run.Run(SmoothNoise, {8, 4, 5});
    const auto draws = Draws(8, 16 * 8);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(image.At(16 * i, 32 * j), Grey(draws[j * 16 + i]));
    }
}

// A single lattice row makes every row equal to row 0. Row 0 has a lattice point in every column,
// so each column is its draw.
TEST(SmoothNoiseTest, SingleLatticeRowMakesEveryColumnConstant) {
    OperationRun run;
    const Image& image = run.Run(SmoothNoise, {4, 0, 8});  // kx = 0: row 0 is the draws
    const auto draws = Draws(4, 256);
    for (int x = 0; x < ImageSize; ++x) {
        for (int y = 0; y < ImageSize; ++y)
            ASSERT_EQ(image.At(x, y), Grey(draws[x])) << x;
    }
}

// Lattice rows hold 256 / 8 = 32 draws, so columns 8 and 16 carry v[1] and v[2]. The tangents a
// and b are half the neighbours' differences. At t = 0 the cubic gives v[1], and at t = 1 it gives
// c + v[1] = v[2]. Adding 0.125 keeps t exact in float. With ky = 8 there is one lattice row, so
// row 100 is as good as any.
TEST(SmoothNoiseTest, InterpolatesWithTheCatmullRomCubic) {
    OperationRun run;
    const Image& image = run.Run(SmoothNoise, {4, 3, 8});  // lattice every 8 columns
    const auto v = Draws(4, 32);
    // Between lattice columns 8 and 16 (values v[1], v[2]) with neighbours v[0] and v[3].
    const float a = float(int(v[2]) - int(v[0])) / 2, b = float(int(v[3]) - int(v[1])) / 2;
    const float c = float(int(v[2]) - int(v[1]));
    float t = 0;
    for (int j = 1; j < 8; ++j) {
        t += 0.125f;
        const float f = (((a + b - 2 * c) * t + (3 * c - 2 * a - b)) * t + a) * t + float(v[1]);
        // The cubic's value is truncated toward zero and then clamped to 0..255.
        EXPECT_EQ(image.At(8 + j, 100), Grey(std::uint32_t(std::clamp(int(f), 0, 255)))) << j;
    }
}

// Zero rays must leave every pixel 0, alpha included.
TEST(RaysTest, NoRaysLeavesTransparentBlack) {
    OperationRun run;
    for (auto p : run.Run(Rays, {3, 0}).pixels)
        ASSERT_EQ(p, 0u);
}

// Ray pixels are 0x00FFFFFF with alpha 0, and every other pixel is 0. For a single ray, the 5 × 5
// window around the predicted end must hold a lit pixel. The end's mirror image through the centre
// must stay dark.
TEST(RaysTest, RaysAreWhiteWithoutAlphaAndStartAtTheCentre) {
    OperationRun run;
    const Image& image = run.Run(Rays, {29, 12});
    EXPECT_EQ(image.At(128, 128), 0x00FFFFFFu);
    std::set<std::uint32_t> values(image.pixels.begin(), image.pixels.end());
    EXPECT_EQ(values, (std::set<std::uint32_t>{0u, 0x00FFFFFFu}));
    // One ray ends about 127 pixels out in the direction (−sin θ, cos θ), θ = 2π q / 256.
    for (std::uint32_t seed : {0u, 29u, 77u, 200u}) {
        OperationRun one;
        const Image& ray = one.Run(Rays, {seed, 1});
        std::uint32_t state = seed;
        const double theta = 2 * 3.14159265358979 * (TextureRandom(state) & 255) / 256;
        const int endX = int(std::lround(128 - 127 * std::sin(theta)));
        const int endY = int(std::lround(128 + 127 * std::cos(theta)));
        int found = 0;
        for (int y = endY - 2; y <= endY + 2; ++y) {
            for (int x = endX - 2; x <= endX + 2; ++x)
                found += ray.At(x & 255, y & 255) != 0;
        }
        EXPECT_GT(found, 0) << seed;
        EXPECT_EQ(ray.At((256 - endX) & 255, (256 - endY) & 255), 0u) << seed;
    }
}

}  // namespace
}  // namespace vesk::assets

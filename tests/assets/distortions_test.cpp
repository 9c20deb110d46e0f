/*
 * Checks the sampling and distortion operations by running each one through OperationRun on flat,
 * noise or hand-built images. Results are compared with either a plain per-channel formula or a
 * value traced by hand. Positions given to the sampler are in 1/256 of a pixel, and every
 * coordinate wraps on the 256 × 256 image. Run writes into one scratch image and returns a
 * reference to it, so a result that must survive a later Run is copied into a local Image first.
 */
#include "assets/distortions.h"

#include <gtest/gtest.h>

#include "assets/sample_bilinear.h"
#include "assets/widen.h"
#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::Channel;
using test::FlatImage;
using test::Grey;
using test::NoiseImage;
using test::OperationRun;

// The sampler's formula for one channel, written out plainly.
std::uint32_t BilinearChannel(std::int32_t p00, std::int32_t p10, std::int32_t p01,
                              std::int32_t p11, std::uint32_t fx, std::uint32_t fy) {
    // Interpolates along x on the top row, then on the bottom row, then between the two along y,
    // keeping the intermediate truncation of each shift and ×16 step. The final >> 4 and clamp
    // keep the result within 0–255.
    const std::int32_t wx = Widen(fx), wy = Widen(fy);
    const std::int32_t top = Widen(p00) + ((Widen(p10) - Widen(p00)) * wx >> 16) * 16;
    const std::int32_t bottom = Widen(p01) + ((Widen(p11) - Widen(p01)) * wx >> 16) * 16;
    const std::int32_t result = top + ((bottom - top) * wy >> 16) * 16;
    return std::uint32_t(std::clamp(result >> 4, 0, 255));
}

// An offset of x × 256 is whole pixel x with fraction 0. Adding 3 × 65536 (three widths of 256
// pixels) or taking away 65536 must land on the same pixel again.
TEST(SampleBilinearTest, WholePixelsComeBackUnchanged) {
    const auto image = NoiseImage(1);
    for (int y : {0, 1, 128, 255}) {
        for (int x : {0, 77, 255}) {
            EXPECT_EQ(SampleBilinear(*image, x * 256, y * 256), image->At(x, y));
            EXPECT_EQ(SampleBilinear(*image, x * 256 + 65536 * 3, y * 256 - 65536), image->At(x, y))
                << "positions wrap";
        }
    }
}

// Pixel (0, 0) is 255 and its right neighbour is 0. At fraction 255 the test expects exactly 0 in
// the low byte.
TEST(SampleBilinearTest, SteepFallAtTheLastFractionClampsToZero) {
    auto image = FlatImage(0);
    image->At(0, 0) = 255;
    EXPECT_EQ(SampleBilinear(*image, 255, 0) & 255, 0u);
}

// Positions come from a linear congruential sequence, and u is pushed negative by 1 << 22. The
// arithmetic shift in (u >> 8) & 255 floors, so the position just left of pixel 0 reads pixel 255
// as its base. The fraction is the low byte of each coordinate.
TEST(SampleBilinearTest, AgreesWithTheFormulaPerChannel) {
    const auto image = NoiseImage(9);
    std::uint32_t s = 12345;
    for (int i = 0; i < 20000; ++i) {
        s = s * 1664525u + 1013904223u;
        const auto u = std::int32_t(s >> 8) - (1 << 22), v = std::int32_t(s * 7919u >> 9);
        const int x0 = (u >> 8) & 255, y0 = (v >> 8) & 255;
        const std::uint32_t p00 = image->At(x0, y0), p10 = image->At((x0 + 1) & 255, y0);
        const std::uint32_t p01 = image->At(x0, (y0 + 1) & 255);
        const std::uint32_t p11 = image->At((x0 + 1) & 255, (y0 + 1) & 255);
        const std::uint32_t sample = SampleBilinear(*image, u, v);
        for (int j = 0; j < 4; ++j) {
            ASSERT_EQ(Channel(sample, j),
                      BilinearChannel(Channel(p00, j), Channel(p10, j), Channel(p01, j),
                                      Channel(p11, j), u & 255, v & 255))
                << "u " << u << " v " << v << " channel " << j;
        }
    }
}

TEST(ShiftTest, MovesRightAndDownAndUndoes) {
    OperationRun run;
    run.d = NoiseImage(2);
    // A copy, because the Run after it reuses the scratch image.
    const Image shifted = run.Run(Shift, {5, 250});
    // A y shift of 250 is −6 modulo 256, so row 6 of D lands on row 0, five columns to the right.
    EXPECT_EQ(shifted.At(5, 0), run.d->At(0, 6));
    // Column 0 takes from 0 − 5, which wraps to 251.
    EXPECT_EQ(shifted.At(0, 0), run.d->At(251, 6));
    *run.d = shifted;
    // Shifting again by 251 and 6 completes both offsets to 256, which is zero on the wrapped
    // image.
    EXPECT_EQ(run.Run(Shift, {251, 6}).pixels, NoiseImage(2)->pixels);
}

TEST(Rotate90Test, QuarterTurnClockwise) {
    OperationRun run;
    run.d = NoiseImage(4);
    const auto original = NoiseImage(4);
    const Image once = run.Run(Rotate90);
    // The top row of D becomes the rightmost column: (0, 0) moves to (255, 0) and (255, 0) moves
    // to (255, 255).
    EXPECT_EQ(once.At(255, 0), original->At(0, 0));
    EXPECT_EQ(once.At(255, 255), original->At(255, 0));
    for (int turn = 1; turn < 4; ++turn) {
        *run.d = *run.scratch;
        run.Run(Rotate90);
    }
    EXPECT_EQ(run.scratch->pixels, original->pixels);
}

TEST(ReliefTest, FlatAreasAndZeroGainGive128) {
    for (Operation relief : {ReliefHorizontal, ReliefDiagonal}) {
        OperationRun run;
        run.d = FlatImage(0xFF40C000u);
        // On a flat image the neighbour sums on both sides are equal, so every channel, alpha
        // included, sits at 128.
        for (auto p : run.Run(relief, {200}).pixels)
            ASSERT_EQ(p, Grey(128));
        run.d = NoiseImage(5);
        // Gain 0 cancels any difference, so even noise gives 128.
        for (auto p : run.Run(relief, {0}).pixels)
            ASSERT_EQ(p, Grey(128));
    }
}

TEST(ReliefTest, RiseToTheRightOrDownwardsGivesMore) {
    struct Case {
        Operation relief;
        int x, y;
        std::uint32_t k, value;
    };
    // A vertical edge: 0 left of column 128, 255 from it on (blue only).
    const Case cases[] = {
        {ReliefHorizontal, 127, 50, 1, 128 + 765 / 64},
        {ReliefHorizontal, 127, 50, 64, 255},
        {ReliefHorizontal, 128, 50, 1, 128 + 765 / 64},
        {ReliefHorizontal, 0, 50, 1, 128 - 765 / 64},  // wraps: left is 255
        {ReliefHorizontal, 100, 50, 255, 128},
        {ReliefDiagonal, 127, 50, 2, 128 + 2 * 510 / 64},  // right and below-right are bright
        {ReliefDiagonal, 128, 50, 2, 128 + 2 * 765 / 64 - 2 * 255 / 64},  // above is bright too
    };
    // Alpha is 0xFF everywhere, so its neighbour difference is 0 and it stays at 128. At x 127 the
    // column to the right sums to 3 × 255 = 765, and 765 / 64 = 11 gives 139.
    OperationRun run;
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            run.d->At(x, y) = x >= 128 ? 0xFF0000FFu : 0xFF000000u;
    }
    for (const Case& c : cases) {
        const Image& image = run.Run(c.relief, {c.k});
        EXPECT_EQ(image.At(c.x, c.y) & 255, c.value) << c.x << " gain " << c.k;
        EXPECT_EQ((image.At(c.x, c.y) >> 24) & 255, 128u) << "alpha is flat";
    }
}

// The reference divides each weighted sum by 64 on its own before subtracting, which keeps the
// same truncation. Neighbours wrap through & 255, so the corner pixels test the wrap.
TEST(ReliefTest, EveryChannelFollowsItsNeighbours) {
    OperationRun run;
    run.d = NoiseImage(15);
    const Image& d = *run.d;
    auto at = [&d](int x, int y, int j) { return int(Channel(d.At(x & 255, y & 255), j)); };
    for (std::uint32_t k : {1u, 19u, 255u}) {
        // Both results are copies, since the second Run overwrites the scratch image the first
        // returned.
        const Image horizontal = run.Run(ReliefHorizontal, {k});
        const Image diagonal = run.Run(ReliefDiagonal, {k});
        for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {1, 254}, {77, 3}}) {
            for (int j = 0; j < 4; ++j) {
                const int left = at(x - 1, y - 1, j) + at(x - 1, y, j) + at(x - 1, y + 1, j);
                const int right = at(x + 1, y - 1, j) + at(x + 1, y, j) + at(x + 1, y + 1, j);
                const int before = at(x, y - 1, j) + at(x - 1, y, j) + at(x - 1, y - 1, j);
                const int after = at(x, y + 1, j) + at(x + 1, y, j) + at(x + 1, y + 1, j);
                const int ki = int(k);
                EXPECT_EQ(int(Channel(horizontal.At(x, y), j)),
                          std::clamp(ki * right / 64 - ki * left / 64 + 128, 0, 255))
                    << x << "," << y << " channel " << j << " gain " << k;
                EXPECT_EQ(int(Channel(diagonal.At(x, y), j)),
                          std::clamp(ki * after / 64 - ki * before / 64 + 128, 0, 255))
                    << x << "," << y << " channel " << j << " gain " << k;
            }
        }
    }
}

TEST(BlurTest, FlatStaysFlatAndAPointSpreadsToItsNeighbours) {
    OperationRun run;
    run.d = FlatImage(0x80402010u);
    // Five equal values sum to 5v, and 5v / 5 = v, so a flat image survives any number of passes.
    for (auto p : run.Run(Blur, {7}).pixels)
        ASSERT_EQ(p, 0x80402010u);
    run.d = FlatImage(0);
    run.d->At(0, 0) = 0xFFFFFFFFu;
    // The centre and its four neighbours each get 255 / 5 = 51, while the diagonal (1, 1) and the
    // distance-two pixel (2, 0) get nothing. This reference points at scratch, so its checks must
    // come before the next Run.
    const Image& once = run.Run(Blur, {1});
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {255, 0}, {0, 1}, {0, 255}}) {
        EXPECT_EQ(once.At(x, y), Grey(51)) << x << "," << y;
    }
    EXPECT_EQ(once.At(1, 1), 0u);
    EXPECT_EQ(once.At(2, 0), 0u);
    // Two passes from the same point image: (0, 0) averages five 51s, (1, 1) sees (1, 0) and (0,
    // 1) for 102 / 5 = 20, and (2, 0) sees only (1, 0) for 51 / 5 = 10.
    const Image& twice = run.Run(Blur, {2});
    EXPECT_EQ(twice.At(0, 0), Grey((51 * 5) / 5));
    EXPECT_EQ(twice.At(1, 1), Grey((51 + 51) / 5));
    EXPECT_EQ(twice.At(2, 0), Grey(51 / 5));
    run.d = NoiseImage(6);
    // Zero passes leave D as it was.
    EXPECT_EQ(run.Run(Blur, {0}).pixels, run.d->pixels);
}

TEST(BlurTest, EachPassFloorsPerChannel) {
    OperationRun run;
    run.d = NoiseImage(8);
    const Image& image = run.Run(Blur, {1});
    for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {17, 200}}) {
        for (int j = 0; j < 4; ++j) {
            // The cross of the pixel and its four neighbours; (y + 255) & 255 is y − 1 wrapped.
            const std::uint32_t sum =
                Channel(run.d->At(x, y), j) + Channel(run.d->At(x, (y + 1) & 255), j) +
                Channel(run.d->At(x, (y + 255) & 255), j) +
                Channel(run.d->At((x + 1) & 255, y), j) + Channel(run.d->At((x + 255) & 255, y), j);
            EXPECT_EQ(Channel(image.At(x, y), j), sum / 5);
        }
    }
}

TEST(WarpTest, ZeroStrengthsCopyTheDestination) {
    OperationRun run;
    run.d = NoiseImage(10);
    run.a = NoiseImage(11);
    run.b = NoiseImage(12);
    // With both strengths zero, each pixel samples at its own whole position, which gives D back
    // unchanged.
    EXPECT_EQ(run.Run(Displace, {0, 0, 77}).pixels, run.d->pixels);
    EXPECT_EQ(run.Run(SineWarp, {3, 0, 5, 0}).pixels, run.d->pixels);
}

TEST(DisplaceTest, MapValueOfTheNeutralShiftsByLessThanAPixel) {
    OperationRun run;
    run.d = NoiseImage(13);
    run.a = FlatImage(0xFF000080u);  // blue 128 everywhere, the neutral value
    run.b = FlatImage(0xFF0000FFu);
    // x: 2 × 128 = 256 exactly, minus ⌊2 × 128 / 256⌋ × 256: no shift.
    // y: 1 × 255 − ⌊1 × 128 / 256⌋ × 256 = 255: just short of a whole pixel down.
    const Image& image = run.Run(Displace, {2, 1, 128});
    for (auto [x, y] : {std::pair{0, 0}, {100, 255}}) {
        // Every pixel samples from its own position plus 255/256 of a pixel down.
        EXPECT_EQ(image.At(x, y), SampleBilinear(*run.d, 256 * x, 256 * y + 255));
    }
    // Only the map's blue channel counts.
    run.a = FlatImage(0x00FFFF80u);
    // Red, green and alpha of the map change, but blue stays 128, so the output must not move.
    EXPECT_EQ(run.Run(Displace, {2, 1, 128}).At(3, 4), image.At(3, 4));
}

TEST(SineWarpTest, DisplacesRowsSidewaysAndColumnsDown) {
    OperationRun run;
    run.d = NoiseImage(14);
    // Row y moves sideways by 2 × CosineTable[y] in 1/256 of a pixel, and 2560 is column 10 as a
    // whole pixel.
    const Image& image = run.Run(SineWarp, {1, 2, 0, 0});  // rows move by 2 × cos
    for (int y : {0, 64, 128}) {
        const std::int32_t du = 2 * CosineTable[y];
        EXPECT_EQ(image.At(10, y), SampleBilinear(*run.d, 2560 + du, 256 * y)) << y;
    }
}

TEST(PolarTest, AngleAcrossAndRadiusDown) {
    OperationRun run;
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            run.d->At(x, y) = Grey(std::uint32_t(y));
    }
    // The centre is (128, 128), and the distance from it selects the row of D. Pixels 10, 100 and
    // 60 away read rows 10, 100 and 60, whichever direction they lie in.
    const Image& image = run.Run(Polar, {32, 1});  // one row of D per pixel of radius
    EXPECT_EQ(image.At(128, 128), Grey(0));
    EXPECT_EQ(image.At(138, 128), Grey(10));
    EXPECT_EQ(image.At(128, 128 + 100), Grey(100));
    EXPECT_EQ(image.At(128 - 60, 128), Grey(60));
    // Angle across: a picture constant down each column shows its columns around the centre.
    for (int y = 0; y < ImageSize; ++y) {
        for (int x = 0; x < ImageSize; ++x)
            run.d->At(x, y) = Grey(std::uint32_t(x));
    }
    const Image& angles = run.Run(Polar, {32, 1});
    EXPECT_EQ(angles.At(200, 128), Grey(0));                // to the right: angle 0
    // With y growing downward, the angle turns clockwise on screen, so straight below reads 64 of
    // 256 and straight above reads 192.
    EXPECT_NEAR(double(angles.At(128, 200) & 255), 64, 1);  // below: a quarter turn
    EXPECT_NEAR(double(angles.At(128, 50) & 255), 192, 1);  // above: three quarters
}

}  // namespace
}  // namespace vesk::assets

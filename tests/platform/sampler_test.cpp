// The sampler's addressing at the edges of a texture: clamped coordinates just outside 0…1 take
// the edge texels, point and bilinear, in both directions; wrapped ones take the opposite edge.
#include "platform/gfx/sampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vesk::gfx {
namespace {

constexpr int Size = 4;
constexpr std::uint32_t Beyond = 0xFFFF00FFu;  // what lies past the texture's last texel

std::uint32_t Texel(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(20 + 60 * x) << 16 |
           static_cast<std::uint32_t>(20 + 60 * y) << 8 | 0x80u;
}

// A 4 × 4 level whose rows are followed by a row of another colour, so that a read past the
// end of a row or of the texture shows instead of reading unknown memory.
struct Level {
    std::vector<std::uint32_t> texels;
    SamplerLevel level;

    Level() : texels((Size + 1) * Size, Beyond) {
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                texels[y * Size + x] = Texel(x, y);
        level.texels = texels.data();
        level.width = level.height = Size;
        level.widthShift = 2;
        level.fwidth = level.fheight = static_cast<float>(Size);
    }
};

// Just outside the texture on either side (a twenty-fifth of a texel), and a coordinate inside
// at a texel centre.
constexpr float JustAbove1 = 1.01f;
constexpr float JustBelow0 = -0.01f;
constexpr float Column1 = 1.5f / Size;

TEST(Sampler, ClampedPointSamplesTakeTheEdgeTexel) {
    const Level l;
    const struct {
        float u, v;
        std::uint32_t expected;
    } cases[] = {
        {JustAbove1, Column1, Texel(3, 1)}, {JustBelow0, Column1, Texel(0, 1)},
        {Column1, JustAbove1, Texel(1, 3)}, {Column1, JustBelow0, Texel(1, 0)},
        {1.0f, 1.0f, Texel(3, 3)},          {JustAbove1, JustBelow0, Texel(3, 0)},
        {1.2f, 1.9f, Texel(3, 3)},          {-0.7f, -3.0f, Texel(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SamplePoint(l.level, c.u, c.v, false, false), c.expected)
            << "u " << c.u << " v " << c.v;
    }
    // Wrapped, the same coordinates land on the opposite edge.
    EXPECT_EQ(SamplePoint(l.level, JustAbove1, Column1, true, true), Texel(0, 1));
    EXPECT_EQ(SamplePoint(l.level, JustBelow0, Column1, true, true), Texel(3, 1));
}

TEST(Sampler, ClampedBilinearSamplesBlendOnlyTheEdgeTexels) {
    const Level l;
    const float centre1 = Column1, centre2 = 2.5f / Size;
    const struct {
        float u, v;
        std::uint32_t expected;
    } cases[] = {
        {JustAbove1, centre1, Texel(3, 1)},    {JustBelow0, centre2, Texel(0, 2)},
        {centre2, JustAbove1, Texel(2, 3)},    {centre1, JustBelow0, Texel(1, 0)},
        {JustAbove1, JustAbove1, Texel(3, 3)}, {JustBelow0, JustBelow0, Texel(0, 0)},
    };
    for (const auto& c : cases) {
        const std::uint32_t got = SampleBilinear(l.level, c.u, c.v, false, false);
        EXPECT_EQ(got, c.expected) << std::hex << got << " at u " << c.u << " v " << c.v;
    }
    // Halfway between rows 1 and 2 at the right edge: column 3 alone (red 200), rows halved.
    const std::uint32_t between = SampleBilinear(l.level, JustAbove1, 2.0f / Size, false, false);
    EXPECT_EQ(between >> 16 & 0xFF, 200u) << std::hex << between;
    EXPECT_NEAR(static_cast<int>(between >> 8 & 0xFF), 110, 1) << std::hex << between;
    // Wrapped, the edge texel blends with the opposite edge.
    const std::uint32_t wrapped = SampleBilinear(l.level, JustAbove1, centre1, true, true);
    EXPECT_NE(wrapped, Texel(3, 1));
    EXPECT_NE(wrapped, Texel(0, 1));
}

}  // namespace
}  // namespace vesk::gfx

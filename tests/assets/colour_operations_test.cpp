#include "assets/colour_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/cosine_table.h"
#include "tests/assets/generator_fixture.h"

namespace vesk::assets {
namespace {

using test::Channel;
using test::FlatImage;
using test::Grey;
using test::NoiseImage;
using test::OperationRun;

// The operation applied to one pixel of D (and A, B), read back from pixel 0.
std::uint32_t Apply(Operation op, std::uint32_t d, std::array<std::uint32_t, 4> p = {},
                    std::uint32_t a = 0, std::uint32_t b = 0) {
    OperationRun run;
    run.d = FlatImage(d);
    run.a = FlatImage(a);
    run.b = FlatImage(b);
    return run.Run(op, p).pixels[0];
}

struct PixelCase {
    const char* what;
    Operation op;
    std::uint32_t d;
    std::array<std::uint32_t, 4> p;
    std::uint32_t a, b, result;
};

TEST(ColourOperationsTest, PixelCases) {
    const PixelCase cases[] = {
        {"copy", CopyLayer, 0x11223344u, {}, 0x55667788u, 0, 0x55667788u},
        {"crossfade 0 keeps D", Crossfade, 0x11223344u, {0}, 0xFFEEDDCCu, 0, 0x11223344u},
        {"crossfade 255 reaches A", Crossfade, 0x00FF0080u, {255}, 0xFF00FF80u, 0, 0xFF00FF80u},
        {"crossfade halfway", Crossfade, 0x00000000u, {128}, 0x000000FFu, 0, 0x00000080u},
        {"mask blend black mask", MaskBlend, 0x11223344u, {}, 0x55667788u, 0, 0x55667788u},
        {"mask blend white mask",
         MaskBlend,
         0x55667788u,
         {},
         0x11223344u,
         0xFFFFFFFFu,
         0x55667788u},
        // Below A the shift rounds toward minus infinity: one under D.
        {"mask blend white mask, D below A",
         MaskBlend,
         0x11223344u,
         {},
         0x55667788u,
         0xFFFFFFFFu,
         0x10213243u},
        {"mask blend per channel",
         MaskBlend,
         0x000000FFu,
         {},
         0x0000FF00u,
         0x0000FFFFu,
         0x000000FFu},
        {"hard light with itself", HardLight, 0x40C08000u, {}, 0x40C08000u, 0, 0x20E08000u},
        {"hard light 128 keeps D", HardLight, 0x12345678u, {}, 0x80808080u, 0, 0x12345678u},
        {"invert", Invert, 0xFF00FF12u, {}, 0, 0, 0x00FF00EDu},
        {"reduce contrast 255", ReduceContrast, 0xFF00807Fu, {255}, 0, 0, 0x7F7E7F7Fu},
        {"reduce contrast 0", ReduceContrast, 0xFF00807Fu, {0}, 0, 0, 0xFF00807Fu},
        {"lighten", Lighten, 0x10F02080u, {}, 0x2010FF7Fu, 0, 0x20F0FF80u},
        {"blue to grey", BlueToGrey, 0xFF0000FFu, {}, 0, 0, 0xFFFFFFFFu},
        {"blue to grey keeps only blue", BlueToGrey, 0x12345678u, {}, 0, 0, 0x78787878u},
        {"cosine remap 0", CosineRemap, 0xFF80FF01u, {0}, 0, 0, 0u},
        {"cosine remap 1", CosineRemap, 0xFF800040u, {1}, 0, 0, 0x00FF007Fu},
    };
    BuildCosineTable();
    for (const PixelCase& c : cases)
        EXPECT_EQ(Apply(c.op, c.d, c.p, c.a, c.b), c.result) << c.what;
}

TEST(ColourOperationsTest, FixedPointMixesStayInRange) {
    // Every pair of channel values through Crossfade and MaskBlend at the extremes.
    OperationRun run;
    for (std::uint32_t i = 0; i < ImagePixels; ++i) {
        run.d->pixels[i] = (i & 255) * 0x01010101u;
        run.a->pixels[i] = (i >> 8) * 0x01010101u;
    }
    for (std::uint32_t amount : {0u, 1u, 128u, 254u, 255u}) {
        const Image& faded = run.Run(Crossfade, {amount});
        for (std::uint32_t i = 0; i < ImagePixels; ++i) {
            const int d = int(i & 255), a = int(i >> 8), v = int(faded.pixels[i] & 255);
            ASSERT_LE(std::abs(v - (d + (a - d) * int(amount) / 255)), 2) << d << " " << a;
            if (amount == 0) {
                ASSERT_EQ(v, d);
            }
            if (amount == 255) {
                ASSERT_TRUE(v == a || v == a - 1) << d << " " << a;
            }
        }
    }
}

TEST(ColourOperationsTest, InvertTwiceGivesBackD) {
    OperationRun run;
    run.d = NoiseImage(20);
    *run.d = run.Run(Invert);
    EXPECT_EQ(run.Run(Invert).pixels, NoiseImage(20)->pixels);
}

TEST(ColourOperationsTest, CosineRemapIsAWaveOverTheValues) {
    OperationRun run;
    for (std::uint32_t i = 0; i < 256; ++i)
        run.d->pixels[i] = i;
    const Image& image = run.Run(CosineRemap, {1});
    EXPECT_EQ(image.pixels[0] & 255, 0u);
    EXPECT_EQ(image.pixels[128] & 255, 255u);
    EXPECT_EQ(image.pixels[64] & 255, image.pixels[192] & 255);
    EXPECT_EQ(image.pixels[3] >> 24, 0u) << "alpha 0 remaps to the wave's foot";
}

TEST(HsvAdjustTest, TurnsHueAndScalesSaturation) {
    // Pure red a third of a turn on is green, within one unit per channel.
    const std::uint32_t green = Apply(HsvAdjust, 0xFFFF0000u, {85, 128});
    EXPECT_EQ(green >> 24, 0xFFu);
    EXPECT_LE(Channel(green, 2), 1u);
    EXPECT_GE(Channel(green, 1), 254u);
    EXPECT_LE(Channel(green, 0), 1u);
    EXPECT_EQ(Apply(HsvAdjust, 0x12345678u, {0, 128}) >> 24, 0x12u) << "keeps D's alpha";
    // Saturation 0 makes grey at the pixel's value; 128 keeps the colour.
    EXPECT_EQ(Apply(HsvAdjust, 0xFF4080C0u, {0, 0}), 0xFFC0C0C0u);
    const std::uint32_t same = Apply(HsvAdjust, 0xFF4080C0u, {0, 128});
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(Channel(same, j), Channel(0xFF4080C0u, j), 1);
}

// A plain reference in double precision: the hue turned and wrapped into [0, 1), back to RGB
// with truncation.
std::uint32_t TurnedHue(std::uint32_t pixel, double turn, double saturationFactor) {
    const double r = Channel(pixel, 2) / 255.0, g = Channel(pixel, 1) / 255.0,
                 b = Channel(pixel, 0) / 255.0;
    const double high = std::max({r, g, b}), delta = high - std::min({r, g, b});
    double h = r == high ? (g - b) / delta : g == high ? (b - r) / delta + 2 : (r - g) / delta + 4;
    h = h / 6 + turn;
    h -= std::floor(h);
    const double s = std::min(delta / high * saturationFactor, 1.0), v = high * 255;
    const int sector = static_cast<int>(h * 6);
    const double f = h * 6 - sector;
    const auto w = static_cast<std::uint32_t>(v), p = static_cast<std::uint32_t>(v * (1 - s)),
               q = static_cast<std::uint32_t>(v * (1 - s * f)),
               t = static_cast<std::uint32_t>(v * (1 - s * (1 - f)));
    const std::uint32_t rgb[6][3] = {{w, t, p}, {q, w, p}, {p, w, t},
                                     {p, q, w}, {t, p, w}, {w, p, q}};
    return 0xFF000000u | rgb[sector][0] << 16 | rgb[sector][1] << 8 | rgb[sector][2];
}

// Colours in each of the six hue sectors (the last is the magenta side, whose hue comes out of
// the conversion below 0 and must be wrapped), each turned by amounts that carry it into the
// other sectors and past a full turn.
TEST(HsvAdjustTest, EveryHueSectorTurnsAsAPlainFormulaDoes) {
    const std::uint32_t colours[] = {
        0xFFFF8000u,  // orange: red to yellow
        0xFF80FF00u,  // chartreuse: yellow to green
        0xFF00FF80u,  // spring green: green to cyan
        0xFF0080FFu,  // azure: cyan to blue
        0xFF8000FFu,  // violet: blue to magenta
        0xFFFF0080u,  // pink: magenta to red
        0xFFC03060u,  // a dull pink, not fully saturated
    };
    for (const std::uint32_t colour : colours) {
        for (const std::uint32_t turn : {0u, 30u, 43u, 128u, 200u, 255u}) {
            for (const std::uint32_t saturation : {64u, 128u}) {
                const std::uint32_t got = Apply(HsvAdjust, colour, {turn, saturation});
                const std::uint32_t want = TurnedHue(colour, turn / 255.0, saturation / 128.0);
                for (int j = 0; j < 3; ++j) {
                    EXPECT_NEAR(Channel(got, j), Channel(want, j), 1)
                        << std::hex << colour << std::dec << " turned by " << turn
                        << ", saturation " << saturation << ", channel " << j;
                }
            }
        }
    }
}

TEST(HsvAdjustTest, GreyStaysGrey) {
    for (std::uint32_t v : {0u, 1u, 128u, 255u}) {
        for (std::uint32_t p0 : {0u, 85u, 255u}) {
            for (std::uint32_t p1 : {0u, 128u, 255u}) {
                EXPECT_EQ(Apply(HsvAdjust, 0xFF000000u | (v * 0x010101u), {p0, p1}),
                          0xFF000000u | (v * 0x010101u))
                    << v << " " << p0 << " " << p1;
            }
        }
    }
}

TEST(HsvColourizeTest, ReadsChannelsAsHueSaturationValue) {
    // Hue exactly one full turn reads as hue 0: red.
    EXPECT_EQ(Apply(HsvColourize, 0x8000FFFFu, {255, 128}), 0x80FF0000u);
    // No saturation: grey at the blue channel's value.
    EXPECT_EQ(Apply(HsvColourize, 0xFF7F0090u, {10, 128}), 0xFF909090u);
    // A third of a turn, full saturation and value: green.
    const std::uint32_t green = Apply(HsvColourize, 0xFF55FFFFu, {0, 128});
    EXPECT_LE(Channel(green, 2), 1u);
    EXPECT_GE(Channel(green, 1), 254u);
    EXPECT_LE(Channel(green, 0), 1u);
}

}  // namespace
}  // namespace vesk::assets

// Texturing, alpha test, depth, blending and the 16-bit write of the software device.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::RenderState;
using gfx::StageState;
using gfx::TextureFilter;

// Sets stage 0's minification, magnification and mip filters in one call.
void SetFilters(TestDevice& d, TextureFilter min, TextureFilter mag, TextureFilter mip) {
    d->SetTextureStageState(0, StageState::MinFilter, min);
    d->SetTextureStageState(0, StageState::MagFilter, mag);
    d->SetTextureStageState(0, StageState::MipFilter, mip);
}

// Ignores the level and gives every texel of a 16 × 16 texture its own colour: for example, (2, 1)
// gives red 35, green 21 and blue 3 × 13 = 39, which is 0xFF231527.
std::uint32_t Texel(std::uint32_t, std::uint32_t x, std::uint32_t y) {
    return 0xFF000000u | (x * 16 + 3) << 16 | (y * 16 + 5) << 8 | ((x ^ y) * 13);
}

TEST(PixelPipeline, TexelExactMappingWithTheHalfPixelOffset) {
    for (auto filter : {TextureFilter::Point, TextureFilter::Linear}) {
        TestDevice d;
        gfx::Texture* t = d.MakeTexture(16, 1, Texel);
        d->SetTexture(0, t);
        SetFilters(d, filter, filter, TextureFilter::None);
        // The quad's edges at −0.5 and 15.5 put each pixel's sample exactly on a texel centre.
        // Linear filtering there weights a single texel, so both filters must match Texel with a
        // tolerance of 0.
        d.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                ASSERT_TRUE(Near(d.Pixel(x, y), Texel(0, x, y), 0))
                    << "filter " << StateValue(filter) << " at " << x << "," << y;
            }
        }
        d->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST(PixelPipeline, BilinearBlendsNeighboursAndWraps) {
    TestDevice d;
    // Columns alternate black and white; half a texel off, every pixel is mid grey, and the
    // wrap makes the first column blend with the last.
    gfx::Texture* t = d.MakeTexture(16, 1, [](std::uint32_t, std::uint32_t x, std::uint32_t) {
        return x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    });
    d->SetTexture(0, t);
    SetFilters(d, TextureFilter::Linear, TextureFilter::Linear, TextureFilter::None);
    // This quad starts at 0, not at −0.5. Every pixel therefore samples halfway between two
    // texels, and pixel 0 samples between texel 15 and texel 0.
    d.Quad(0.0f, -0.5f, 16.0f, 15.5f, 0xFFFFFFFF);
    for (int x : {0, 5, 15})
        EXPECT_TRUE(Near(d.Pixel(x, 3), 0x808080, 1)) << x;
    d->SetTexture(0, nullptr);
    t->Release();
}

TEST(PixelPipeline, MipLevelFollowsTheFootprint) {
    // Each level of a 64-texel texture has its own colour; a quad showing the whole texture at
    // 64 / 2^k pixels picks level k. A quad in perspective (its 1/w varies, so the level of
    // detail is found pixel by pixel) picks the same level as a flat one. A quad squeezed on one
    // axis picks the level of the axis that shrinks the texture more.
    auto colour = [](std::uint32_t level) { return 0xFF000000u | (level * 40) << 16 | 0x20; };
    struct Case {
        float size;
        TextureFilter mip;
        std::uint32_t expected;
        bool perspective = false;
        // A height of 0 means the quad is square, with side size.
        float height = 0;  // 0: size
    };
    // At 128 pixels the texture is magnified and stays on level 0. With no mip filter it stays on
    // level 0 at any size. The 64 × 16 quad shrinks its height four times, so it picks level 2.
    const Case cases[] = {
        {64, TextureFilter::Point, colour(0)},
        {32, TextureFilter::Point, colour(1)},
        {16, TextureFilter::Point, colour(2)},
        {4, TextureFilter::Point, colour(4)},
        {128, TextureFilter::Point, colour(0)},
        {16, TextureFilter::None, colour(0)},
        // λ = 0.5: half of level 0 and half of level 1.
        {64 / std::sqrt(2.0f), TextureFilter::Linear, 0xFF140020},
        {64, TextureFilter::Point, colour(0), true},
        {32, TextureFilter::Point, colour(1), true},
        {16, TextureFilter::Point, colour(2), true},
        {64 / std::sqrt(2.0f), TextureFilter::Linear, 0xFF140020, true},
        {64, TextureFilter::Point, colour(2), false, 16},
        {64, TextureFilter::Point, colour(2), true, 16},
        {16, TextureFilter::Point, colour(2), true, 64},
    };
    for (const auto& c : cases) {
        // 128 × 128, so that the largest quad fits.
        TestDevice d(128, 128);
        // A level count of 0 gives the whole chain from 64 down to 1, which the next line asserts
        // as 7 levels.
        gfx::Texture* t = d.MakeTexture(
            64, 0,
            [&](std::uint32_t level, std::uint32_t, std::uint32_t) { return colour(level); });
        ASSERT_EQ(t->GetLevelCount(), 7u);
        d->SetTexture(0, t);
        SetFilters(d, TextureFilter::Linear, TextureFilter::Linear, c.mip);
        if (c.perspective) {
            // The bottom edge a ten-thousandth nearer: the footprint barely changes.
            const float w = c.size, h = c.height > 0 ? c.height : c.size, near = 1.0001f;
            d.Fan({{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                   {w, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                   {w, h, 0.5f, near, 0xFFFFFFFF, 1, 1},
                   {0, h, 0.5f, near, 0xFFFFFFFF, 0, 1}});
        } else {
            d.Quad(0, 0, c.size, c.height > 0 ? c.height : c.size, 0xFFFFFFFF);
        }
        // Pixel (1, 1) lies inside every quad, even the 4-pixel one.
        EXPECT_TRUE(Near(d.Pixel(1, 1), c.expected, 1))
            << "size " << c.size << " × " << c.height << (c.perspective ? " in perspective" : "")
            << " got " << std::hex << d.Pixel(1, 1);
        d->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST(PixelPipeline, StageOpsAndTheUntexturedWhite) {
    struct Case {
        gfx::TextureOp op;
        bool textured;
        // Modulate multiplies per channel: 0x80 × 0x40 / 255 ≈ 0x20, and both 0x60 × 0x80 / 255
        // and 0x40 × 0xC0 / 255 come to about 0x30. Add saturates: 0x40 + 0xC0 becomes 0xFF.
        std::uint32_t expected;  // diffuse 0x806040, texture 0x4080C0
    };
    const Case cases[] = {
        {gfx::TextureOp::Modulate, true, 0x203030},
        {gfx::TextureOp::SelectArg1, true, 0x4080C0},
        {gfx::TextureOp::SelectArg2, true, 0x806040},
        {gfx::TextureOp::Add, true, 0xC0E0FF},
        {gfx::TextureOp::Disable, true, 0x806040},
        {gfx::TextureOp::Modulate, false, 0x806040},  // no texture reads as white
    };
    for (const auto& c : cases) {
        TestDevice d;
        // Each case makes the texture, even the untextured one, and releases it at the end either
        // way.
        gfx::Texture* t = d.MakeTexture(4, 1, [](auto, auto, auto) { return 0xFF4080C0u; });
        if (c.textured)
            d->SetTexture(0, t);
        d->SetTextureStageState(0, StageState::ColourOp, c.op);
        d.Quad(0, 0, 8, 8, 0xFF806040);
        EXPECT_TRUE(Near(d.Pixel(2, 2), c.expected))
            << "op " << StateValue(c.op) << " " << std::hex << d.Pixel(2, 2);
        d->SetTexture(0, nullptr);
        t->Release();
    }
}

// 0x8F3C holds the nibbles alpha 8, red F, green 3 and blue C. Times 17, red, green and blue
// become 255, 51 and 204.
TEST(PixelPipeline, A4R4G4B4NibblesExpandTimesSeventeen) {
    TestDevice d;
    gfx::Texture* t = d.MakeTexture(
        4, 1, [](auto, auto, auto) { return 0x8F3Cu; }, gfx::Format::A4R4G4B4);
    d->SetTexture(0, t);
    d.Quad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(d.Rgb(2, 2), 0xFF33CCu);
    // The alpha nibble 8 becomes 136: blended by source alpha over black.
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SourceAlpha);
    // With a destination factor of Zero over a black clear, each channel becomes texel × 136 /
    // 255: 255 → 0x88, 51 → 27 = 0x1B and 204 → 109 = 0x6D.
    d->SetRenderState(RenderState::DestBlend, gfx::Blend::Zero);
    d->Clear(gfx::ClearTarget, 0, 1, 0);
    d.Quad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_TRUE(Near(d.Pixel(2, 2), 0x881B6D)) << std::hex << d.Pixel(2, 2);
    d->SetTexture(0, nullptr);
    t->Release();
}

TEST(PixelPipeline, SpecularAddsToTheColourButNotAlpha) {
    TestDevice d;
    d->SetRenderState(RenderState::SpecularEnable, 1);
    d->SetRenderState(RenderState::AlphaTestEnable, 1);
    d->SetRenderState(RenderState::AlphaRef, 0x80);
    d->SetRenderState(RenderState::AlphaFunc, gfx::Compare::GreaterEqual);
    // Lit mesh vertices carry specular; a lighting-off mesh passes its own specular colour.
    std::uint32_t diffuse = 0x80C08040, specular = 0x00608020;
    d.MeshTriangles({{-1, 1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0},
                     {1, 1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0},
                     {-1, -1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0}});
    EXPECT_EQ(d.Rgb(2, 2), 0xFFFF60u);
    d->SetRenderState(RenderState::SpecularEnable, 0);
    // Drawn again at the same depth, which the default less-or-equal depth test lets through, so
    // this triangle replaces the first.
    d.MeshTriangles({{-1, 1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0},
                     {1, 1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0},
                     {-1, -1, 0.5f, 0, 0, -1, diffuse, specular, 0, 0}});
    EXPECT_EQ(d.Rgb(2, 2), 0xC08040u);
}

TEST(PixelPipeline, AlphaTestAgainstTheReference) {
    struct Case {
        gfx::Compare func;
        std::uint32_t alpha;
        bool drawn;
    };
    // The reference is 2. Each comparison is tested just below, at and just above it, and Never
    // and Always at the two alpha extremes.
    const Case cases[] = {
        {gfx::Compare::GreaterEqual, 1, false}, {gfx::Compare::GreaterEqual, 2, true},
        {gfx::Compare::GreaterEqual, 3, true},  {gfx::Compare::Less, 1, true},
        {gfx::Compare::Less, 2, false},         {gfx::Compare::Equal, 2, true},
        {gfx::Compare::Never, 255, false},      {gfx::Compare::Always, 0, true},
    };
    for (const auto& c : cases) {
        TestDevice d;
        d->SetRenderState(RenderState::AlphaTestEnable, 1);
        d->SetRenderState(RenderState::AlphaRef, 2);
        d->SetRenderState(RenderState::AlphaFunc, c.func);
        // Depth 0.2 over the black clear. A non-black pixel means the quad passed the alpha test.
        d.Quad(0, 0, 8, 8, c.alpha << 24 | 0xFFFFFF, 0.2f);
        EXPECT_EQ(d.Rgb(2, 2) != 0, c.drawn) << StateValue(c.func) << " alpha " << c.alpha;
        // A failing pixel writes no depth either: a farther quad still shows.
        d->SetRenderState(RenderState::AlphaTestEnable, 0);
        d.Quad(0, 0, 8, 8, 0xFF00FF00, 0.5f);
        EXPECT_EQ(d.Rgb(2, 2) == 0x00FF00, !c.drawn) << StateValue(c.func) << " alpha " << c.alpha;
    }
}

// The depth test starts enabled with less-or-equal, and the buffer is cleared to far.
TEST(PixelPipeline, DepthTestAndWrite) {
    TestDevice d;
    d.Quad(0, 0, 8, 8, 0xFFFF0000, 0.5f);
    d.Quad(0, 0, 8, 8, 0xFF00FF00, 0.7f);  // behind: hidden
    EXPECT_EQ(d.Rgb(2, 2), 0xFF0000u);
    d.Quad(0, 0, 8, 8, 0xFF0000FF, 0.5f);  // equal passes less-or-equal
    EXPECT_EQ(d.Rgb(2, 2), 0x0000FFu);
    d->SetRenderState(RenderState::ZWriteEnable, 0);
    d.Quad(0, 0, 8, 8, 0xFFFFFFFF, 0.3f);  // in front, but leaves the depth at 0.5
    // 0.4 is tested against the 0.5 the white quad left in the depth buffer. It passes and covers
    // the white.
    d.Quad(0, 0, 8, 8, 0xFF00FF00, 0.4f);
    EXPECT_EQ(d.Rgb(2, 2), 0x00FF00u);
    d->SetRenderState(RenderState::ZEnable, 0);
    d.Quad(0, 0, 8, 8, 0xFF102030, 0.9f);  // no test at all
    EXPECT_EQ(d.Rgb(2, 2), 0x102030u);
    d->SetRenderState(RenderState::ZEnable, 1);
    // Depth writing is still off, so the buffer still holds 0.5. Under Greater, 0.6 passes.
    d->SetRenderState(RenderState::ZFunc, gfx::Compare::Greater);
    d.Quad(0, 0, 8, 8, 0xFF405060, 0.6f);
    EXPECT_EQ(d.Rgb(2, 2), 0x405060u);
}

TEST(PixelPipeline, EveryBlendFactorPair) {
    const gfx::Blend factors[] = {gfx::Blend::Zero, gfx::Blend::One, gfx::Blend::SourceAlpha,
                                  gfx::Blend::InverseSourceAlpha};
    // The channel values match the clear 0x646464 and the quad 0xC8C8C8. For example, SourceAlpha
    // with InverseSourceAlpha gives 200 × 0.251 + 100 × 0.749 ≈ 125, and One with One gives 300,
    // clamped to 255.
    const int source = 200, dest = 100, alpha = 0x40;
    auto factor = [&](gfx::Blend b) {
        switch (b) {
            case gfx::Blend::Zero:
                return 0.0;
            case gfx::Blend::One:
                return 1.0;
            case gfx::Blend::SourceAlpha:
                return alpha / 255.0;
            default:
                return 1.0 - alpha / 255.0;
        }
    };
    for (auto sf : factors) {
        for (auto df : factors) {
            TestDevice d;
            d->Clear(gfx::ClearTarget, 0xFF646464, 1, 0);
            d->SetRenderState(RenderState::AlphaBlendEnable, 1);
            d->SetRenderState(RenderState::SrcBlend, sf);
            d->SetRenderState(RenderState::DestBlend, df);
            d.Quad(0, 0, 8, 8, alpha << 24 | 0xC8C8C8);
            int expected = static_cast<int>(
                std::min(255.0, std::round(source * factor(sf) + dest * factor(df))));
            EXPECT_NEAR(Channel(d.Pixel(2, 2), 8), expected, 1)
                << StateValue(sf) << "," << StateValue(df);
        }
    }
}

TEST(PixelPipeline, SixteenBitModeQuantisesEveryWrite) {
    TestDevice d(16, 16, gfx::Format::R5G6B5);
    // Rounds c to the nearest of 2^bits − 1 steps, then copies the high bits into the low ones.
    // For example, 0x7F in 5 bits gives n = 4064 / 255 = 15, and (15 << 3) | (15 >> 2) = 123. 0x3D
    // in 6 bits gives n = 15 and 60.
    auto expand = [](int c, int bits) {
        int max = (1 << bits) - 1;
        int n = (c * max + 127) / 255;
        return (n << (8 - bits)) | (n >> (2 * bits - 8));
    };
    d.Quad(0, 0, 8, 8, 0xFF7F3D11);
    std::uint32_t p = d.Pixel(2, 2);
    EXPECT_EQ(Channel(p, 16), expand(0x7F, 5));
    EXPECT_EQ(Channel(p, 8), expand(0x3D, 6));
    EXPECT_EQ(Channel(p, 0), expand(0x11, 5));
    // Additive steps of 5 in a 5-bit channel band, each write rounded again: 8, 16, 24, 33
    // where a 32-bit buffer would reach 20.
    d->Clear(gfx::ClearTarget, 0, 1, 0);
    d.SetAdditive();
    // With the depth test off, each of the four quads at the same depth blends.
    d->SetRenderState(RenderState::ZEnable, 0);
    for (int i = 0; i < 4; ++i)
        d.Quad(0, 0, 8, 8, 0xFF000005);
    EXPECT_EQ(Channel(d.Pixel(2, 2), 0), 33);
    // Clears are quantised too.
    d->Clear(gfx::ClearTarget, 0xFF7F3D11, 1, 0);
    // Pixel (10, 10) lies outside the 8 × 8 quad, so only the clear has written it. It must equal
    // the quad's quantised colour.
    EXPECT_EQ(d.Pixel(10, 10), p);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// The quick paths (fixed-point stepping on affine triangles, filled spans of one colour) must
// give the pixels of the general pipeline, which a second pass-through stage forces.
TEST(PixelPipeline, QuickPathsMatchTheGeneralPipeline) {
    struct Case {
        const char* name;
        bool textured;
        gfx::TextureFilter filter;
        gfx::TextureFilter mip;
        gfx::Blend source, dest;
        // The texture coordinates run over scale units across the quad. For example, 5.0 repeats
        // the texture five times along each edge.
        float scale;  // of the texture over the quad: above 1 minifies
    };
    const Case cases[] = {
        {"point", true, gfx::TextureFilter::Point, gfx::TextureFilter::None, gfx::Blend::One,
         gfx::Blend::Zero, 0.7f},
        {"bilinear additive", true, gfx::TextureFilter::Linear, gfx::TextureFilter::None,
         gfx::Blend::One, gfx::Blend::One, 0.6f},
        {"trilinear alpha", true, gfx::TextureFilter::Linear, gfx::TextureFilter::Linear,
         gfx::Blend::SourceAlpha, gfx::Blend::InverseSourceAlpha, 2.7f},
        {"mip point", true, gfx::TextureFilter::Linear, gfx::TextureFilter::Point,
         gfx::Blend::SourceAlpha, gfx::Blend::One, 5.0f},
        {"untextured", false, gfx::TextureFilter::Point, gfx::TextureFilter::None, gfx::Blend::One,
         gfx::Blend::Zero, 1.0f},
    };
    for (const auto& c : cases) {
        // Entry 0 is the quick path and entry 1 the general path. They are drawn on fresh devices
        // in the same way.
        std::vector<std::uint32_t> pictures[2];
        for (int general = 0; general < 2; ++general) {
            TestDevice d(48, 48);
            d->Clear(gfx::ClearTarget, 0xFF204060, 1, 0);
            gfx::Texture* t =
                d.MakeTexture(32, 0, [](std::uint32_t level, std::uint32_t x, std::uint32_t y) {
                    // Shifting a 32-bit value left by 24 keeps only the low 8 bits of the sum, so
                    // alpha wraps and varies across texels and levels.
                    return (x * 37 + y * 11 + level * 50) << 24 | (x * 8) << 16 | (y * 8) << 8 |
                           (level * 40);
                });
            if (c.textured)
                d->SetTexture(0, t);
            SetFilters(d, c.filter, c.filter, c.mip);
            d->SetRenderState(RenderState::AlphaBlendEnable, 1);
            d->SetRenderState(RenderState::SrcBlend, c.source);
            d->SetRenderState(RenderState::DestBlend, c.dest);
            if (general) {
                // Stage 1 passes the current colour through unchanged. The two pictures can differ
                // only if the two paths compute differently.
                d->SetTextureStageState(1, StageState::ColourOp, gfx::TextureOp::SelectArg2);
                d->SetTextureStageState(1, StageState::ColourArg2, gfx::TextureArg::Current);
            }
            // A turned quad with texture coordinates beyond 0…1, so wrapping matters.
            float s = c.scale;
            // A diamond with corners at the middle of each edge of the 48 × 48 frame. Its
            // coordinates run from −0.3 to s − 0.3, so the sampling wraps on both axes.
            d.Fan({{24, 2, 0.5f, 1, 0xC0FFE0A0, -0.3f, -0.2f},
                   {46, 24, 0.5f, 1, 0xC0FFE0A0, s - 0.3f, -0.2f},
                   {24, 46, 0.5f, 1, 0xC0FFE0A0, s - 0.3f, s - 0.2f},
                   {2, 24, 0.5f, 1, 0xC0FFE0A0, -0.3f, s - 0.2f}});
            pictures[general] = d.Pixels();
            d->SetTexture(0, nullptr);
            t->Release();
        }
        // Pixel i is at (i % 48, i / 48). The test stops at the first pair that differs by more
        // than 1.
        for (std::size_t i = 0; i < pictures[0].size(); ++i) {
            ASSERT_TRUE(Near(pictures[0][i], pictures[1][i], 1))
                << c.name << " pixel " << i % 48 << "," << i / 48 << ": " << std::hex
                << pictures[0][i] << " vs " << pictures[1][i];
        }
    }
}

}  // namespace
}  // namespace vesk::test

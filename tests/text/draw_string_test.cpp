// Text and quad drawing: the geometry of a string (measuring, centring, lines, skipped bytes,
// the cut-off), the batches of 50 glyphs, the states around a string, and flat quads.
#include "text/draw_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/text/text_fixture.h"
#include "text/string_layout.h"
#include "text/text_batch.h"

namespace vesk::text {
namespace {

using test::FontRig;

// A font with made-up cells on a 256 atlas: every cell 20 texels high; "A" 10 wide, "B" 20,
// the space 5; other codes 8.
ScreenFont MadeUpFont() {
    ScreenFont font("As seen on TV", 16, StyleBold);
    font.atlasWidth = font.atlasHeight = 256;
    for (int c = 32; c <= 126; ++c) {
        const float width = c == 'A' ? 10.0f : c == 'B' ? 20.0f : c == ' ' ? 5.0f : 8.0f;
        // Each cell's width and height are divided by the 256-texel atlas size, so an 'A' is half
        // as wide as it is high, 'B' as wide as high, and the space a quarter of the height.
        font.glyphs[c - 32] = {0.0f, 0.0f, width / 256.0f, 20.0f / 256.0f};
    }
    return font;
}

const ScreenArea Area640{640.0f, 480.0f, 480.0f};

std::vector<GlyphQuad> Lay(const ScreenFont& font, const char* text, StringPlacement p,
                           ScreenArea area = Area640, float time = 0.0f) {
    std::vector<GlyphQuad> quads;
    // The callback receives each quad as LayOutString emits it, so the vector keeps layout order.
    LayOutString(font, area, p, text, time, [&](const GlyphQuad& q) { quads.push_back(q); });
    return quads;
}

// Where a glyph's left edge lands for a pen position: the shimmer adds sin(penY + penX + t).
float LeftFor(float penX, float penY, float time = 0.0f) {
    // The sum is taken in double and then narrowed to float, which is why the checks allow 1e-3.
    return penX + static_cast<float>(std::sin(double(penY) + double(penX) + time));
}

StringPlacement Placement(float x, float y, float size, bool leftAligned = false) {
    StringPlacement p;
    p.x = x;
    p.y = y;
    p.z = 1.0f;
    p.charWidth = size;
    p.charHeight = size;
    p.colour = 0xFFFFFFFF;
    p.leftAligned = leftAligned;
    return p;
}

TEST(StringLayout, GlyphsAre36PixelsHighAndLines21Point6ApartAt640x480) {
    const ScreenFont font = MadeUpFont();
    // 0.075 of the 480 rows gives 36-pixel glyphs. An 'A' is then 10/20 × 36 = 18 pixels wide, and
    // the next line starts 0.6 × 36 = 21.6 pixels lower.
    const auto quads = Lay(font, "A\nA", Placement(0.5f, 0.0f, 0.075f));
    ASSERT_EQ(quads.size(), 2u);
    for (const GlyphQuad& q : quads) {
        EXPECT_FLOAT_EQ(q[0].y - q[1].y, 36.0f);  // bottom-left minus top-left
        // A 10-texel cell of a 20-texel font at 36 pixels high is 18 pixels wide.
        EXPECT_NEAR(q[2].x - q[0].x, 18.0f, 1e-4);
        EXPECT_FLOAT_EQ(q[0].z, 1.0f);
        EXPECT_FLOAT_EQ(q[0].rhw, 1.0f);
    }
    // y = 0 maps to the top row with the -0.5 half-pixel offset.
    EXPECT_FLOAT_EQ(quads[0][1].y, -0.5f);
    EXPECT_NEAR(quads[1][1].y - quads[0][1].y, 21.6f, 1e-4);
    // Centred on x = 320 with the half-pixel offset.
    EXPECT_NEAR(quads[0][0].x, LeftFor(320.0f - 0.5f - 9.0f, -0.5f), 1e-3);
}

TEST(StringLayout, QuadsAreTwoTrianglesWithTheCellsTextureCorners) {
    const ScreenFont font = MadeUpFont();
    const auto quads = Lay(font, "B", Placement(0.0f, 0.5f, 0.1f, true));
    ASSERT_EQ(quads.size(), 1u);
    const GlyphQuad& q = quads[0];
    const GlyphRect& g = Glyph(font, 'B');
    // (bottom-left, top-left, bottom-right), (top-right, bottom-right, top-left).
    const float left = q[0].x, right = q[2].x, top = q[1].y, bottom = q[0].y;
    const float expected[6][4] = {{left, bottom, g.left, g.bottom},   {left, top, g.left, g.top},
                                  {right, bottom, g.right, g.bottom}, {right, top, g.right, g.top},
                                  {right, bottom, g.right, g.bottom}, {left, top, g.left, g.top}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(q[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(q[i].v, expected[i][3]) << i;
        EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
    }
    // 0.5 × 480 - 0.5.
    EXPECT_FLOAT_EQ(top, 239.5f);
    // The shimmer is at most one pixel from the pen.
    EXPECT_LE(std::fabs(left - (-0.5f)), 1.0f);
}

TEST(StringLayout, SkippedBytesDrawNothingAndDoNotMoveThePen) {
    const ScreenFont font = MadeUpFont();
    const StringPlacement p = Placement(0.0f, 0.0f, 0.1f, true);
    EXPECT_TRUE(Lay(font, "", p).empty());
    EXPECT_TRUE(Lay(font, "\n", p).empty());

    std::string noisy = "A";
    // Every control byte except the newline, and every byte from 128 up, is placed between two A.
    for (int b = 1; b < 32; ++b) {
        if (b != '\n')
            noisy += static_cast<char>(b);
    }
    for (int b = 128; b < 256; ++b)
        noisy += static_cast<char>(b);
    noisy += "A";
    const auto withNoise = Lay(font, noisy.c_str(), p);
    const auto clean = Lay(font, "AA", p);
    ASSERT_EQ(withNoise.size(), 2u);
    // The second A lands exactly where it does in "AA", so none of the noise advanced the pen.
    EXPECT_FLOAT_EQ(withNoise[1][0].x, clean[1][0].x);
}

TEST(StringLayout, Byte127IsAnEmptyQuadThatAdvancesBySpacingOnly) {
    const ScreenFont font = MadeUpFont();
    StringPlacement p = Placement(0.0f, 0.0f, 0.1f, true);
    p.spacing = 0.5f;  // 640 × 0.1 × 0.5 = 32 pixels after every glyph
    const auto quads = Lay(font,
                           "A\x7F"
                           "A",
                           p);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[1][0].x, quads[1][2].x);  // no width
    EXPECT_FLOAT_EQ(quads[1][0].y, quads[1][1].y);  // no height
    // 10/20 × 48 = 24 pixels. The third glyph's pen is -0.5 + 24 + 32 (spacing after A) + 32
    // (spacing after byte 127) = 87.5.
    const float glyphA = 10.0f / 20.0f * 480.0f * 0.1f;
    EXPECT_NEAR(quads[2][0].x, LeftFor(-0.5f + glyphA + 32.0f + 32.0f, -0.5f), 1e-3);
}

TEST(StringLayout, ABlockIsCentredOnItsWidestLine) {
    const ScreenFont font = MadeUpFont();
    const auto quads = Lay(font, "A\nBB", Placement(0.5f, 0.0f, 0.1f));
    ASSERT_EQ(quads.size(), 3u);
    const float b = 20.0f / 20.0f * 480.0f * 0.1f;  // 48 pixels
    // The second line (two B) is the widest: it is centred, and the first starts with it.
    const float lineStart = 320.0f - 0.5f - b;
    EXPECT_NEAR(quads[0][0].x, LeftFor(lineStart, -0.5f), 1e-3);
    // The second line sits 0.6 × 48 = 28.8 pixels lower, with the same left edge as the first.
    EXPECT_NEAR(quads[1][0].x, LeftFor(lineStart, -0.5f + 0.6f * b), 1e-3);

    const auto left = Lay(font, "A\nBB", Placement(0.25f, 0.0f, 0.1f, true));
    // Left-aligned at 0.25 of 640 the pen starts at 160, minus the half-pixel.
    EXPECT_NEAR(left[0][0].x, LeftFor(160.0f - 0.5f, -0.5f), 1e-3);
}

TEST(StringLayout, GlyphsBelowTheDisplayEndTheString) {
    const ScreenFont font = MadeUpFont();
    // 48-pixel glyphs on a display 100 high, starting at 39.5: the first line ends at 87.5, the
    // second line's glyphs would end at 116.3.
    const ScreenArea area{640.0f, 480.0f, 100.0f};
    const auto quads = Lay(font, "AA\nAA\nA", Placement(0.0f, 40.0f / 480.0f, 0.1f, true), area);
    // Only the first line's two glyphs are kept. Nothing after the second line's first overflowing
    // glyph is laid out, including the third line.
    EXPECT_EQ(quads.size(), 2u);
}

TEST(TextBatch, FiftyGlyphsFillTheBufferAndTheRestIsDrawnAtTheEnd) {
    FontRig rig(16, StyleBold, 64, 64);
    ASSERT_EQ(rig.result, gfx::Result::Ok);
    const GlyphQuad quad{};
    rig.device->SetVertexShader(ScreenVertexFormat);
    rig.device->SetStreamSource(0, rig.font.textVertexBuffer, sizeof(ScreenVertex));
    struct Case {
        int glyphs, draws;
        std::uint32_t lastTriangles;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{1, 1, 2}, Case{50, 1, 100}, Case{51, 2, 2}, Case{120, 3, 40}}) {
        TextBatch batch(*rig.device, *rig.font.textVertexBuffer);
        for (int i = 0; i < c.glyphs; ++i)
            batch.Add(quad);
        batch.Finish();
        EXPECT_EQ(batch.Draws(), c.draws) << c.glyphs << " glyphs";
        EXPECT_EQ(batch.LastDrawTriangles(), c.lastTriangles) << c.glyphs << " glyphs";
    }
}

// Counts the lit pixels of a frame and the columns they span.
struct Ink {
    int pixels = 0;
    // These sentinels let the first lit pixel set every bound; a blank frame keeps pixels 0 and
    // maxX -1.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};
Ink InkOf(const std::vector<std::uint32_t>& pixels, int width) {
    Ink ink;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Only the low 24 bits decide whether a pixel is lit.
        if ((pixels[i] & 0xFFFFFF) == 0)
            continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++ink.pixels;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
    }
    return ink;
}

class DrawStringOnDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rig.result, gfx::Result::Ok);
        rig.device->BeginScene();
        // Clears colour and depth so each test starts from a black frame.
        rig.device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f, 0);
    }
    // A non-zero time makes the shimmer offset differ from its value at t = 0.
    platform::VirtualClock clock{12.25};
    FontRig rig{16};
    const ScreenArea area{640.0f, 480.0f, 480.0f};
};

TEST_F(DrawStringOnDevice, WhiteTextLightsPixelsAroundItsAnchor) {
    DrawString(rig.font, area, clock, 0.5f, 0.5f, 1.0f, 0.075f, 0.075f, 0.0f, 0xFFFFFFFF, "HELLO",
               false);
    const Ink ink = InkOf(rig.Pixels(), 640);
    EXPECT_GT(ink.pixels, 200);
    // The text's top edge is at 240 - 0.5, so row 239 may be touched; glyphs are 36 pixels high.
    EXPECT_GE(ink.minY, 239);
    EXPECT_LE(ink.maxY, 240 + 36);
    // Centred on the middle of the screen, within a glyph's overhang.
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 320.0, 6.0);
}

TEST_F(DrawStringOnDevice, EveryGlyphOfALongStringIsDrawn) {
    // 51 glyphs need two batches; the last one must still reach the screen. The spacing keeps
    // the glyphs 6.4 pixels apart, so the last one lands clear of the others whatever its width.
    const std::string text(51, 'I');
    DrawString(rig.font, area, clock, 0.0f, 0.0f, 1.0f, 0.02f, 0.05f, 0.5f, 0xFFFFFFFF,
               text.c_str(), true);
    const Ink all = InkOf(rig.Pixels(), 640);
    rig.device->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    DrawString(rig.font, area, clock, 0.0f, 0.0f, 1.0f, 0.02f, 0.05f, 0.5f, 0xFFFFFFFF,
               text.substr(0, 50).c_str(), true);
    const Ink fifty = InkOf(rig.Pixels(), 640);
    // Since the first 50 glyphs match, any extra reach or ink can only come from the 51st glyph,
    // drawn in the second batch.
    EXPECT_GT(all.maxX, fifty.maxX);
    EXPECT_GT(all.pixels, fifty.pixels);
}

TEST_F(DrawStringOnDevice, TheCallersStatesAreRestored) {
    gfx::Device& device = *rig.device;
    gfx::Texture* callers = nullptr;
    device.CreateTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &callers);
    device.SetTexture(0, callers);
    device.SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device.SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
    device.SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::Zero);
    device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::Clockwise);
    device.SetRenderState(gfx::RenderState::ZEnable, 1);
    device.SetTextureStageState(0, gfx::StageState::ColourOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, gfx::StageState::AlphaArg2, gfx::TextureArg::Current);

    // The empty string covers the case with no glyphs, and the two-line string covers a full draw;
    // both must leave every state as the caller set it.
    for (const char* text : {"", "Some text\nover two lines"}) {
        DrawString(rig.font, area, clock, 0.5f, 0.1f, 1.0f, 0.075f, 0.075f, 0.0f, 0xFFFFFFFF, text,
                   false);
        auto state = [&](gfx::RenderState s) {
            std::uint32_t v = 0;
            device.GetRenderState(s, &v);
            return v;
        };
        auto stage = [&](gfx::StageState s) {
            std::uint32_t v = 0;
            device.GetTextureStageState(0, s, &v);
            return v;
        };
        EXPECT_EQ(state(gfx::RenderState::AlphaBlendEnable), 0u) << text;
        EXPECT_EQ(state(gfx::RenderState::SrcBlend), gfx::StateValue(gfx::Blend::One));
        EXPECT_EQ(state(gfx::RenderState::DestBlend), gfx::StateValue(gfx::Blend::Zero));
        EXPECT_EQ(state(gfx::RenderState::CullMode), gfx::StateValue(gfx::CullMode::Clockwise));
        EXPECT_EQ(state(gfx::RenderState::ZEnable), 1u);
        EXPECT_EQ(stage(gfx::StageState::ColourOp), gfx::StateValue(gfx::TextureOp::SelectArg1));
        EXPECT_EQ(stage(gfx::StageState::AlphaArg2), gfx::StateValue(gfx::TextureArg::Current));
    }
    // The caller's texture is bound again: a quad drawn now shows its (black) texels.
    rig.device->Clear(gfx::ClearTarget, 0xFF0000, 1.0f, 0);
    // With culling and depth testing off, the full-screen quad is drawn whatever its winding or
    // the depth left by the text.
    device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
    device.SetRenderState(gfx::RenderState::ZEnable, 0);
    DrawQuad(device, area, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
    // The centre pixel is black over the red clear, so the quad was textured by the caller's
    // texture rather than left unbound.
    EXPECT_EQ(rig.Pixels()[240 * 640 + 320] & 0xFFFFFF, 0u);
    device.SetTexture(0, nullptr);
    // Unbound before release so the device holds no binding to the released texture.
    callers->Release();
}

TEST_F(DrawStringOnDevice, WithoutAnAtlasNothingIsDrawn) {
    // With the atlas released, DrawString must not draw, so the cleared frame stays fully black.
    ReleaseGlyphAtlas(rig.font);
    DrawString(rig.font, area, clock, 0.5f, 0.5f, 1.0f, 0.075f, 0.075f, 0.0f, 0xFFFFFFFF, "HELLO",
               false);
    EXPECT_EQ(InkOf(rig.Pixels(), 640).pixels, 0);
}

TEST(DrawQuad, ZeroToOneCoversTheViewportExactly) {
    struct Case {
        float x0, y0, x1, y1;
        int left, top, right, bottom;  // covered pixels: [left, right) × [top, bottom)
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 64, 48},
        {0.25f, 0.5f, 0.75f, 1.0f, 16, 24, 48, 48},
        {-1.0f, -1.0f, 0.5f, 0.25f, 0, 0, 32, 12},  // off the top-left edge
    };
    for (const Case& c : cases) {
        // Each case gets a fresh device, released at the end of its loop pass.
        gfx::Device* device = test::MakeDevice(64, 48);
        device->BeginScene();
        device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f, 0);
        device->SetRenderState(gfx::RenderState::Lighting, 0);
        DrawQuad(*device, ScreenArea{64.0f, 48.0f, 48.0f}, c.x0, c.y0, c.x1, c.y1, 0xFF336699);
        std::vector<std::uint32_t> pixels(64 * 48);
        device->ReadBackBuffer(pixels.data());
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Every pixel is checked, so a single stray or missing row or column at the edges
                // fails the case.
                ASSERT_EQ(pixels[y * 64 + x] & 0xFFFFFF, inside ? 0x336699u : 0u)
                    << "pixel " << x << "," << y << " of quad " << c.x0 << "," << c.y0;
            }
        }
        device->Release();
    }
}

}  // namespace
}  // namespace vesk::text

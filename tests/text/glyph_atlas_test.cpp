// The glyph atlas: its size and shrink factor, the cell layout, the texel rule, and the vertex
// buffer and state blocks that come with it.
#include "text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "platform/glyph_rasteriser.h"
#include "tests/text/text_fixture.h"

namespace vesk::text {
namespace {

using test::FontRig;

// A glyph's cell in texels.
struct Cell {
    int left, top, right, bottom;
};
Cell CellOf(const ScreenFont& font, unsigned char c) {
    const GlyphRect& g = Glyph(font, c);
    auto texels = [](float f, std::uint32_t size) {
        return static_cast<int>(std::lround(f * static_cast<float>(size)));
    };
    return {texels(g.left, font.atlasWidth), texels(g.top, font.atlasHeight),
            texels(g.right, font.atlasWidth), texels(g.bottom, font.atlasHeight)};
}

std::vector<std::uint16_t> ReadAtlas(const ScreenFont& font) {
    std::vector<std::uint16_t> texels(static_cast<std::size_t>(font.atlasWidth) * font.atlasHeight);
    gfx::LockedRect locked{};
    EXPECT_TRUE(gfx::Succeeded(font.atlas->LockRect(0, &locked)));
    for (std::uint32_t row = 0; row < font.atlasHeight; ++row) {
        std::memcpy(texels.data() + row * font.atlasWidth,
                    static_cast<const std::uint8_t*>(locked.bits) + row * locked.pitch,
                    font.atlasWidth * 2);
    }
    font.atlas->UnlockRect(0);
    return texels;
}

TEST(GlyphAtlas, SizeFollowsThePointSize) {
    EXPECT_EQ(AtlasSizeForPoints(16), 256u);
    EXPECT_EQ(AtlasSizeForPoints(20), 256u);
    EXPECT_EQ(AtlasSizeForPoints(21), 512u);
    EXPECT_EQ(AtlasSizeForPoints(40), 512u);
    EXPECT_EQ(AtlasSizeForPoints(41), 1024u);
}

TEST(GlyphAtlas, MulDivRoundsToTheNearest) {
    EXPECT_EQ(MulDiv(16, 96, 72), 21);  // 21.33
    EXPECT_EQ(MulDiv(50, 48, 72), 33);  // 33.33
    EXPECT_EQ(MulDiv(3, 1, 2), 2);      // halves away from zero
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(GlyphAtlas, TheShowFontGetsA256AtlasAtFullScale) {
    FontRig rig(16);
    ASSERT_EQ(rig.result, gfx::Result::Ok);
    EXPECT_EQ(rig.font.atlasWidth, 256u);
    EXPECT_EQ(rig.font.atlasHeight, 256u);
    EXPECT_EQ(rig.font.atlasScale, 1.0f);
    ASSERT_NE(rig.font.atlas, nullptr);
    EXPECT_EQ(rig.font.atlas->GetFormat(), gfx::Format::A4R4G4B4);
    EXPECT_EQ(rig.font.atlas->GetLevelCount(), 1u);
    ASSERT_NE(rig.font.textVertexBuffer, nullptr);
    EXPECT_EQ(rig.font.textVertexBuffer->Size(), 8400u);
    EXPECT_NE(rig.font.savedState, 0u);
    EXPECT_NE(rig.font.textState, 0u);
    EXPECT_NE(rig.font.savedState, rig.font.textState);
}

TEST(GlyphAtlas, ALargeFontOnASmallDeviceIsShrunkAndDrawnAtItsScale) {
    FontRig shrunk(50, StyleBold, 64, 64, 512);
    ASSERT_EQ(shrunk.result, gfx::Result::Ok);
    EXPECT_EQ(shrunk.font.atlasWidth, 512u);
    EXPECT_EQ(shrunk.font.atlasScale, 0.5f);
    // Half the pixel height: MulDiv(50, 48, 72) = 33, as for a 25-point font at full scale,
    // which also gets a 512 atlas, so the two lay out the same cells.
    FontRig same(25, StyleBold, 64, 64);
    ASSERT_EQ(same.font.atlasWidth, 512u);
    for (int c = 32; c <= 126; ++c) {
        const Cell a = CellOf(shrunk.font, static_cast<unsigned char>(c));
        const Cell b = CellOf(same.font, static_cast<unsigned char>(c));
        EXPECT_EQ(std::tie(a.left, a.top, a.right, a.bottom),
                  std::tie(b.left, b.top, b.right, b.bottom))
            << "code " << c;
    }
}

TEST(GlyphAtlas, CellsAreLaidOutInRowsFromTheSpace) {
    FontRig rig(16);
    const ScreenFont& font = rig.font;
    const Cell space = CellOf(font, ' ');
    EXPECT_EQ(space.left, 0);
    EXPECT_EQ(space.top, 0);
    const int cellHeight = space.bottom - space.top;
    // 16 points at 96 dpi is a 21-pixel character height; the cell adds the leading.
    EXPECT_GE(cellHeight, 21);
    EXPECT_LE(cellHeight, 40);

    Cell previous = space;
    int rows = 1;
    for (int c = 33; c <= 126; ++c) {
        const Cell cell = CellOf(font, static_cast<unsigned char>(c));
        EXPECT_EQ(cell.bottom - cell.top, cellHeight) << "code " << c;
        EXPECT_GT(cell.right, cell.left) << "code " << c;
        if (cell.top == previous.top) {
            EXPECT_EQ(cell.left, previous.right + 3) << "code " << c;
        } else {
            // A new row: the cell and its pixel would not have fitted after the previous one.
            ++rows;
            EXPECT_EQ(cell.left, 0) << "code " << c;
            EXPECT_EQ(cell.top, previous.top + cellHeight + 1) << "code " << c;
            EXPECT_GT(previous.right + 3 + (cell.right - cell.left) + 1, 256) << "code " << c;
        }
        EXPECT_LE(cell.right + 1, 256) << "code " << c;
        previous = cell;
    }
    EXPECT_GT(rows, 1);
    const GlyphRect& unused = Glyph(font, 127);
    EXPECT_EQ(unused.left, 0.0f);
    EXPECT_EQ(unused.top, 0.0f);
    EXPECT_EQ(unused.right, 0.0f);
    EXPECT_EQ(unused.bottom, 0.0f);
}

TEST(GlyphAtlas, TexelsAreWhiteWithCoverageAsAlpha) {
    FontRig rig(16);
    const ScreenFont& font = rig.font;
    const auto texels = ReadAtlas(font);
    int covered = 0;
    for (std::uint16_t texel : texels) {
        ASSERT_EQ(texel & 0x0FFF, 0x0FFF);
        if (texel >> 12)
            ++covered;
    }
    EXPECT_GT(covered, 500);

    // The space is empty; an "M" has ink inside its cell, drawn from one pixel right of its left
    // edge; nothing is left of the first glyph's pixel or in the gap row under the first row.
    auto alpha = [&](int x, int y) { return texels[y * font.atlasWidth + x] >> 12; };
    const Cell space = CellOf(font, ' ');
    for (int y = space.top; y < space.bottom; ++y) {
        for (int x = space.left; x < space.right; ++x)
            EXPECT_EQ(alpha(x, y), 0);
    }
    const Cell m = CellOf(font, 'M');
    int inkInM = 0;
    for (int y = m.top; y < m.bottom; ++y) {
        for (int x = m.left; x <= m.right; ++x)
            inkInM += alpha(x, y) == 15;
    }
    EXPECT_GT(inkInM, 20);
    for (int y = 0; y < space.bottom; ++y)
        EXPECT_EQ(alpha(0, y), 0);
}

// Each texel's alpha is the upper four bits of the coverage the rasteriser drew there: the
// same glyphs drawn again at their cells give the expected alpha, texel for texel, edges
// included.
TEST(GlyphAtlas, EachTexelsAlphaIsTheUpperFourBitsOfItsCoverage) {
    FontRig rig(16);
    const ScreenFont& font = rig.font;
    const auto texels = ReadAtlas(font);
    const int pixelHeight = MulDiv(static_cast<int>(font.pointSize), 96, 72);
    auto rasteriser = platform::GlyphRasteriser::Create(font.faceName, pixelHeight, true, false);
    ASSERT_NE(rasteriser, nullptr);
    const int size = static_cast<int>(font.atlasWidth);
    int partial = 0;
    for (unsigned char c : {'M', '@', 'g', 'e'}) {
        SCOPED_TRACE(c);
        const Cell cell = CellOf(font, c);
        platform::GlyphCanvas canvas(size, size);
        rasteriser->Draw(canvas, cell.left + 1, cell.top, c);
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left + 1; x <= cell.right; ++x) {
                const std::uint32_t coverage = canvas.At(x, y) & 0xFF;
                const int alpha = texels[static_cast<std::size_t>(y * size + x)] >> 12;
                ASSERT_EQ(alpha, static_cast<int>(coverage >> 4)) << x << "," << y;
                partial += coverage != 0 && coverage != 255 && (coverage & 0xF0) != 0xF0;
            }
        }
    }
    // Anti-aliased edges, where the two nibbles differ, were compared too.
    EXPECT_GT(partial, 20);
}

TEST(GlyphAtlas, TheTextStateIsAdditiveWithTheAtlasBound) {
    FontRig rig(16);
    gfx::Device& device = *rig.device;
    device.ApplyStateBlock(rig.font.textState);
    auto state = [&](gfx::RenderState s) {
        std::uint32_t value = 0;
        device.GetRenderState(s, &value);
        return value;
    };
    auto stage = [&](gfx::StageState s) {
        std::uint32_t value = 0;
        device.GetTextureStageState(0, s, &value);
        return value;
    };
    using gfx::RenderState;
    using gfx::StageState;
    EXPECT_EQ(state(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(state(RenderState::SrcBlend), gfx::StateValue(gfx::Blend::SourceAlpha));
    EXPECT_EQ(state(RenderState::DestBlend), gfx::StateValue(gfx::Blend::One));
    EXPECT_EQ(state(RenderState::CullMode), gfx::StateValue(gfx::CullMode::None));
    EXPECT_EQ(state(RenderState::ZEnable), 0u);
    EXPECT_EQ(state(RenderState::FogEnable), 0u);
    EXPECT_EQ(stage(StageState::ColourOp), gfx::StateValue(gfx::TextureOp::Modulate));
    EXPECT_EQ(stage(StageState::ColourArg1), gfx::StateValue(gfx::TextureArg::Texture));
    EXPECT_EQ(stage(StageState::ColourArg2), gfx::StateValue(gfx::TextureArg::Diffuse));
    EXPECT_EQ(stage(StageState::AlphaOp), gfx::StateValue(gfx::TextureOp::Modulate));
    EXPECT_EQ(stage(StageState::AlphaArg1), gfx::StateValue(gfx::TextureArg::Texture));
    EXPECT_EQ(stage(StageState::AlphaArg2), gfx::StateValue(gfx::TextureArg::Diffuse));
}

TEST(GlyphAtlas, AFailedAtlasCreationReturnsItsErrorAndReleasesCleanly) {
    // A device whose largest texture is 200 texels: the shrunk atlas is no power of two, so
    // the device refuses it.
    FontRig rig(16, StyleBold, 64, 64, 200);
    EXPECT_NE(rig.result, gfx::Result::Ok);
    EXPECT_EQ(rig.font.atlas, nullptr);
    EXPECT_EQ(rig.font.textVertexBuffer, nullptr);
    EXPECT_EQ(rig.font.savedState, 0u);
}

}  // namespace
}  // namespace vesk::text

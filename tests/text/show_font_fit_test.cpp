// The show's own font against the layout the show draws with: the invitation pages and the
// flash captions stay on a 640 × 480 screen, and every glyph cell of the 16-point atlas lies
// inside the atlas. Measured with the embedded font through the real atlas build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/glyph_rasteriser.h"
#include "show/tag_flash.h"
#include "show/text_pages.h"
#include "tests/support/user_folders.h"
#include "tests/text/text_fixture.h"
#include "text/string_layout.h"

namespace vesk::text {
namespace {

// The embedded font is installed into a temporary home, never an older copy of the user's.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

const ScreenArea Area640{640.0f, 480.0f, 480.0f};

// How far a string's glyphs reach to the left and right, in pixels.
struct Span {
    float left = 1e9f;
    float right = -1e9f;
    int glyphs = 0;
};

Span SpanOf(const ScreenFont& font, const StringPlacement& placement, const std::string& text) {
    Span span;
    LayOutString(font, Area640, placement, text.c_str(), 0.0f, [&](const GlyphQuad& quad) {
        span.left = std::min(span.left, quad[0].x);
        span.right = std::max(span.right, quad[2].x);
        ++span.glyphs;
    });
    return span;
}

int DrawnBytes(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return IsDrawnByte(static_cast<unsigned char>(c));
    }));
}

class ShowFontFit : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rig.result, gfx::Result::Ok);
        // A substitute face would measure some other font.
        const auto face = platform::GlyphRasteriser::Create("As seen on TV", 21, true, false);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->MatchedFamily(), "As seen on TV");
    }
    test::FontRig rig{16};
};

TEST_F(ShowFontFit, EveryPageFitsTheScreenWithAMargin) {
    // A page as the show types it: centred on x 0.5 from y 0.1, 0.055 × 0.065, spacing 0.05.
    StringPlacement page;
    page.x = 0.5f;
    page.y = 0.1f;
    page.z = 1.0f;
    page.charWidth = 0.055f;
    page.charHeight = 0.065f;
    page.spacing = 0.05f;
    page.colour = 0xBFFFFFFF;
    // Room for the shimmer and a little air at either edge.
    const float margin = 16.0f;
    const show::PageTexts& pages = show::TextPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Span span = SpanOf(rig.font, page, pages[i]);
        SCOPED_TRACE("page " + std::to_string(i) + " spans " + std::to_string(span.left) + " to " +
                     std::to_string(span.right));
        EXPECT_EQ(span.glyphs, DrawnBytes(pages[i])) << "lines were cut off at the bottom";
        EXPECT_GE(span.left, margin);
        EXPECT_LE(span.right, Area640.width - margin);
    }
}

TEST_F(ShowFontFit, EveryFlashCaptionStaysOnTheScreen) {
    for (int tag = 0; tag < show::FlashTagCount; ++tag) {
        const show::FlashCaption& caption = show::FlashCaptionOf(tag);
        StringPlacement placement;
        placement.x = caption.x;
        placement.y = caption.y;
        placement.z = 1.0f;
        placement.charWidth = 0.155f;
        placement.charHeight = 0.175f;
        placement.colour = 0xFFFFFFFF;
        const Span span = SpanOf(rig.font, placement, caption.text);
        SCOPED_TRACE(std::string(caption.text) + " spans " + std::to_string(span.left) + " to " +
                     std::to_string(span.right));
        EXPECT_EQ(span.glyphs, DrawnBytes(caption.text));
        EXPECT_GE(span.left, 0.0f);
        EXPECT_LE(span.right, Area640.width);
    }
}

TEST_F(ShowFontFit, EveryGlyphCellLiesInsideTheAtlas) {
    // A cell laid out past the atlas's bottom edge would be clipped away and draw nothing.
    for (int c = FirstGlyph; c <= 126; ++c) {
        const GlyphRect& g = Glyph(rig.font, static_cast<unsigned char>(c));
        SCOPED_TRACE(std::string("character '") + static_cast<char>(c) + "'");
        EXPECT_GT(g.right, g.left);
        EXPECT_LE(g.right, 1.0f);
        EXPECT_LE(g.bottom, 1.0f);
    }
}

}  // namespace
}  // namespace vesk::text

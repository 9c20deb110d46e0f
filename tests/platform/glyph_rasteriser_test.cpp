// A face read from a font file in memory draws exactly as the same file found through
// fontconfig, with the same synthetic bold and slant, and bytes that are no font give no face.
#include "platform/glyph_rasteriser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "data/embedded.h"
#include "platform/font_folder.h"
#include "tests/support/paths.h"
#include "tests/support/user_folders.h"

namespace vesk::platform {
namespace {

// fontconfig keeps its cache under the temporary home, not the user's.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

// Returns the font bytes kept in the program's embedded data; both tests assert the span is
// non-empty before they rely on it.
std::span<const std::uint8_t> EmbeddedFont() {
    return data::FindEmbedded("font/AsseenonTV.ttf");
}

// Every printable character drawn into one canvas, with the cells measured on the way.
struct Drawn {
    // One extent per character from 32 to 126, in order, so entry i belongs to character i + 32
    // (the index the failure messages print).
    std::vector<GlyphExtent> extents;
    // Both rasterisers draw into a canvas of the same 512 × 512 size, so the two pixel vectors can
    // be compared whole.
    GlyphCanvas canvas{512, 512};
};

// Places each glyph using only its own measured extent: the pen moves right by width + 3, and a
// glyph that would cross the right edge starts a new row, lower by its height + 1. When both
// rasterisers measure alike, they draw every glyph at the same place.
Drawn DrawAll(GlyphRasteriser& rasteriser) {
    Drawn drawn;
    int x = 0;
    int y = 0;
    for (int c = 32; c <= 126; ++c) {
        const GlyphExtent extent = rasteriser.Measure(static_cast<unsigned char>(c));
        drawn.extents.push_back(extent);
        // For example, at x = 500 a glyph 12 wide needs 500 + 12 + 1 = 513 > 512, so it starts a
        // new row at x = 0.
        if (x + extent.width + 1 > drawn.canvas.width) {
            x = 0;
            y += extent.height + 1;
        }
        rasteriser.Draw(drawn.canvas, x + 1, y, static_cast<unsigned char>(c));
        x += extent.width + 3;
    }
    return drawn;
}

TEST(GlyphRasteriser, AFaceFromMemoryDrawsAsTheRegisteredFile) {
    // The temporary home must already be set up, or fontconfig would use the user's real cache.
    ASSERT_FALSE(TestHome.empty());
    ASSERT_FALSE(EmbeddedFont().empty());
    const auto folder = vesk::test::ScratchDir("glyph-rasteriser-registered");
    const auto file = folder / "AsseenonTV.ttf";
    // Writes the same embedded bytes to a scratch file, so the registered file and the face read
    // from memory share one source.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(EmbeddedFont().data()),
               static_cast<std::streamsize>(EmbeddedFont().size()));
    // Registering the file lets Create find the family by name through fontconfig.
    ASSERT_TRUE(RegisterFontFile(file));

    const struct {
        int pixelHeight;
        bool bold;
        bool italic;
    } cases[] = {{21, true, false}, {21, false, false}, {13, false, true}, {40, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pixelHeight << " px, bold " << c.bold << ", italic " << c.italic);
        auto found = GlyphRasteriser::Create("As seen on TV", c.pixelHeight, c.bold, c.italic);
        auto inMemory =
            GlyphRasteriser::CreateFromMemory(EmbeddedFont(), c.pixelHeight, c.bold, c.italic);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(inMemory, nullptr);
        // ASSERT rather than EXPECT: if fontconfig matched another family, comparing the drawings
        // would test nothing.
        ASSERT_EQ(found->MatchedFamily(), "As seen on TV");
        EXPECT_EQ(inMemory->MatchedFamily(), "As seen on TV");
        const Drawn expected = DrawAll(*found);
        const Drawn actual = DrawAll(*inMemory);
        for (std::size_t i = 0; i < expected.extents.size(); ++i) {
            EXPECT_EQ(actual.extents[i].width, expected.extents[i].width) << "char " << i + 32;
            EXPECT_EQ(actual.extents[i].height, expected.extents[i].height) << "char " << i + 32;
        }
        EXPECT_TRUE(actual.canvas.pixels == expected.canvas.pixels);
    }
}

TEST(GlyphRasteriser, BytesThatAreNoFontGiveNoFace) {
    // Three inputs with no usable font: no bytes, 4000 bytes of text, and only the first 100 bytes
    // of a real font.
    const std::vector<std::uint8_t> text(4000, 'x');
    const std::vector<std::uint8_t> truncated(EmbeddedFont().begin(), EmbeddedFont().begin() + 100);
    EXPECT_EQ(GlyphRasteriser::CreateFromMemory({}, 21, true, false), nullptr);
    EXPECT_EQ(GlyphRasteriser::CreateFromMemory(text, 21, true, false), nullptr);
    EXPECT_EQ(GlyphRasteriser::CreateFromMemory(truncated, 21, true, false), nullptr);
    // Even a valid font gives no face at a pixel height of zero.
    EXPECT_EQ(GlyphRasteriser::CreateFromMemory(EmbeddedFont(), 0, true, false), nullptr);
}

}  // namespace
}  // namespace vesk::platform

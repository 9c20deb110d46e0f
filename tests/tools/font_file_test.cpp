// The embedded display font: a TrueType face with the names the show asks for and an outline
// for every printable ASCII character. Read straight from the embedded bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "data/embedded.h"

namespace {

// Just enough of the sfnt container to answer the questions below; every read is checked.
class FontFile {
  public:
    // Keeps only a view of the bytes, so the embedded data must outlive the object; nothing is
    // parsed up front and every query walks the tables again.
    explicit FontFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Reads a big-endian 32-bit value, as sfnt fields are stored; a read that would run past the
    // end yields 0 instead, so lookups in a truncated font find nothing rather than reading out of
    // bounds.
    std::uint32_t U32(std::size_t at) const {
        return Has(at, 4) ? (std::uint32_t{bytes_[at]} << 24 | std::uint32_t{bytes_[at + 1]} << 16 |
                             std::uint32_t{bytes_[at + 2]} << 8 | bytes_[at + 3])
                          : 0;
    }
    std::uint16_t U16(std::size_t at) const {
        return Has(at, 2) ? static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]) : 0;
    }
    // Compares size with the bytes left after `at` instead of computing at + size, so a huge
    // offset or length taken from the file cannot wrap around and pass.
    bool Has(std::size_t at, std::size_t size) const {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }

    // Offset of a table, if present and inside the file.
    std::optional<std::size_t> Table(const char (&tag)[5]) const {
        // The sfnt header keeps the table count at offset 4, and the 16-byte table records start
        // at 12: tag, checksum, offset, length.
        std::uint16_t count = U16(4);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t record = 12 + 16 * i;
            // Packs the four tag characters big-endian so they compare with the stored tag as one
            // number: "glyf" becomes 0x676C7966.
            std::uint32_t want = std::uint32_t(tag[0]) << 24 | std::uint32_t(tag[1]) << 16 |
                                 std::uint32_t(tag[2]) << 8 | std::uint32_t(tag[3]);
            // A table is reported only if its whole stated length lies inside the file; otherwise
            // the search goes on to later records.
            if (U32(record) == want && Has(U32(record + 8), U32(record + 12)))
                return U32(record + 8);
        }
        return std::nullopt;
    }

    // A Windows Unicode name (platform 3, encoding 1, US English), ASCII only.
    std::string Name(std::uint16_t nameId) const {
        auto name = Table("name");
        if (!name)
            return {};
        // Strings start at the table offset plus the storage offset at +4; the record count is at
        // +2, and the 12-byte records from +6 hold platform, encoding, language, name id, length
        // and offset.
        std::size_t strings = *name + U16(*name + 4);
        for (std::size_t i = 0; i < U16(*name + 2); ++i) {
            std::size_t r = *name + 6 + 12 * i;
            if (U16(r) != 3 || U16(r + 2) != 1 || U16(r + 4) != 0x409 || U16(r + 6) != nameId)
                continue;
            std::string text;
            // The string is UTF-16 big-endian: each two-byte unit is cut down to one char, and an
            // odd trailing byte is dropped by the k + 1 bound.
            for (std::size_t k = 0; k + 1 < U16(r + 8); k += 2)
                text += static_cast<char>(U16(strings + U16(r + 10) + k));
            return text;
        }
        return {};
    }

    // Glyph index of a character through the Windows Unicode format 4 map (0 = missing).
    std::uint16_t GlyphOf(std::uint16_t code) const {
        auto cmap = Table("cmap");
        if (!cmap)
            return 0;
        // cmap records are 8 bytes after a 4-byte header, each a platform, an encoding and a
        // 32-bit offset from the cmap start; only a Windows Unicode subtable in format 4 is used.
        for (std::size_t i = 0; i < U16(*cmap + 2); ++i) {
            std::size_t r = *cmap + 4 + 8 * i;
            std::size_t sub = *cmap + U32(r + 4);
            if (U16(r) != 3 || U16(r + 2) != 1 || U16(sub) != 4)
                continue;
            // Format 4 stores the segment count doubled at +6; end codes start at +14, start codes
            // follow a two-byte pad, then come the deltas and the range offsets, each array one
            // entry per segment.
            std::size_t segments = U16(sub + 6) / 2;
            std::size_t ends = sub + 14, starts = ends + 2 * segments + 2;
            std::size_t deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
            for (std::size_t s = 0; s < segments; ++s) {
                if (code > U16(ends + 2 * s) || code < U16(starts + 2 * s))
                    continue;
                // A nonzero range offset counts bytes from that very entry into the glyph index
                // array, hence it is added to the entry's own address; a looked-up 0 means
                // unmapped.
                std::uint16_t rangeOffset = U16(ranges + 2 * s);
                std::uint16_t glyph =
                    rangeOffset == 0
                        ? code
                        : U16(ranges + 2 * s + rangeOffset + 2 * (code - U16(starts + 2 * s)));
                if (glyph == 0)
                    return 0;
                // The delta is added modulo 65536: with range offset 0 and delta 65506, code 65
                // maps to glyph 35.
                return static_cast<std::uint16_t>(glyph + U16(deltas + 2 * s));
            }
        }
        return 0;
    }

    // Number of contours of a glyph's outline (0 for an empty glyph).
    int Contours(std::uint16_t glyph) const {
        auto head = Table("head"), loca = Table("loca"), glyf = Table("glyf");
        if (!head || !loca || !glyf)
            return -1;
        // indexToLocFormat at +50 of head: 1 means 32-bit loca entries, otherwise 16-bit entries
        // that store half the offset, hence the doubling.
        bool longOffsets = U16(*head + 50) == 1;
        std::size_t from = longOffsets ? U32(*loca + 4 * glyph) : 2u * U16(*loca + 2 * glyph);
        std::size_t to =
            longOffsets ? U32(*loca + 4 * (glyph + 1)) : 2u * U16(*loca + 2 * (glyph + 1));
        // A glyph whose next loca entry is not past its own has no data, which is how an empty
        // glyph such as the space is stored.
        if (to <= from)
            return 0;
        // The glyph header opens with a signed contour count, negative for a composite glyph; the
        // -1 above means a needed table is absent.
        return static_cast<std::int16_t>(U16(*glyf + from));
    }

    std::uint16_t Advance(std::uint16_t glyph) const {
        auto hhea = Table("hhea"), hmtx = Table("hmtx");
        if (!hhea || !hmtx)
            return 0;
        // hhea +34 holds how many hmtx entries carry their own advance; each is 4 bytes with the
        // advance first, and glyphs past them reuse the last one.
        std::uint16_t metrics = U16(*hhea + 34);
        return U16(*hmtx + 4 * (glyph < metrics ? glyph : metrics - 1));
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

FontFile EmbeddedFont() {
    return FontFile(vesk::data::FindEmbedded("font/AsseenonTV.ttf"));
}

TEST(FontFile, IsATrueTypeOutlineFontWithTheShowsNames) {
    FontFile font = EmbeddedFont();
    // 0x00010000 is the TrueType sfnt version.
    ASSERT_EQ(font.U32(0), 0x00010000u) << "not a TrueType font";
    EXPECT_TRUE(font.Table("glyf"));
    // A CFF table would mean PostScript outlines, which Contours cannot read.
    EXPECT_FALSE(font.Table("CFF "));
    // Name ids 1, 2 and 6 are the family, the subfamily and the PostScript name.
    EXPECT_EQ(font.Name(1), "As seen on TV");
    EXPECT_EQ(font.Name(2), "Regular");
    EXPECT_EQ(font.Name(6), "AsseenonTV");
}

TEST(FontFile, EveryPrintableCharacterHasItsOwnGlyph) {
    FontFile font = EmbeddedFont();
    std::set<std::uint16_t> seen;
    for (std::uint16_t code = 32; code <= 126; ++code) {
        std::uint16_t glyph = font.GlyphOf(code);
        SCOPED_TRACE(std::string("character '") + static_cast<char>(code) + "'");
        ASSERT_NE(glyph, 0);
        EXPECT_TRUE(seen.insert(glyph).second) << "shares a glyph with another character";
        EXPECT_GT(font.Advance(glyph), 100);
        // The space must have an empty glyph, every other character a simple outline; a
        // composite's negative count fails the > 0 check as well.
        if (code == ' ')
            EXPECT_EQ(font.Contours(glyph), 0);
        else
            EXPECT_GT(font.Contours(glyph), 0) << "no outline";
    }
    // 127, just past the printable range, and 0xE9, outside ASCII, must both map to glyph 0.
    EXPECT_EQ(font.GlyphOf(127), 0);
    EXPECT_EQ(font.GlyphOf(0xE9), 0);
}

}  // namespace

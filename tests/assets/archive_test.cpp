// The archive directory: parsing, lookup by tag, lazy builds, and archives that end early.
#include "assets/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/archive_writer.h"
#include "assets/cosine_table.h"
#include "assets/generator_workspace.h"

namespace vesk::assets {
namespace {

// Each value keeps only its low 8 bits through the cast.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Round-trips the chunks through WriteArchive and ParseArchive into a fresh directory.
AssetDirectory Parse(const std::vector<ArchiveChunk>& chunks) {
    AssetDirectory directory;
    ParseArchive(directory, WriteArchive(chunks));
    return directory;
}

TEST(ArchiveTest, EmptyArchivesGiveAnEmptyDirectory) {
    // Covers no bytes at all, a zero count alone, and a zero count followed by bytes it never
    // announced. All of them give an empty directory.
    for (const auto& archive : {Bytes({}), Bytes({0}), Bytes({0, 'R', 'A', 'W', 0})}) {
        AssetDirectory directory;
        directory.records.resize(3);  // whatever was there before is replaced
        ParseArchive(directory, archive);
        EXPECT_TRUE(directory.records.empty());
        EXPECT_EQ(FindAsset(directory, MakeAssetTag("RAW")), nullptr);
        EXPECT_EQ(FindAsset(directory, 0), nullptr);
    }
}

// Parsing copies the tag, type and payload but builds nothing. built stays 0 and bytes empty until
// a lookup.
TEST(ArchiveTest, ParseCopiesEveryChunkUnbuilt) {
    const auto archive = WriteArchive(std::vector<ArchiveChunk>{
        {MakeAssetTag("ONE"), 'R', Bytes({1, 2, 3})},
        {MakeAssetTag("TWO!"), 'x', {}},
    });
    AssetDirectory directory;
    ParseArchive(directory, archive);
    ASSERT_EQ(directory.records.size(), 2u);
    const AssetRecord& one = directory.records[0];
    // Tags pack the first letter into the lowest byte, so a three-letter tag leaves the top byte
    // 0.
    EXPECT_EQ(one.tag, 'O' | 'N' << 8 | 'E' << 16);
    EXPECT_EQ(one.type, 'R');
    EXPECT_EQ(one.payloadLength, 3);
    EXPECT_EQ(one.payload, Bytes({1, 2, 3}));
    EXPECT_EQ(one.built, 0u);
    EXPECT_TRUE(one.bytes.empty());
    EXPECT_EQ(directory.records[1].tag, MakeAssetTag("TWO!"));
    EXPECT_EQ(directory.records[1].type, 'x');
    EXPECT_EQ(directory.records[1].payloadLength, 0);
}

TEST(ArchiveTest, TagsMatchAllFourBytesAndCase) {
    auto directory = Parse({
        {MakeAssetTag("dzgn"), 'R', Bytes({1})},
        {MakeAssetTag("GAY"), 'R', Bytes({2})},
    });
    struct Case {
        AssetTag tag;
        int expectedByte;  // 0: not found
    };
    // Tags compare as whole 32-bit values. A trailing space, a change of case, or a missing fourth
    // letter each name a different tag.
    const Case cases[] = {
        {MakeAssetTag("GAY"), 2},  {'G' | 'A' << 8 | 'Y' << 16, 2}, {MakeAssetTag("GAY "), 0},
        {MakeAssetTag("dzgn"), 1}, {MakeAssetTag("DZGN"), 0},       {MakeAssetTag("dzg"), 0},
    };
    for (const Case& c : cases) {
        const AssetRecord* record = FindAsset(directory, c.tag);
        if (c.expectedByte == 0) {
            // AssetTagName only labels failures.
            EXPECT_EQ(record, nullptr) << AssetTagName(c.tag);
        } else {
            ASSERT_NE(record, nullptr) << AssetTagName(c.tag);
            EXPECT_EQ(record->bytes, Bytes({c.expectedByte}));
        }
    }
}

TEST(ArchiveTest, DuplicateTagsFindTheFirstChunk) {
    auto directory = Parse({
        {MakeAssetTag("SAME"), 'R', Bytes({1})},
        {MakeAssetTag("SAME"), 'R', Bytes({2})},
    });
    // FindAsset returns the first chunk with the tag and builds only that one.
    EXPECT_EQ(FindAsset(directory, MakeAssetTag("SAME")), &directory.records[0]);
    EXPECT_EQ(directory.records[1].built, 0u);
}

TEST(ArchiveTest, RawChunksBuildOnceAndReleaseTheirPayload) {
    auto directory = Parse({
        {MakeAssetTag("RAW"), 'R', Bytes({9, 8, 7})},
        {MakeAssetTag("MEM"), 'M', Bytes({5})},
        {MakeAssetTag("NONE"), 'R', {}},
    });
    // Raw chunks are built on lookup. The payload moves into bytes, and the payload's storage is
    // released down to zero capacity.
    AssetRecord* raw = FindAsset(directory, MakeAssetTag("RAW"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->built, 1u);
    EXPECT_EQ(raw->bytes, Bytes({9, 8, 7}));
    EXPECT_EQ(raw->dataSize, 3);
    EXPECT_EQ(raw->payloadLength, 0);
    EXPECT_TRUE(raw->payload.empty());
    EXPECT_EQ(raw->payload.capacity(), 0u);

    // A second lookup and a second build change nothing.
    const std::uint8_t* data = raw->bytes.data();
    EXPECT_EQ(FindAsset(directory, MakeAssetTag("RAW")), raw);
    BuildAsset(directory, *raw);
    // The unchanged data pointer shows the second build did not reallocate or copy again.
    EXPECT_EQ(raw->bytes.data(), data);
    EXPECT_EQ(raw->bytes, Bytes({9, 8, 7}));

    EXPECT_EQ(FindAsset(directory, MakeAssetTag("MEM"))->bytes, Bytes({5}));
    const AssetRecord* none = FindAsset(directory, MakeAssetTag("NONE"));
    EXPECT_TRUE(none->bytes.empty());
    EXPECT_EQ(none->dataSize, 0);
    // An empty raw chunk still counts as built, with size 0.
    EXPECT_EQ(none->built, 1u);
}

// A type with no builder is still marked built, and its payload is released all the same.
TEST(ArchiveTest, UnknownTypesBuildNothing) {
    auto directory = Parse({{MakeAssetTag("ODD"), 'Z', Bytes({1, 2, 3, 4, 5, 6})}});
    const AssetRecord* odd = FindAsset(directory, MakeAssetTag("ODD"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->built, 1u);
    EXPECT_EQ(odd->dataSize, 0);
    EXPECT_TRUE(odd->pixels.empty() && odd->bytes.empty() && odd->points.empty());
    EXPECT_EQ(odd->payloadLength, 0);
    EXPECT_TRUE(odd->payload.empty());
}

// The count byte promises chunks the bytes may not hold: the directory keeps the whole chunks.
TEST(ArchiveTest, AnArchiveCutShortKeepsItsWholeChunks) {
    const auto full = WriteArchive(std::vector<ArchiveChunk>{
        {MakeAssetTag("A"), 'R', Bytes({1, 2})},
        {MakeAssetTag("B"), 'R', Bytes({3, 4, 5})},
    });
    // full: count, A (9 + 2 bytes), B (9 + 3 bytes): 24 bytes.
    ASSERT_EQ(full.size(), 24u);
    struct Case {
        std::size_t length;
        std::size_t records;
    };
    // The full archive is 24 bytes. At 23, B is cut and only A remains. At 12, the count plus A's
    // 11 bytes are intact, so A is kept. At 11, A loses its last byte and nothing is kept.
    const Case cases[] = {{24, 2}, {23, 1}, {16, 1}, {12, 1}, {11, 0}, {5, 0}, {1, 0}};
    for (const Case& c : cases) {
        AssetDirectory directory;
        ParseArchive(directory, std::span(full).first(c.length));
        EXPECT_EQ(directory.records.size(), c.records) << "length " << c.length;
    }

    auto more = full;
    // The count claims 200 chunks, but parsing stops at the end and keeps the two that are whole.
    more[0] = 200;  // more chunks announced than present
    AssetDirectory directory;
    ParseArchive(directory, more);
    EXPECT_EQ(directory.records.size(), 2u);

    auto huge = full;
    // The offset is 1 for the count plus 5 for A's tag and type plus 3, the high byte of A's
    // little-endian length.
    huge[1 + 5 + 3] = 0x80;  // A's length becomes 0x80000002: past the end
    // Reusing the directory shows a new parse replaces the earlier records, here with none, since
    // A alone claims more bytes than exist.
    ParseArchive(directory, huge);
    EXPECT_TRUE(directory.records.empty());
}

TEST(ArchiveTest, PointListsAreRelativeToTheirOrigin) {
    struct Case {
        std::vector<std::uint8_t> payload;
        std::vector<Point2> points;
    };
    const float step = 0.003921569f;
    // Layout: count, origin x and y, then two bytes per point, each stored as (byte minus origin
    // byte) times step. First case: origin (10, 20), so (10, 20) gives (0, 0) and (255, 0) gives
    // (245, -20) times step. An incomplete pair or origin yields no point.
    const Case cases[] = {
        {Bytes({2, 10, 20, 10, 20, 255, 0}), {{0, 0}, {245 * step, -20 * step}}},
        {Bytes({1, 0, 0, 255, 128}), {{255 * step, 128 * step}}},
        {Bytes({0, 5, 5}), {}},
        {Bytes({3, 0, 0, 1, 1, 2}), {{step, step}}},  // the count promises more than is there
        {Bytes({4, 0}), {}},
    };
    for (const Case& c : cases) {
        AssetRecord record;
        record.type = 'O';
        record.payload = c.payload;
        DecodePointList(record);
        ASSERT_EQ(record.points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_FLOAT_EQ(record.points[i].x, c.points[i].x) << i;
            EXPECT_FLOAT_EQ(record.points[i].y, c.points[i].y) << i;
        }
        // dataSize counts 8 bytes for each point.
        EXPECT_EQ(record.dataSize, static_cast<std::int32_t>(c.points.size() * 8));
    }

    // Through the directory, the point chunk is decoded on lookup. Origin (1, 2) and point (3, 5)
    // give (2, 3) times step.
    auto directory = Parse({{MakeAssetTag("PTS"), 'O', Bytes({1, 1, 2, 3, 5})}});
    const AssetRecord* points = FindAsset(directory, MakeAssetTag("PTS"));
    ASSERT_EQ(points->points.size(), 1u);
    EXPECT_EQ(points->points[0].x, 2 * step);
    EXPECT_EQ(points->points[0].y, 3 * step);
}

TEST(ArchiveTest, FindPictureOnlyBuildsPictures) {
    const auto picture = Bytes({2, 0, 1, 0, '1', 0b10});  // 2 × 1, one bit per pixel
    auto directory = Parse({
        {MakeAssetTag("RECP"), 'T', Bytes({0})},
        {MakeAssetTag("PICT"), 'P', picture},
        {MakeAssetTag("RAW"), 'R', Bytes({1})},
        {MakeAssetTag("EMPT"), 'P', Bytes({0, 0, 0, 0, '2'})},
    });
    // FindPicture returns only picture chunks that have pixels. A recipe or raw chunk it is asked
    // for stays unbuilt.
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("RECP")), nullptr);
    EXPECT_EQ(directory.records[0].built, 0u);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("RAW")), nullptr);
    EXPECT_EQ(directory.records[2].built, 0u);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("NONE")), nullptr);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("EMPT")), nullptr);  // no pixels

    const AssetRecord* found = FindPicture(directory, MakeAssetTag("PICT"));
    ASSERT_EQ(found, &directory.records[1]);
    EXPECT_EQ(found->built, 1u);
    // Bit 0 of 0b10 is clear and bit 1 set, so the first pixel is 0 and the second 0xFFFFFFFF.
    EXPECT_EQ(found->pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFFu}));
}

// One 16-byte instruction with mask 7 (red, green, blue) into layer 0.
std::vector<std::uint8_t> Instruction(int opcode, char blend, int p0, int p1, int p2, int p3,
                                      AssetTag picture = 0) {
    // Bytes 6 to 9 hold p0 to p3. Bytes 12 to 15 hold the picture tag, lowest byte first.
    return Bytes({opcode, 7, blend, 0, 0, 0, p0, p1, p2, p3, 0, 0, static_cast<int>(picture & 0xFF),
                  static_cast<int>(picture >> 8 & 0xFF), static_cast<int>(picture >> 16 & 0xFF),
                  static_cast<int>(picture >> 24)});
}

std::vector<std::uint8_t> Recipe(std::initializer_list<std::vector<std::uint8_t>> steps) {
    // One count byte, then the instructions back to back. The count keeps only the low byte of the
    // step count.
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(steps.size())};
    for (const auto& step : steps)
        payload.insert(payload.end(), step.begin(), step.end());
    return payload;
}

constexpr int FillOp = 6;
constexpr int PasteOp = 8;

// True only for a full 256×256 image, 65536 pixels, all equal to colour.
bool AllPixels(const AssetRecord& record, std::uint32_t colour) {
    return record.pixels.size() == 65536u &&
           std::all_of(record.pixels.begin(), record.pixels.end(),
                       [&](std::uint32_t p) { return p == colour; });
}

TEST(ArchiveRecipeTest, RecipeChunksBuildTheirTextureOnce) {
    BuildCosineTable();
    auto directory = Parse({
        {MakeAssetTag("RED"), 'T', Recipe({Instruction(FillOp, '=', 8, 200, 10, 20)})},
        {MakeAssetTag("BLUE"), 'T', Recipe({Instruction(FillOp, '=', 8, 1, 2, 250)})},
        {MakeAssetTag("NONE"), 'T', {}},
    });
    AssetRecord* red = FindAsset(directory, MakeAssetTag("RED"));
    ASSERT_NE(red, nullptr);
    // The mask keeps the reset's opaque alpha, not the fill's 8.
    EXPECT_TRUE(AllPixels(*red, 0xFFC80A14u));
    // 65536 pixels of 4 bytes each.
    EXPECT_EQ(red->dataSize, 262144);
    EXPECT_EQ(red->payloadLength, 0);
    EXPECT_TRUE(red->payload.empty());

    const AssetRecord* blue = FindAsset(directory, MakeAssetTag("BLUE"));
    EXPECT_TRUE(AllPixels(*blue, 0xFF0102FAu));
    // Asking again returns the built texture; the recipe does not run over the workspace again.
    const std::uint32_t* before = red->pixels.data();
    EXPECT_EQ(FindAsset(directory, MakeAssetTag("RED")), red);
    EXPECT_EQ(red->pixels.data(), before);
    // Layer 0 still holds BLUE's result: the workspace is shared and the second RED lookup did not
    // run the recipe again.
    EXPECT_EQ(TheGeneratorWorkspace().layers[0]->At(7, 7), 0xFF0102FAu);

    // A recipe without a single byte runs no instruction: opaque black.
    EXPECT_TRUE(AllPixels(*FindAsset(directory, MakeAssetTag("NONE")), 0xFF000000u));
}

TEST(ArchiveRecipeTest, RecipesPastePicturesOfTheirArchiveButNeverRecipes) {
    BuildCosineTable();
    // A 2 × 2 palette picture: red, green / blue, and a transparent white.
    std::vector<std::uint8_t> picture = Bytes({2, 0, 2, 0, '2'});
    // Each palette colour is written lowest byte first after the five header bytes.
    for (std::uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu}) {
        for (int i = 0; i < 4; ++i)
            picture.push_back(static_cast<std::uint8_t>(colour >> 8 * i));
    }
    picture.resize(69, 0);
    picture.insert(picture.end(), {255, 0x01, 255, 0x23});
    auto directory = Parse({
        {MakeAssetTag("PAST"), 'T',
         Recipe({Instruction(PasteOp, '=', 0, 0, 0, 0, MakeAssetTag("PICT"))})},
        {MakeAssetTag("LOOP"), 'T',
         Recipe({Instruction(FillOp, '=', 0, 9, 9, 9),
                 Instruction(PasteOp, '=', 0, 0, 0, 0, MakeAssetTag("LOOP")),
                 Instruction(PasteOp, '+', 0, 0, 0, 0, MakeAssetTag("PAST"))})},
        {MakeAssetTag("PICT"), 'P', picture},
    });
    const AssetRecord* pasted = FindAsset(directory, MakeAssetTag("PAST"));
    ASSERT_NE(pasted, nullptr);
    // PICT, the third chunk, was built while PAST's recipe ran.
    EXPECT_EQ(directory.records[2].built, 1u);  // decoded on the recipe's demand
    // Pasted at (0, 0) over the opaque black layer; the rest of the layer stays black.
    EXPECT_EQ(pasted->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pasted->pixels[1], 0xFF00FF00u);
    EXPECT_EQ(pasted->pixels[256], 0xFF0000FFu);
    EXPECT_EQ(pasted->pixels[257], 0xFFFFFFFFu);  // colour pasted, alpha kept by the mask
    EXPECT_EQ(pasted->pixels[2], 0xFF000000u);

    // Naming a recipe chunk pastes nothing: the scratch image keeps the fill, which '=' and
    // then '+' write again; no recipe runs inside another.
    const AssetRecord* loop = FindAsset(directory, MakeAssetTag("LOOP"));
    // The fill writes 9 to each channel, '=' writes the unchanged scratch image back, and '+' adds
    // it once more. That gives 9 + 9 = 18, 0x12.
    EXPECT_TRUE(AllPixels(*loop, 0xFF121212u));
}
}  // namespace
}  // namespace vesk::assets

// The archive directory: parsing, lookup by tag, lazy builds, and archives that end early.
#include "assets/archive.h"

#include <gtest/gtest.h>

#include <vector>

#include "assets/archive_writer.h"

namespace vesk::assets {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

AssetDirectory Parse(const std::vector<ArchiveChunk>& chunks) {
    AssetDirectory directory;
    ParseArchive(directory, WriteArchive(chunks));
    return directory;
}

TEST(ArchiveTest, EmptyArchivesGiveAnEmptyDirectory) {
    for (const auto& archive : {Bytes({}), Bytes({0}), Bytes({0, 'R', 'A', 'W', 0})}) {
        AssetDirectory directory;
        directory.records.resize(3);  // whatever was there before is replaced
        ParseArchive(directory, archive);
        EXPECT_TRUE(directory.records.empty());
        EXPECT_EQ(FindAsset(directory, MakeAssetTag("RAW")), nullptr);
        EXPECT_EQ(FindAsset(directory, 0), nullptr);
    }
}

TEST(ArchiveTest, ParseCopiesEveryChunkUnbuilt) {
    const auto archive = WriteArchive(std::vector<ArchiveChunk>{
        {MakeAssetTag("ONE"), 'R', Bytes({1, 2, 3})},
        {MakeAssetTag("TWO!"), 'x', {}},
    });
    AssetDirectory directory;
    ParseArchive(directory, archive);
    ASSERT_EQ(directory.records.size(), 2u);
    const AssetRecord& one = directory.records[0];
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
    const Case cases[] = {
        {MakeAssetTag("GAY"), 2},  {'G' | 'A' << 8 | 'Y' << 16, 2}, {MakeAssetTag("GAY "), 0},
        {MakeAssetTag("dzgn"), 1}, {MakeAssetTag("DZGN"), 0},       {MakeAssetTag("dzg"), 0},
    };
    for (const Case& c : cases) {
        const AssetRecord* record = FindAsset(directory, c.tag);
        if (c.expectedByte == 0) {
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
    EXPECT_EQ(FindAsset(directory, MakeAssetTag("SAME")), &directory.records[0]);
    EXPECT_EQ(directory.records[1].built, 0u);
}

TEST(ArchiveTest, RawChunksBuildOnceAndReleaseTheirPayload) {
    auto directory = Parse({
        {MakeAssetTag("RAW"), 'R', Bytes({9, 8, 7})},
        {MakeAssetTag("MEM"), 'M', Bytes({5})},
        {MakeAssetTag("NONE"), 'R', {}},
    });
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
    EXPECT_EQ(raw->bytes.data(), data);
    EXPECT_EQ(raw->bytes, Bytes({9, 8, 7}));

    EXPECT_EQ(FindAsset(directory, MakeAssetTag("MEM"))->bytes, Bytes({5}));
    const AssetRecord* none = FindAsset(directory, MakeAssetTag("NONE"));
    EXPECT_TRUE(none->bytes.empty());
    EXPECT_EQ(none->dataSize, 0);
    EXPECT_EQ(none->built, 1u);
}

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
    const Case cases[] = {{24, 2}, {23, 1}, {16, 1}, {12, 1}, {11, 0}, {5, 0}, {1, 0}};
    for (const Case& c : cases) {
        AssetDirectory directory;
        ParseArchive(directory, std::span(full).first(c.length));
        EXPECT_EQ(directory.records.size(), c.records) << "length " << c.length;
    }

    auto more = full;
    more[0] = 200;  // more chunks announced than present
    AssetDirectory directory;
    ParseArchive(directory, more);
    EXPECT_EQ(directory.records.size(), 2u);

    auto huge = full;
    huge[1 + 5 + 3] = 0x80;  // A's length becomes 0x80000002: past the end
    ParseArchive(directory, huge);
    EXPECT_TRUE(directory.records.empty());
}

TEST(ArchiveTest, PointListsAreRelativeToTheirOrigin) {
    struct Case {
        std::vector<std::uint8_t> payload;
        std::vector<Point2> points;
    };
    const float step = 0.003921569f;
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
        EXPECT_EQ(record.dataSize, static_cast<std::int32_t>(c.points.size() * 8));
    }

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
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("RECP")), nullptr);
    EXPECT_EQ(directory.records[0].built, 0u);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("RAW")), nullptr);
    EXPECT_EQ(directory.records[2].built, 0u);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("NONE")), nullptr);
    EXPECT_EQ(FindPicture(directory, MakeAssetTag("EMPT")), nullptr);  // no pixels

    const AssetRecord* found = FindPicture(directory, MakeAssetTag("PICT"));
    ASSERT_EQ(found, &directory.records[1]);
    EXPECT_EQ(found->built, 1u);
    EXPECT_EQ(found->pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFFu}));
}

}  // namespace
}  // namespace vesk::assets

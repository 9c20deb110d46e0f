// The archive the show embeds: chunk order, and every recipe byte against the recipe table
// (tests/support/shipped_recipes.h), which is written out independently of data/recipes.txt.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/picture_decoder.h"
#include "data/embedded.h"
#include "tests/support/shipped_recipes.h"

namespace vesk::assets {
namespace {

// The tags of the picture records, in the order the archive must hold them. Any of them may be
// absent.
const char* const PictureOrder[] = {"LOGO", "PIC0", "PIC1", "PIC2", "PIC3", "PIC4"};

// A picture tag advances at only when it is the next record, so absent pictures are skipped. A
// picture out of order is left uncounted and fails the size check. The archive's first byte must
// equal the record count. Each recipe payload's first byte is its instruction count. GAY must be
// third from last, and its three-letter tag has no fourth byte.
TEST(ShippedArchiveTest, PicturesComeFirstThenTheThirteenRecipesByteForByte) {
    const auto archive = data::FindEmbedded("archive.bin");
    ASSERT_FALSE(archive.empty());
    AssetDirectory directory;
    ParseArchive(directory, archive);

    // The pictures that exist, in their fixed order, then the recipes.
    std::size_t at = 0;
    for (const char* name : PictureOrder) {
        if (at < directory.records.size() && directory.records[at].tag == MakeAssetTag(name)) {
            EXPECT_EQ(directory.records[at].type, 'P') << name;
            ++at;
        }
    }
    const auto& recipes = test::ShippedRecipeNames;
    ASSERT_EQ(directory.records.size(), at + std::size(recipes));
    EXPECT_EQ(archive[0], directory.records.size());

    std::size_t instructions = 0;
    for (std::string_view recipe : recipes) {
        const AssetRecord& record = directory.records[at++];
        EXPECT_EQ(record.tag, MakeAssetTag(recipe)) << recipe;
        EXPECT_EQ(record.type, 'T') << recipe;
        EXPECT_EQ(record.payload, test::ShippedRecipePayload(recipe)) << recipe;
        EXPECT_EQ(record.payloadLength, static_cast<std::int32_t>(record.payload.size()));
        instructions += record.payload[0];
    }
    EXPECT_EQ(instructions, 52u);
    EXPECT_EQ(directory.records[at - 3].tag, 'G' | 'A' << 8 | 'Y' << 16);
}

// Byte 4 of each picture payload is the encoding byte that follows the dimensions word. For each
// picture found, FindAsset must return it decoded to 256 × 256 pixels with payloadLength 0.
TEST(ShippedArchiveTest, PicturesAre256By256InThePaletteEncoding) {
    AssetDirectory directory;
    ParseArchive(directory, data::FindEmbedded("archive.bin"));
    for (const AssetRecord& record : directory.records) {
        if (record.type == 'P') {
            ASSERT_GT(record.payload.size(), 4u);
            EXPECT_EQ(record.payload[4], PaletteEncoding) << AssetTagName(record.tag);
        }
    }
    for (const char* name : PictureOrder) {
        AssetRecord* record = FindAsset(directory, MakeAssetTag(name));
        if (!record)
            continue;  // pictures the build does not carry yet
        EXPECT_EQ(PictureWidth(*record), 256) << name;
        EXPECT_EQ(PictureHeight(*record), 256) << name;
        EXPECT_EQ(record->pixels.size(), 65536u) << name;
        EXPECT_EQ(record->payloadLength, 0) << name;
    }
}

}  // namespace
}  // namespace vesk::assets

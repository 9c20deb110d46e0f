// The archive the show embeds: chunk order, and every recipe byte against the recipe table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/picture_decoder.h"
#include "data/embedded.h"

namespace vesk::assets {
namespace {

struct InstructionRow {
    const char* recipe;
    int opcode, mask;
    char blend;
    int d, a, b, p0, p1, p2, p3, reserved;
    const char* picture;  // "" for four zero bytes
};

// The shipped recipes, every byte, in archive order.
const InstructionRow RecipeTable[] = {
    {"RING", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 6, "PIC1"},
    {"RING", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 6, ""},
    {"BROW", 0, 7, '=', 0, 0, 0, 8, 0, 0, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 10, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 196, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 196, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 8, 145, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 8, 29, 145, 0, 98, ""},
    {"BROW", 28, 7, '=', 0, 0, 0, 28, 17, 145, 0, 98, ""},
    {"BROW", 6, 7, '*', 0, 0, 0, 28, 233, 172, 143, 98, ""},
    {"BROW", 6, 7, '+', 0, 0, 0, 28, 52, 28, 18, 98, ""},
    {"BROW", 1, 7, '*', 0, 0, 0, 43, 30, 0, 0, 24, ""},
    {"dzgn", 4, 7, '=', 0, 0, 0, 6, 6, 0, 0, 6, ""},
    {"dzgn", 10, 7, '=', 1, 0, 0, 6, 6, 5, 0, 6, ""},
    {"dzgn", 28, 7, '^', 0, 1, 0, 141, 205, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 20, 7, '*', 0, 0, 0, 8, 0, 0, 0, 6, ""},
    {"dzgn", 25, 7, '*', 0, 1, 0, 0, 0, 0, 0, 6, ""},
    {"dzgn", 5, 7, '*', 0, 0, 0, 8, 8, 0, 0, 6, ""},
    {"BALL", 5, 7, '=', 0, 0, 0, 102, 51, 1, 0, 2, ""},
    {"BACK", 6, 7, '=', 0, 0, 0, 8, 51, 110, 153, 6, ""},
    {"BACK", 2, 7, '+', 0, 0, 0, 8, 153, 59, 0, 6, ""},
    {"BACK", 10, 7, '=', 1, 0, 0, 8, 6, 7, 0, 6, ""},
    {"BACK", 5, 7, '*', 0, 0, 0, 8, 33, 0, 0, 6, ""},
    {"LOGG", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 4, "LOGO"},
    {"LOGG", 20, 7, '*', 0, 0, 0, 1, 0, 0, 0, 4, ""},
    {"LOGG", 15, 7, '*', 0, 0, 0, 19, 0, 0, 0, 4, ""},
    {"LOGG", 2, 7, '=', 1, 0, 0, 90, 204, 153, 0, 4, ""},
    {"LOGG", 10, 7, '*', 1, 0, 0, 90, 2, 3, 0, 4, ""},
    {"LOGG", 11, 7, '+', 1, 0, 0, 0, 0, 0, 0, 4, ""},
    {"LOGG", 20, 7, '*', 1, 0, 0, 2, 0, 0, 0, 4, ""},
    {"LOGG", 11, 7, '=', 0, 1, 0, 0, 0, 0, 0, 4, ""},
    {"LOGG", 0, 7, '=', 2, 0, 0, 59, 0, 0, 0, 149, ""},
    {"LOGG", 6, 7, '*', 2, 0, 0, 0, 102, 102, 102, 149, ""},
    {"BARS", 10, 7, '=', 0, 0, 0, 4, 3, 8, 0, 200, ""},
    {"NOIS", 0, 7, '=', 0, 0, 0, 55, 2, 2, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 0, 0, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 1, 1, 0, 200, ""},
    {"NOIS", 0, 7, '*', 0, 0, 0, 55, 0, 8, 0, 200, ""},
    {"CIRC", 5, 7, '=', 0, 0, 0, 0, 51, 0, 0, 200, ""},
    {"JUDO", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 97, "PIC0"},
    {"JUDO", 20, 7, '*', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 15, 7, '*', 0, 0, 0, 2, 0, 0, 0, 97, ""},
    {"JUDO", 18, 7, '+', 0, 0, 0, 0, 0, 0, 0, 97, ""},
    {"GAY", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC4"},
    {"GAY", 20, 7, '=', 0, 0, 0, 2, 0, 0, 0, 10, ""},
    {"POWR", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC2"},
    {"POWR", 20, 7, '=', 0, 0, 0, 1, 0, 0, 0, 10, ""},
    {"POWR", 20, 7, '*', 0, 0, 0, 1, 0, 0, 0, 10, ""},
    {"PEAC", 8, 7, '=', 0, 0, 0, 0, 0, 0, 0, 10, "PIC3"},
};

const char* const PictureOrder[] = {"LOGO", "PIC0", "PIC1", "PIC2", "PIC3", "PIC4"};

std::vector<std::uint8_t> ExpectedPayload(const std::string& recipe) {
    std::vector<std::uint8_t> payload = {0};
    for (const InstructionRow& row : RecipeTable) {
        if (recipe != row.recipe)
            continue;
        const AssetTag tag = MakeAssetTag(row.picture);
        const int bytes[16] = {row.opcode,
                               row.mask,
                               row.blend,
                               row.d,
                               row.a,
                               row.b,
                               row.p0,
                               row.p1,
                               row.p2,
                               row.p3,
                               row.reserved & 0xFF,
                               row.reserved >> 8,
                               static_cast<int>(tag & 0xFF),
                               static_cast<int>(tag >> 8 & 0xFF),
                               static_cast<int>(tag >> 16 & 0xFF),
                               static_cast<int>(tag >> 24)};
        for (int byte : bytes)
            payload.push_back(static_cast<std::uint8_t>(byte));
        ++payload[0];
    }
    return payload;
}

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
    std::vector<std::string> recipes;
    for (const InstructionRow& row : RecipeTable) {
        if (recipes.empty() || recipes.back() != row.recipe)
            recipes.push_back(row.recipe);
    }
    ASSERT_EQ(recipes.size(), 13u);
    ASSERT_EQ(directory.records.size(), at + recipes.size());
    EXPECT_EQ(archive[0], directory.records.size());

    std::size_t instructions = 0;
    for (const std::string& recipe : recipes) {
        const AssetRecord& record = directory.records[at++];
        EXPECT_EQ(record.tag, MakeAssetTag(recipe)) << recipe;
        EXPECT_EQ(record.type, 'T') << recipe;
        EXPECT_EQ(record.payload, ExpectedPayload(recipe)) << recipe;
        EXPECT_EQ(record.payloadLength, static_cast<std::int32_t>(record.payload.size()));
        instructions += record.payload[0];
    }
    EXPECT_EQ(instructions, 52u);
    EXPECT_EQ(directory.records[at - 3].tag, 'G' | 'A' << 8 | 'Y' << 16);
}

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

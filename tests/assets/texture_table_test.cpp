// GPU textures: one per recipe chunk in archive order, level 0 the recipe's image, smaller levels
// halved on the CPU, lookup by exact tag, and one release per texture.
#include "assets/texture_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/cosine_table.h"
#include "assets/halve_image.h"
#include "data/embedded.h"

namespace vesk::assets {
namespace {

// Builds a device with a 16 × 16 back buffer; maxTextureSize caps the side of any texture it will
// create, and the caller owns the returned device and ends it with Release.
gfx::Device* MakeDevice(std::uint32_t maxTextureSize = 4096) {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 16;
    return new gfx::Device(parameters, nullptr, maxTextureSize);
}

// The packed pixels of one level.
std::vector<std::uint32_t> ReadLevel(gfx::Texture& texture, std::uint32_t level) {
    // Textures are square, so the level's width is also its row count: a side of 256 at level 0
    // gives 65536 pixels, and level 8 gives one.
    const std::uint32_t size = texture.Width(level);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    gfx::LockedRect locked{};
    EXPECT_TRUE(gfx::Succeeded(texture.LockRect(level, &locked)));
    // Rows are copied one at a time because the lock's pitch may be wider than size × 4 bytes;
    // only the first size × 4 bytes of each row are pixels.
    for (std::uint32_t row = 0; row < size; ++row) {
        std::memcpy(pixels.data() + row * size,
                    static_cast<const std::uint8_t*>(locked.bits) + row * locked.pitch, size * 4);
    }
    // Each lock is paired with an unlock before the pixels are returned, so the same level can be
    // locked again later.
    texture.UnlockRect(level);
    return pixels;
}

class ShippedTextures : public ::testing::Test {
  protected:
    // The cosine table is built before the archive is parsed, then the textures are built from the
    // parsed directory on a fresh device, so each test starts from its own table.
    void SetUp() override {
        BuildCosineTable();
        ParseArchive(directory, data::FindEmbedded("archive.bin"));
        device = MakeDevice();
        BuildTextureTable(table, directory, *device);
    }
    // The table is released before the device that created its textures.
    void TearDown() override {
        ReleaseTextureTable(table);
        device->Release();
    }

    AssetDirectory directory;
    TextureTable table;
    gfx::Device* device = nullptr;
};

TEST_F(ShippedTextures, OneTexturePerRecipeInArchiveOrder) {
    // Thirteen tags in the order their recipe chunks appear in the archive; lowercase and
    // three-letter tags are kept exactly as stored.
    const std::vector<std::string> expected = {"RING", "BROW", "dzgn", "BALL", "BACK",
                                               "LOGG", "BARS", "NOIS", "CIRC", "JUDO",
                                               "GAY",  "POWR", "PEAC"};
    ASSERT_EQ(table.count, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(AssetTagName(table.entries[i].tag), expected[i]);
        ASSERT_NE(table.entries[i].texture, nullptr) << expected[i];
        // Nine levels: sides 256, 128, 64, 32, 16, 8, 4, 2 and 1.
        EXPECT_EQ(table.entries[i].texture->GetLevelCount(), 9u);
        EXPECT_EQ(table.entries[i].texture->GetFormat(), gfx::Format::A8R8G8B8);
    }
    // "GAY" is G, A, Y and a zero byte.
    EXPECT_EQ(table.entries[10].tag, MakeAssetTag(std::string_view("GAY\0", 4)));
}

TEST_F(ShippedTextures, LookupIsByExactTagAndPicturesHaveNone) {
    // Picture chunks get no texture, and a tag with no chunk at all finds nothing.
    EXPECT_EQ(FindTexture(table, MakeAssetTag("PIC0")), nullptr);
    EXPECT_EQ(FindTexture(table, MakeAssetTag("LOGO")), nullptr);
    EXPECT_EQ(FindTexture(table, MakeAssetTag("dzgn")), table.entries[2].texture);
    // Tags compare byte for byte, so "DZGN" does not find "dzgn".
    EXPECT_EQ(FindTexture(table, MakeAssetTag("DZGN")), nullptr);
    // The three-letter tag built here matches the stored one, whose fourth byte is zero.
    EXPECT_EQ(FindTexture(table, MakeAssetTag("GAY")), table.entries[10].texture);
}

TEST_F(ShippedTextures, LevelsAreTheImageAndItsHalvings) {
    const AssetRecord* record = FindAsset(directory, MakeAssetTag("LOGG"));
    ASSERT_NE(record, nullptr);
    gfx::Texture& texture = *FindTexture(table, MakeAssetTag("LOGG"));

    // Each expected level is made by halving the previous expected level, never by reading back
    // the texture, so level n is n CPU halvings of the record's pixels.
    std::vector<std::uint32_t> expected = record->pixels;
    EXPECT_EQ(ReadLevel(texture, 0), expected);
    // size is the side of the image being halved: 256 when making level 1, down to 2 when making
    // level 8.
    for (std::uint32_t level = 1, size = 256; level < 9; ++level, size /= 2) {
        std::vector<std::uint32_t> halved(expected.size() / 4);
        HalveImage(expected.data(), halved.data(), static_cast<int>(size));
        expected = std::move(halved);
        EXPECT_EQ(ReadLevel(texture, level), expected) << "level " << level;
    }
}

TEST(TextureTable, EveryTextureIsReleasedExactlyOnce) {
    BuildCosineTable();
    AssetDirectory directory;
    ParseArchive(directory, data::FindEmbedded("archive.bin"));
    gfx::Device* device = MakeDevice();
    TextureTable table;
    BuildTextureTable(table, directory, *device);
    ASSERT_GT(table.count, 0u);

    // Hold a reference of our own: after the table lets go, ours must be the last one.
    std::vector<gfx::Texture*> held;
    // Each texture gets one extra reference of our own before the table lets go.
    for (std::uint32_t i = 0; i < table.count; ++i) {
        held.push_back(table.entries[i].texture);
        held.back()->AddRef();
    }
    ReleaseTextureTable(table);
    // Our own release bringing the count to 0 shows the table released each texture once, no more
    // and no less.
    for (gfx::Texture* texture : held)
        EXPECT_EQ(texture->Release(), 0u);
    // After release the table is empty, so lookups find nothing.
    EXPECT_EQ(FindTexture(table, MakeAssetTag("dzgn")), nullptr);
    ReleaseTextureTable(table);  // a second release finds nothing to drop
    device->Release();
}

TEST(TextureTable, FailedCreationKeepsTheEntryWithoutTexture) {
    BuildCosineTable();
    AssetDirectory directory;
    ParseArchive(directory, data::FindEmbedded("archive.bin"));
    // Every recipe image is 256 × 256, so creation fails on this device.
    gfx::Device* device = MakeDevice(128);  // too small for 256 × 256
    TextureTable table;
    BuildTextureTable(table, directory, *device);

    // A failed texture still takes its slot: all 13 entries remain, in archive order.
    EXPECT_EQ(table.count, 13u);
    EXPECT_EQ(AssetTagName(table.entries[5].tag), "LOGG");
    EXPECT_EQ(table.entries[5].texture, nullptr);
    EXPECT_EQ(FindTexture(table, MakeAssetTag("LOGG")), nullptr);
    ReleaseTextureTable(table);
    device->Release();
}

TEST(CreateTextureFromImage, WhiteStaysWhiteAtLevelZeroAndIs254Below) {
    gfx::Device* device = MakeDevice();
    // An all-white image of ImagePixels pixels, so every channel of every pixel is 255.
    std::vector<std::uint32_t> white(ImagePixels, 0xFFFFFFFFu);
    gfx::Texture* texture = CreateTextureFromImage(*device, white.data());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    for (std::uint32_t level = 0; level < 9; ++level) {
        // Halving each value before every add, four 255s give 127 + 127 = 254 and then 127 + 127 =
        // 254, and 254 stays 254 at every smaller level; only level 0 keeps 255.
        const std::uint32_t expected = level == 0 ? 0xFFFFFFFFu : 0xFEFEFEFEu;
        const auto pixels = ReadLevel(*texture, level);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [&](std::uint32_t p) { return p == expected; }))
            << "level " << level;
    }
    EXPECT_EQ(texture->Release(), 0u);
    device->Release();
}

TEST(HalveImage, EachChannelIsHalvedBeforeEveryAdd) {
    struct Case {
        std::uint32_t p00, p01, p10, p11, expected;
    };
    // Traced per channel: 0, 0, 0, 255 gives 0 + 0 = 0 and 0 + 127 = 127, then 0 + 63 = 63; four
    // 1s give 0 + 0 at each step, and no byte carries into its neighbour.
    const Case cases[] = {
        {0x00, 0x00, 0x00, 0xFF, 0x3F},  // blue 0, 0, 0, 255 gives 63
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},
        {0x01010101, 0x01010101, 0x01010101, 0x01010101, 0},  // truncation, no carry between bytes
        {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x3F3F3F3F},
    };
    for (const Case& c : cases) {
        const std::uint32_t source[4] = {c.p00, c.p01, c.p10, c.p11};
        // The output starts at a value no case expects, so a call that writes nothing fails the
        // check.
        std::uint32_t out = 0xDEADBEEF;
        // A side of 2 turns the four source pixels into one output pixel.
        HalveImage(source, &out, 2);
        EXPECT_EQ(out, c.expected)
            << std::hex << c.p00 << " " << c.p01 << " " << c.p10 << " " << c.p11;
    }
}

}  // namespace
}  // namespace vesk::assets

// Installing the font file: written once into the user's fonts folder and registered with a
// pause; found on later runs and left alone; never written through a link or half-way.
#include "text/install_font.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "data/embedded.h"
#include "platform/font_folder.h"
#include "platform/glyph_rasteriser.h"
#include "tests/support/paths.h"
#include "tests/support/user_folders.h"

namespace vesk::text {
namespace {

// Every test of this program runs on a temporary home: nothing touches the user's folders.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

// Counts the pauses and their length.
class PauseClock final : public platform::Clock {
  public:
    std::uint32_t Milliseconds() override { return 0; }
    std::uint64_t Counter() override { return 0; }
    std::uint64_t CounterFrequency() override { return 1000; }
    void SleepMilliseconds(std::uint32_t milliseconds) override { slept += milliseconds; }
    std::uint32_t slept = 0;
};

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const std::uint8_t> EmbeddedFont() {
    return data::FindEmbedded("font/AsseenonTV.ttf");
}

TEST(UserFontFolder, FollowsTheDataHomeAndIgnoresRelativePaths) {
    ASSERT_FALSE(TestHome.empty());
    struct Case {
        const char* dataHome;  // null: unset
        const char* home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"/data/here", "/home/someone", "/data/here/fonts"},
        {nullptr, "/home/someone", "/home/someone/.local/share/fonts"},
        {"", "/home/someone", "/home/someone/.local/share/fonts"},
        {"relative/data", "/home/someone", "/home/someone/.local/share/fonts"},
        {nullptr, "relative-home", ""},
        {nullptr, nullptr, ""},
    };
    const std::string savedData = getenv("XDG_DATA_HOME");
    const std::string savedHome = getenv("HOME");
    for (const Case& c : cases) {
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(platform::UserFontFolder(), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(InstallFont, FirstRunWritesAndPausesSecondRunOnlyRegisters) {
    ASSERT_FALSE(EmbeddedFont().empty());
    const std::filesystem::path folder = TestHome / "data" / "fonts";
    std::filesystem::remove_all(folder);

    PauseClock clock;
    const FontInstallation first = InstallFont(clock);
    const std::filesystem::path file = folder / "AsseenonTV.ttf";
    EXPECT_FALSE(first.found);
    EXPECT_TRUE(first.written);
    EXPECT_TRUE(first.registered);
    EXPECT_EQ(clock.slept, 1000u);
    const std::vector<std::uint8_t> expected(EmbeddedFont().begin(), EmbeddedFont().end());
    EXPECT_EQ(ReadFile(file), expected);
    // Only the font itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    // Registered for this process: the text renderer now finds the family.
    auto rasteriser = platform::GlyphRasteriser::Create("As seen on TV", 21, true, false);
    ASSERT_NE(rasteriser, nullptr);
    EXPECT_EQ(rasteriser->MatchedFamily(), "As seen on TV");

    // The face found under the name is our file, and other bytes are told apart from it.
    std::filesystem::path found;
    EXPECT_TRUE(FaceFileHolds("As seen on TV", 21, true, false, EmbeddedFont(), &found));
    EXPECT_EQ(found, file);
    std::vector<std::uint8_t> other = expected;
    other[other.size() / 2] ^= 0xFF;
    EXPECT_FALSE(FaceFileHolds("As seen on TV", 21, true, false, other));

    const auto writtenAt = std::filesystem::last_write_time(file);
    const FontInstallation second = InstallFont(clock);
    EXPECT_TRUE(second.found);
    EXPECT_FALSE(second.foreign);
    EXPECT_FALSE(second.written);
    // Registered again (a fontconfig that does not scan the folder knows it only so), but
    // with no second pause.
    EXPECT_TRUE(second.registered);
    EXPECT_EQ(clock.slept, 1000u);
    EXPECT_EQ(std::filesystem::last_write_time(file), writtenAt);
}

// What is already under the font's name decides: a cut-off copy of our bytes (an interrupted
// write of ours) is replaced through the temporary file; anything else is someone's and stays.
TEST(InstallFont, RewritesOnlyACutOffCopyOfItsOwnFile) {
    const std::vector<std::uint8_t> ours(EmbeddedFont().begin(), EmbeddedFont().end());
    std::vector<std::uint8_t> changed = ours;
    changed[100] ^= 0x01;
    std::vector<std::uint8_t> longer = ours;
    longer.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> existing;
        bool rewritten;
    };
    const Case cases[] = {
        {"first 4 KiB of ours", {ours.begin(), ours.begin() + 4096}, true},
        {"empty", {}, true},
        {"one byte changed", changed, false},
        {"ours and more", longer, false},
        {"another file", {'O', 'T', 'T', 'O', 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = vesk::test::ScratchDir("install-font-existing");
        const auto file = folder / "AsseenonTV.ttf";
        {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.existing.data()),
                      static_cast<std::streamsize>(c.existing.size()));
        }
        PauseClock clock;
        const FontInstallation result = InstallFont(EmbeddedFont(), folder, clock);
        EXPECT_EQ(result.written, c.rewritten);
        EXPECT_EQ(result.found, !c.rewritten);
        EXPECT_EQ(result.foreign, !c.rewritten);
        EXPECT_EQ(result.registered, c.rewritten);  // someone else's file is not ours to register
        EXPECT_EQ(ReadFile(file), c.rewritten ? ours : c.existing);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(InstallFont, AFailedWriteStillRegistersAndPauses) {
    const auto scratch = vesk::test::ScratchDir("install-font-blocked");
    // A plain file where the folder should be: the folder cannot be made.
    std::ofstream(scratch / "fonts") << "not a folder";
    PauseClock clock;
    const FontInstallation result = InstallFont(EmbeddedFont(), scratch / "fonts", clock);
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.registered);
    EXPECT_EQ(clock.slept, 1000u);
}

TEST(InstallFont, NeverWritesThroughALinkAtTheFileName) {
    const auto scratch = vesk::test::ScratchDir("install-font-link");
    const auto folder = scratch / "fonts";
    const auto outside = scratch / "outside.ttf";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(outside, folder / "AsseenonTV.ttf");  // dangling

    PauseClock clock;
    const FontInstallation result = InstallFont(EmbeddedFont(), folder, clock);
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "AsseenonTV.ttf"));
    EXPECT_EQ(ReadFile(folder / "AsseenonTV.ttf").size(), EmbeddedFont().size());
}

TEST(InstallFont, NowhereToWriteStillRegistersAndPauses) {
    PauseClock clock;
    const FontInstallation result = InstallFont(EmbeddedFont(), {}, clock);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.registered);
    EXPECT_EQ(clock.slept, 1000u);
}

}  // namespace
}  // namespace vesk::text

// The output set of vesk-capture: a move that fails after others were made puts back what
// those replaced, and a set given up removes what it made, folders included.
#include "tools/capture/output_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/paths.h"
#include "tests/tools/capture_process.h"

namespace vesk::capture {
namespace {

namespace fs = std::filesystem;

// One opaque pixel, enough for the 1 × 1 PNGs these tests write.
const std::uint32_t Pixel = 0xFF336699;

// Returns the first entry whose name begins with ".vesk-capture-" (rfind at position 0 is a prefix
// test), or an empty path when there is none.
fs::path StagingFolder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".vesk-capture-", 0) == 0)
            return entry.path();
    }
    return {};
}

TEST(OutputSet, AMoveThatFailsMidwayPutsBackWhatTheEarlierOnesReplaced) {
    const fs::path dir = test::ScratchDir("output-set-midway");
    fs::create_directories(dir / "frames");
    // Older files the set will replace; the snapshot taken next must hold again at the end.
    std::ofstream(dir / "take.wav") << "an older take";
    std::ofstream(dir / "frames/a.png") << "an older frame";
    const auto before = test::Snapshot(dir);
    {
        OutputSet set;
        OutputFile& sound = set.AddFile(ResolveOutput((dir / "take.wav").string()));
        ASSERT_TRUE(sound.Open());
        ASSERT_TRUE(sound.Write("RIFF", 4));
        OutputFolder& folder = set.AddFolder((dir / "frames").string());
        ASSERT_TRUE(folder.Open());
        for (const char* name : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(folder.WritePng(name, &Pixel, 1, 1, 1, false));
        // The second frame goes missing behind the run's back: its move fails after the sound
        // and the first frame were put in place.
        fs::remove(StagingFolder(dir / "frames") / "b.png");
        EXPECT_FALSE(set.Commit());
        EXPECT_NE(set.Failure().find("b.png"), std::string::npos) << set.Failure();
    }
    // The set was destroyed at the closing brace above, so this comparison also covers whatever
    // its destruction undoes.
    EXPECT_EQ(test::Snapshot(dir), before);
}

TEST(OutputSet, ASetGivenUpRemovesTheFoldersItMade) {
    const fs::path dir = test::ScratchDir("output-set-given-up");
    {
        OutputSet set;
        // A trailing slash and three levels that do not exist yet; Open has to make all of them.
        OutputFolder& folder = set.AddFolder((dir / "a/b/c/").string());
        ASSERT_TRUE(folder.Open());
        ASSERT_TRUE(folder.WritePng("x.png", &Pixel, 1, 1, 1, true));
        EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    }
    // Never committed, the set must leave behind none of the folders it made when destroyed.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(OutputSet, ACommittedSetKeepsEverythingAndNothingElse) {
    const fs::path dir = test::ScratchDir("output-set-committed");
    std::ofstream(dir / "take.wav") << "an older take";
    {
        OutputSet set;
        OutputFile& sound = set.AddFile(ResolveOutput((dir / "take.wav").string()));
        ASSERT_TRUE(sound.Open());
        ASSERT_TRUE(sound.Write("RIFF", 4));
        OutputFolder& folder = set.AddFolder((dir / "new/frames").string());
        ASSERT_TRUE(folder.Open());
        ASSERT_TRUE(folder.WritePng("a.png", &Pixel, 1, 1, 1, false));
        ASSERT_TRUE(set.Commit()) << set.Failure();
    }
    // Only the two committed names may remain beside each other, with no staging folder left over.
    EXPECT_EQ(test::Listing(dir), (std::vector<std::string>{"new", "take.wav"}));
    EXPECT_EQ(test::Listing(dir / "new/frames"), std::vector<std::string>{"a.png"});
    // The older take was replaced by the four bytes written.
    EXPECT_EQ(test::ReadText(dir / "take.wav"), "RIFF");
}

}  // namespace
}  // namespace vesk::capture

// vesk-capture music, run as a program: repeatable output, the WAV and positions formats, a
// module's own order loop, and clean failures that leave no files behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/embedded.h"
#include "tests/support/paths.h"
#include "tests/support/xm_writer.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The music mode, its errors written beside the scratch folder.
CaptureResult Capture(const std::vector<std::string>& arguments, const fs::path& scratch) {
    return RunCapture("music", arguments, scratch);
}

// Reads a little-endian 32-bit field at byte offset `at`, and `at + 3` must lie inside `bytes`.
// The top byte is widened to uint32 before its shift: a uint8 promotes to int, so a byte of 128 or
// more shifted by 24 would overflow it. For the bytes 44 AC 00 00 the result is 0xAC44, which is
// 44100.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// One line of a positions file: the block's index, then the order and the row, as three numbers
// separated by whitespace.
struct PositionLine {
    long block;
    int order;
    int row;
};

// Reads triples until one fails to parse. A missing file therefore gives an empty list, and a
// short or malformed line ends the list at that point.
std::vector<PositionLine> ReadPositions(const fs::path& path) {
    std::vector<PositionLine> lines;
    std::ifstream in(path);
    // The same struct is refilled for every line, and it is pushed only after all three fields
    // have been read.
    PositionLine line{};
    while (in >> line.block >> line.order >> line.row) {
        lines.push_back(line);
    }
    return lines;
}

// `orders` one-row patterns (pattern i plays order i) with a note on the first, at speed 1 and
// BPM 125, so that each order lasts 882 frames; the header names `restart` as restart position.
fs::path WriteModule(const fs::path& directory, int orders, int restart, int speed = 1,
                     int bpm = 125, int rows = 1) {
    XmModule module;
    module.channels = 2;
    module.defaultSpeed = static_cast<std::uint16_t>(speed);
    module.defaultBpm = static_cast<std::uint16_t>(bpm);
    module.restartPosition = static_cast<std::uint16_t>(restart);
    // Whatever order table XmModule starts with is dropped, so the table holds exactly `orders`
    // entries, with entry i naming pattern i. Values past 255 wrap in the uint8 cast.
    module.orders.clear();
    for (int i = 0; i < orders; ++i) {
        XmPattern pattern;
        pattern.rows = rows;
        // Only row 0 of channel 0 carries the note, and it uses instrument 1, the only instrument
        // added below.
        pattern.Set(0, 0, module.channels, {49, 1, 0, 0, 0});
        module.patterns.push_back(pattern);
        module.orders.push_back(static_cast<std::uint8_t>(i));
    }
    XmSample tone;
    // The 100 values lie between -100 and 99. For example, i = 3 gives 111 % 200 - 100 = 11. The
    // forward loop spans all 100 values.
    for (int i = 0; i < 100; ++i) {
        tone.values.push_back(static_cast<std::int16_t>((i * 37) % 200 - 100));
    }
    tone.loop = XmLoop::Forward;
    tone.loopLength = 100;
    module.instruments.push_back(SimpleInstrument(tone));
    const auto bytes = WriteXm(module);
    // Every call writes the same name, replacing any earlier module there. The temporary stream
    // closes at the end of the statement, so the file is complete when the path is returned.
    const fs::path path = directory / "module.xm";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// 2.5 s at 44100 frames a second is 110250 frames. At 884 frames a block that is 124.7 blocks, so
// the file must stop partway through a block, not at a block's end.
TEST(CaptureMusic, TwoRunsWriteTheSameWavWithAHeaderForExactlyTheFramesAsked) {
    const fs::path dir = ScratchDir("capture-music-repeat");
    const fs::path module = WriteModule(dir, 4, 0, 5, 130, 64);
    const std::string seconds = "2.5";  // 110250 frames: not a whole number of blocks
    ASSERT_EQ(Capture({"--seconds", seconds, "--wav", (dir / "a.wav").string(), "--module",
                       module.string()},
                      dir)
                  .exitCode,
              0);
    ASSERT_EQ(Capture({"--seconds", seconds, "--wav", (dir / "b.wav").string(), "--module",
                       module.string()},
                      dir)
                  .exitCode,
              0);
    const auto a = ReadBytes(dir / "a.wav");
    const auto b = ReadBytes(dir / "b.wav");
    // A 44-byte header, then 4 bytes a frame: two channels of 16 bits.
    ASSERT_EQ(a.size(), 44u + 110250u * 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes of tag and size.
    EXPECT_EQ(U32(a, 4), a.size() - 8);
    EXPECT_EQ(std::string(a.begin() + 8, a.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(a, 20), 0x00020001u);  // PCM, 2 channels
    EXPECT_EQ(U32(a, 24), 44100u);
    // Byte rate: 44100 frames of 4 bytes each, every second.
    EXPECT_EQ(U32(a, 28), 44100u * 4);
    EXPECT_EQ(U32(a, 32), 0x00100004u);  // block align 4, 16 bits
    // The data chunk's size at offset 40 counts only the sample bytes.
    EXPECT_EQ(U32(a, 40), 110250u * 4);
    // Sample bytes that are not all zero show that the note made it into the file.
    EXPECT_NE(std::vector<std::uint8_t>(a.begin() + 44, a.end()),
              std::vector<std::uint8_t>(a.size() - 44, 0));
}

TEST(CaptureMusic, EmbeddedModuleRendersRepeatably) {
    if (data::FindEmbedded("music.xm").empty()) {
        GTEST_SKIP() << "this build carries no embedded module";
    }
    const fs::path dir = ScratchDir("capture-music-embedded");
    // No --module is given, so both runs use the embedded module and must match byte for byte.
    ASSERT_EQ(Capture({"--seconds", "3", "--wav", (dir / "a.wav").string()}, dir).exitCode, 0);
    ASSERT_EQ(Capture({"--seconds", "3", "--wav", (dir / "b.wav").string()}, dir).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "a.wav"), ReadBytes(dir / "b.wav"));
}

TEST(CaptureMusic, PositionsGiveOneLinePerBlockAsItIsHeard) {
    const fs::path dir = ScratchDir("capture-music-positions");
    // Two 64-row patterns at speed 5 and BPM 130. A tick is 848 frames and a row is 5 ticks, or
    // 4240 frames, so 64 rows last 271360 frames. That is more than the 88200 frames played, so
    // the order stays 0 throughout.
    const fs::path module = WriteModule(dir, 2, 0, 5, 130, 64);
    ASSERT_EQ(Capture({"--seconds", "2", "--wav", (dir / "m.wav").string(), "--positions",
                       (dir / "m.txt").string(), "--module", module.string()},
                      dir)
                  .exitCode,
              0);
    const auto lines = ReadPositions(dir / "m.txt");
    // 88200 / 884 = 99.8, so the partly filled last block still gets its line.
    ASSERT_EQ(lines.size(), 100u);  // 88200 frames in blocks of 884
    // The last frame of block i is (i + 1) * 884 - 1; dividing by 848 gives the tick, and dividing
    // that by 5 gives the row. Block 3 ends at frame 3535, which is tick 4, row 0. Block 4 ends at
    // frame 4419, which is tick 5, row 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].block, static_cast<long>(i));
        // Rows last 4240 frames; a block records the row reached when it finished mixing.
        EXPECT_EQ(lines[i].row, static_cast<int>(((i + 1) * 884 - 1) / 848 / 5)) << i;
        EXPECT_EQ(lines[i].order, 0);
    }
}

TEST(CaptureMusic, AGivenModulePlaysItsWholeOrderTableThenItsOwnRestartPosition) {
    const fs::path dir = ScratchDir("capture-music-loop");
    // 17 one-row orders at speed 1 and BPM 125, so each order lasts one tick of 2.5 * 44100 / 125
    // = 882 frames. The restart position is 5.
    const fs::path module = WriteModule(dir, 17, 5);
    ASSERT_EQ(Capture({"--seconds", "0.8", "--wav", (dir / "m.wav").string(), "--positions",
                       (dir / "m.txt").string(), "--module", module.string()},
                      dir)
                  .exitCode,
              0);
    // One order per 882 frames; block k records the order playing at its last frame.
    std::vector<int> heard;
    for (const auto& line : ReadPositions(dir / "m.txt")) {
        heard.push_back(line.order);
    }
    std::vector<int> expected;
    for (std::size_t k = 0; k < heard.size(); ++k) {
        // Block k ends at frame (k + 1) * 884 - 1. After order 16, play wraps to 5 and cycles
        // through the 12 orders 5 to 16. Block 16 ends at frame 15027, with 17 orders begun, so 5
        // is expected. Block 17 ends at frame 15911, with 18 begun, so 6 is expected.
        const int played = static_cast<int>(((k + 1) * 884 - 1) / 882);  // orders begun
        expected.push_back(played < 17 ? played : 5 + (played - 17) % 12);
    }
    // 0.8 s gives 40 blocks. Requiring more than 30 ensures blocks after the wrap at block 16 are
    // compared.
    ASSERT_GT(heard.size(), 30u);
    EXPECT_EQ(heard, expected);
}

TEST(CaptureMusic, HelpDescribesTheOptions) {
    const fs::path dir = ScratchDir("capture-music-help");
    // The shell sends the help into a file. std::system returns the shell's status, which is 0
    // only when the program exits 0.
    const std::string command =
        CaptureProgram() + " music --help > " + Quote((dir / "help.txt").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "help.txt");
    const std::string help{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* option : {"--seconds", "--wav", "--positions", "--module"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// Every failure must exit non-zero with the mode's prefix in its message. It must also leave the
// folder holding only the two inputs: no WAV, no positions file, nothing partly written.
TEST(CaptureMusic, FailuresSayWhyAndLeaveNothingBehind) {
    const fs::path dir = ScratchDir("capture-music-errors");
    const fs::path module = WriteModule(dir, 2, 0);
    const fs::path notModule = dir / "not.xm";
    std::ofstream(notModule) << "this is not a tracker module, however long it goes on for......";
    const std::string wav = (dir / "out.wav").string();
    const std::string positions = (dir / "out.txt").string();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no seconds", {"--wav", wav, "--module", module.string()}},
        {"zero seconds", {"--seconds", "0", "--wav", wav, "--module", module.string()}},
        {"seconds not a number", {"--seconds", "2s", "--wav", wav, "--module", module.string()}},
        {"no wav", {"--seconds", "1", "--module", module.string()}},
        {"option without value", {"--seconds", "1", "--module", module.string(), "--wav"}},
        {"unknown option", {"--seconds", "1", "--wav", wav, "--loud"}},
        {"missing module",
         {"--seconds", "1", "--wav", wav, "--module", (dir / "none.xm").string()}},
        {"not a module",
         {"--seconds", "1", "--wav", wav, "--positions", positions, "--module",
          notModule.string()}},
        {"wav in a missing folder",
         {"--seconds", "1", "--wav", (dir / "no/out.wav").string(), "--module", module.string()}},
        {"wav is a folder", {"--seconds", "1", "--wav", dir.string(), "--module", module.string()}},
        {"positions unwritable",
         {"--seconds", "1", "--wav", wav, "--positions", (dir / "no/p.txt").string(), "--module",
          module.string()}},
    };
    for (const auto& c : cases) {
        const CaptureResult result = Capture(c.arguments, dir);
        EXPECT_NE(result.exitCode, 0) << c.what;
        EXPECT_NE(result.errors.find("vesk-capture music: "), std::string::npos) << c.what;
        // This is checked after each case, so a leftover is blamed on the case that made it and
        // not on a later one.
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"module.xm", "not.xm"})) << c.what;
    }
}

// Each module path names something other than a regular file, or nothing at all. The run must say
// which, exit 1 and create no out.wav. Opening the pipe for reading would wait for a writer that
// never comes, so it has to be refused without being read.
TEST(CaptureMusic, AModuleThatIsNoFileIsNamedForWhatItIs) {
    const fs::path dir = ScratchDir("capture-music-not-a-file");
    fs::create_directories(dir / "folder.xm");
    ASSERT_EQ(mkfifo((dir / "pipe.xm").c_str(), 0600), 0);
    const std::string wav = (dir / "out.wav").string();
    const struct {
        std::string module;
        std::string says;
    } cases[] = {
        {(dir / "folder.xm").string(), "is a folder, not a module file"},
        {(dir / "pipe.xm").string(), "is a pipe, not a module file"},
        {"/dev/zero", "'/dev/zero' is a device, not a module file"},
        {(dir / "none.xm").string(), "no module file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const CaptureResult result =
            Capture({"--seconds", "1", "--wav", wav, "--module", c.module}, dir);
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"folder.xm", "pipe.xm"}));
    }
}

TEST(CaptureMusic, WritesIntoAPipeWithoutReplacingIt) {
    const fs::path dir = ScratchDir("capture-music-pipe");
    const fs::path module = WriteModule(dir, 2, 0);
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::size_t received = 0;
    // The reader's open blocks until the capture opens the pipe for writing. It then takes bytes
    // until every writer has closed the pipe.
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        received =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                .size();
    });
    const CaptureResult result =
        Capture({"--seconds", "1", "--wav", pipe.string(), "--module", module.string()}, dir);
    // Should the capture never have opened the pipe, this lets the reader see its end.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing fails when no reader has the pipe open, that is, once the
    // reader has already finished; then there is nothing to close.
    if (writer >= 0) {
        close(writer);
    }
    reader.join();
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // The FIFO is still there: the WAV went into it, not into a regular file put in its place.
    EXPECT_TRUE(fs::is_fifo(pipe));
    // One second: 44100 frames of 4 bytes each, behind the 44-byte header.
    EXPECT_EQ(received, 44u + 44100u * 4);
}

TEST(CaptureMusic, WritesThroughALinkIntoTheLinkedFileAndKeepsTheLink) {
    const fs::path dir = ScratchDir("capture-music-link");
    const fs::path module = WriteModule(dir, 2, 0);
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere/old.wav") << "an older take";
    // take.wav leads to a file holding 13 bytes of older text.
    fs::create_symlink(dir / "elsewhere/old.wav", dir / "take.wav");
    const CaptureResult result = Capture(
        {"--seconds", "1", "--wav", (dir / "take.wav").string(), "--module", module.string()}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::is_symlink(dir / "take.wav"));
    EXPECT_EQ(ReadBytes(dir / "elsewhere/old.wav").size(), 44u + 44100u * 4);
    // Only old.wav is there: nothing else was left beside the link's target.
    EXPECT_EQ(Listing(dir / "elsewhere"), std::vector<std::string>{"old.wav"});
}

}  // namespace
}  // namespace vesk::test

// Where vesk-capture's outputs land and what they are made as, run as a program: links are
// followed from their own folder wherever an output is named (frame names included) or refused
// with the system's words when they loop; any legal name can be written; a new file gets the
// mode the user's umask gives, a replaced one keeps its own; a closed standard output named as
// an output is an error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// Show-mode arguments for 0 to 0.2 s at 10 fps and 16x16, followed by the given outputs. The cases
// below expect frames 000000 to 000002 from it, so both ends of the span are rendered.
std::vector<std::string> Span(std::vector<std::string> outputs) {
    std::vector<std::string> arguments = {"--from", "0",  "--to",   "0.2",
                                          "--fps",  "10", "--size", "16x16"};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    return arguments;
}

// Returns the permission bits, including setuid, setgid and sticky, after following links. When
// stat fails it returns 0xFFFFFFFF, which no expected mode equals, so a missing file fails its
// check.
unsigned Mode(const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0xFFFFFFFFu;
}

// A fresh folder for one case.
fs::path Fresh(const fs::path& root) {
    // Every case reuses root/run, so emptying it first keeps one case's outputs out of the next
    // case's checks.
    const fs::path dir = root / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(CaptureOutputNames, NewFilesAndFoldersGetTheModeTheUmaskGives) {
    const fs::path root = ScratchDir("capture-names-umask");
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        std::vector<std::string> folders;
    } cases[] = {
        {"a video and its sound",
         "show",
         Span({"--y4m", "v.y4m", "--wav", "s.wav"}),
         {"v.y4m", "s.wav"},
         {}},
        {"frames in new folders",
         "show",
         Span({"--out", "a/b", "--wav", "s.wav"}),
         {"a/b/frame_000000.png", "a/b/frame_000002.png", "s.wav"},
         {"a", "a/b"}},
        {"the music and its positions",
         "music",
         {"--seconds", "0.1", "--wav", "m.wav", "--positions", "p.txt"},
         {"m.wav", "p.txt"},
         {}},
        {"textures", "textures", {"--out", "t"}, {"t/RING.png"}, {"t"}},
    };
    // Each umask is tried against each case. New files should get 0666 minus the mask's bits, and
    // folders 0777 minus them. For example, 022 gives 0644 and 0755, 077 gives 0600 and 0700, and
    // 002 gives 0664 and 0775.
    for (const unsigned umask : {022u, 077u, 002u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", umask " + std::to_string(umask));
            const fs::path dir = Fresh(root);
            char prefix[32];
            // %03o writes the mask in octal with three digits, as in 'umask 022;'. The shell runs
            // this before the capture, so the mask applies to the capture itself.
            std::snprintf(prefix, sizeof prefix, "umask %03o;", umask);
            const CaptureResult result = RunIn(dir, c.mode, c.arguments, prefix);
            ASSERT_EQ(result.exitCode, 0) << result.errors;
            for (const auto& file : c.files)
                EXPECT_EQ(Mode(dir / file), 0666 & ~umask) << file;
            for (const auto& folder : c.folders)
                EXPECT_EQ(Mode(dir / folder), 0777 & ~umask) << folder;
        }
    }
}

// Under umask 022 a new file would get 0644. The 0600 WAV and the 0664 frame keep their modes even
// though their contents are replaced, while frame 0, made new, gets 0644.
TEST(CaptureOutputNames, AReplacedFileKeepsItsOwnMode) {
    const fs::path dir = ScratchDir("capture-names-replaced-mode");
    fs::create_directories(dir / "o");
    WriteText(dir / "s.wav", "a private take");
    WriteText(dir / "o/frame_000001.png", "a shared frame");
    fs::permissions(dir / "s.wav", fs::perms(0600));
    fs::permissions(dir / "o/frame_000001.png", fs::perms(0664));
    const CaptureResult result =
        RunIn(dir, "show", Span({"--out", "o", "--wav", "s.wav"}), "umask 022;");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(ReadText(dir / "s.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(Mode(dir / "s.wav"), 0600u);
    EXPECT_EQ(Mode(dir / "o/frame_000001.png"), 0664u);
    EXPECT_EQ(Mode(dir / "o/frame_000000.png"), 0644u);
}

// Each case names its outputs through links made beforehand in `links/` (or `takes/`), and the
// run starts in the folder above, so a relative link must lead on from its own folder.
TEST(CaptureOutputNames, LinksAreFollowedFromTheirOwnFolder) {
    // If a relative target were read from the starting folder, the output would land beside
    // `links` and `takes`, which the final Listing check rejects.
    const fs::path root = ScratchDir("capture-names-links");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, target
        std::vector<std::string> made;                           // files there beforehand
        const char* mode;
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> lands;  // file, how it starts
    } cases[] = {
        {"to files not made yet, beside the links",
         {{"links/v.y4m", "new.y4m"}, {"links/s.wav", "new.wav"}},
         {},
         "show",
         Span({"--y4m", "links/v.y4m", "--wav", "links/s.wav"}),
         {{"links/new.y4m", "YUV4MPEG2"}, {"links/new.wav", "RIFF"}}},
        {"to files made, beside the links",
         {{"links/v.y4m", "old.y4m"}, {"links/s.wav", "old.wav"}},
         {"links/old.y4m", "links/old.wav"},
         "show",
         Span({"--y4m", "links/v.y4m", "--wav", "links/s.wav"}),
         {{"links/old.y4m", "YUV4MPEG2"}, {"links/old.wav", "RIFF"}}},
        {"to a folder beside theirs, not made yet and made",
         {{"links/m.wav", "../takes/new.wav"}, {"links/p.txt", "../takes/old.txt"}},
         {"takes/old.txt"},
         "music",
         {"--seconds", "0.1", "--wav", "links/m.wav", "--positions", "links/p.txt"},
         {{"takes/new.wav", "RIFF"}, {"takes/old.txt", "0 0 0"}}},
        {"through a chain of links in two folders",
         {{"links/s.wav", "../takes/s.wav"}, {"takes/s.wav", "final.wav"}},
         {},
         "show",
         Span({"--y4m", "/dev/null", "--wav", "links/s.wav"}),
         {{"takes/final.wav", "RIFF"}}},
        {"as frame names, to files not made yet and made",
         {{"links/frame_000000.png", "../takes/f0.png"}, {"links/frame_000001.png", "f1.png"}},
         {"links/f1.png"},
         "show",
         Span({"--out", "links"}),
         {{"takes/f0.png", "\x89PNG"},
          {"links/f1.png", "\x89PNG"},
          {"links/frame_000002.png", "\x89PNG"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = Fresh(root);
        fs::create_directories(dir / "links");
        fs::create_directories(dir / "takes");
        for (const auto& file : c.made)
            WriteText(dir / file, "older");
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, dir / name);
        const CaptureResult result = RunIn(dir, c.mode, c.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
            // The link is still a link with the same target: the output went through it, not over
            // it.
            EXPECT_EQ(fs::read_symlink(dir / name), target) << name;
        }
        for (const auto& [file, starts] : c.lands)
            EXPECT_EQ(ReadText(dir / file).substr(0, starts.size()), starts) << file;
        // Nothing landed where the run started.
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"links", "takes"}));
    }
}

// a and b lead to each other, c leads into them, and o/frame_000001.png leads to itself. Each case
// names one such output. The run must fail with the system's text for ELOOP, on one line, and
// change nothing in the folder.
TEST(CaptureOutputNames, LinksThatLoopAreRefusedWithTheSystemsWords) {
    const fs::path root = ScratchDir("capture-names-loop");
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the sound", "show", Span({"--y4m", "v.y4m", "--wav", "a"})},
        {"the video", "show", Span({"--y4m", "a"})},
        {"a frame's name", "show", Span({"--out", "o"})},
        {"the music's positions",
         "music",
         {"--seconds", "0.1", "--wav", "m.wav", "--positions", "a"}},
        {"a link into the loop", "show", Span({"--y4m", "c"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = Fresh(root);
        fs::create_directories(dir / "o");
        fs::create_symlink("b", dir / "a");
        fs::create_symlink("a", dir / "b");
        fs::create_symlink("a", dir / "c");
        fs::create_symlink("../o/frame_000001.png", dir / "o/frame_000001.png");
        const auto before = Snapshot(dir);
        const CaptureResult result = RunIn(dir, c.mode, c.arguments);
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find("Too many levels of symbolic links"), std::string::npos)
            << result.errors;
        // Exactly one newline: the refusal is a single line of standard error.
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_EQ(Snapshot(dir), before);
    }
}

TEST(CaptureOutputNames, ANameAsLongAsTheFolderAllowsIsWritten) {
    const fs::path dir = ScratchDir("capture-names-long");
    // 251 characters plus '.y4m' or '.wav' make 255 bytes, the usual limit for a single name
    // within a folder.
    const std::string stem(251, 'n');
    const CaptureResult result =
        RunIn(dir, "show", Span({"--y4m", stem + ".y4m", "--wav", stem + ".wav"}));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // Only the two named files are in the folder, with nothing else beside them.
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{stem + ".wav", stem + ".y4m"}));
    EXPECT_EQ(ReadText(dir / (stem + ".wav")).substr(0, 4), "RIFF");
    // The second run replaces the 255-byte WAV name and still leaves exactly two entries.
    const CaptureResult music = RunIn(dir, "music", {"--seconds", "0.1", "--wav", stem + ".wav"});
    EXPECT_EQ(music.exitCode, 0) << music.errors;
    EXPECT_EQ(Listing(dir).size(), 2u);
}

// The suffix '>&-' closes standard output for the capture. Each case names standard output as an
// output in some way, and must fail with EBADF's text on one line.
TEST(CaptureOutputNames, AClosedStandardOutputNamedAsAnOutputIsAnError) {
    const fs::path root = ScratchDir("capture-names-closed-stdout");
    const struct {
        const char* what;
        const char* mode;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"the video as -", "show", Span({"--y4m", "-"}),
         "cannot write the video to standard output: Bad file descriptor"},
        {"the video as /dev/stdout", "show", Span({"--y4m", "/dev/stdout", "--wav", "s.wav"}),
         "cannot write the video to '/dev/stdout': Bad file descriptor"},
        {"the sound", "show", Span({"--y4m", "v.y4m", "--wav", "-"}),
         "cannot write the sound to standard output: Bad file descriptor"},
        {"the list of moments",
         "show",
         {"--at", "1", "--size", "16x16", "--out", "o"},
         "cannot list the frames on standard output: Bad file descriptor"},
        {"the music",
         "music",
         {"--seconds", "0.1", "--wav", "-"},
         "cannot write standard output: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = Fresh(root);
        const CaptureResult result = RunIn(dir, c.mode, c.arguments, "", ">&-");
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        // Nothing is left behind, including the s.wav named in the /dev/stdout case.
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

}  // namespace
}  // namespace vesk::test

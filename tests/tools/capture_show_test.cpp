// vesk-capture show, run as a program: outputs it did not make survive its failures, a reader
// that leaves early is a failure like any other, a wrong command line changes nothing, the
// frames are the show's own whatever was asked with them, and they do not depend on the
// user's fonts folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/embedded.h"
#include "tests/support/paths.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// A span long enough to fill a pipe many times over, with its sound.
std::vector<std::string> VideoSpan(const std::string& video, const std::string& sound) {
    // --to 3 at --fps 10 asks for 30 frames of 64x48. The sound goes to its own file in the
    // scratch folder, so the tests can check that the capture removes a file it made itself.
    return {"--from", "0",     "--to",  "3",   "--fps", "10",
            "--size", "64x48", "--y4m", video, "--wav", sound};
}

// Reads `bytes` from the pipe, then leaves.
std::thread EarlyReader(const fs::path& pipe, std::size_t bytes) {
    // The thread captures the path and count by value, because the caller's arguments may be gone
    // before the thread runs.
    return std::thread([pipe, bytes] {
        // Opening a FIFO for reading blocks until some writer opens it. The thread therefore waits
        // for the capture, or for ReleaseReader, to open the pipe.
        const int in = open(pipe.c_str(), O_RDONLY);
        // If the open fails, the thread just ends, and the test sees whatever the capture reports.
        if (in < 0)
            return;
        std::vector<char> buffer(bytes);
        std::size_t got = 0;
        // A read may return fewer bytes than asked, so the loop keeps going until `bytes` are in.
        // A return of 0 means every writer has closed, and a negative one is an error; either ends
        // the loop early.
        while (got < bytes) {
            const ssize_t n = read(in, buffer.data() + got, bytes - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // This closes the only read end, so the capture's next write to the pipe fails with EPIPE
        // ("Broken pipe"). That is the reason the FIFO cases expect.
        close(in);
    });
}

// Should the capture never have opened the pipe, this lets the reader see its end.
void ReleaseReader(const fs::path& pipe, std::thread& reader) {
    // A non-blocking open for writing on a FIFO fails when no reader has it open. So if the reader
    // has already left, nothing happens here. If the reader is still blocked in open, this open
    // releases it, and the close at once gives it end of file.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        close(writer);
    // A std::thread that is still joinable when destroyed or reassigned calls std::terminate, so
    // each reader is joined before the next case.
    reader.join();
}

// Each case points the video at something that is not a regular file: a FIFO, a link to it, and a
// link to /dev/full. The sound.wav the capture creates must be gone afterwards, while these
// entries stay as they were.
TEST(CaptureShow, AFailedVideoLeavesPipesDevicesAndLinksAloneAndRemovesItsOwnFiles) {
    const fs::path dir = ScratchDir("capture-show-not-files");
    std::ofstream(dir / "keep.txt") << "the user's";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "to-pipe");
    // Every write to /dev/full fails with ENOSPC, which is where the expected "No space left on
    // device" comes from.
    fs::create_symlink("/dev/full", dir / "to-full");
    const struct {
        const char* video;
        bool read;  // a reader takes a little and leaves
        const char* reason;
    } cases[] = {
        {"pipe", true, "Broken pipe"},
        {"to-pipe", true, "Broken pipe"},
        {"to-full", false, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        const fs::path video = dir / c.video;
        std::thread reader;
        // Only the FIFO cases get a reader; without one, the capture's open for writing would wait
        // forever.
        if (c.read)
            reader = EarlyReader(dir / "pipe", 1000);
        // RunCapture puts its .stderr file beside `dir`, not inside it, so it never shows up in
        // the Listing below.
        const CaptureResult result =
            RunCapture("show", VideoSpan(video.string(), (dir / "sound.wav").string()), dir);
        if (c.read)
            ReleaseReader(dir / "pipe", reader);
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        // The message must name the path as given, so the to-pipe case names the link and not the
        // FIFO it points to.
        EXPECT_NE(
            result.errors.find("cannot write the video to '" + video.string() + "': " + c.reason),
            std::string::npos)
            << result.errors;
        EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
        EXPECT_TRUE(fs::is_symlink(dir / "to-pipe"));
        EXPECT_TRUE(fs::is_symlink(dir / "to-full"));
        // Nothing is added to the folder, neither sound.wav nor any other file the capture might
        // have left.
        EXPECT_EQ(Listing(dir),
                  (std::vector<std::string>{"keep.txt", "pipe", "to-full", "to-pipe"}));
    }
}

TEST(CaptureShow, AReaderLeavingStandardOutputEarlyIsAFailureThatRemovesOnlyItsOwnFiles) {
    const fs::path dir = ScratchDir("capture-show-sigpipe");
    std::ofstream(dir / "keep.txt") << "the user's";
    // The shell leaves SIGPIPE at its default: the capture must not die of it.
    const CaptureResult result = RunCapture("show", VideoSpan("-", (dir / "sound.wav").string()),
                                            dir, "", "| head -c 1000 >/dev/null");
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_NE(result.errors.find("cannot write the video to standard output: Broken pipe"),
              std::string::npos)
        << result.errors;
    // The sound file the capture was writing is removed; keep.txt stays.
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"keep.txt"}));
}

TEST(CaptureShow, AWrongCommandLineIsRefusedBeforeAnythingIsWritten) {
    const fs::path dir = ScratchDir("capture-show-refused");
    const std::string module = (dir / "module.xm").string();
    // The module is copied from the embedded bytes, so the music cases have a real file to name
    // and to protect.
    const auto embedded = data::FindEmbedded("music.xm");
    std::ofstream(module, std::ios::binary)
        .write(reinterpret_cast<const char*>(embedded.data()),
               static_cast<std::streamsize>(embedded.size()));
    const std::string out = (dir / "out").string();
    const std::string video = (dir / "v.y4m").string();
    const std::string sound = (dir / "s.wav").string();
    // Some cases spell one path two ways, as dir/./v.y4m or dir/../<dir name>/module.xm. The
    // capture must therefore judge sameness by the file, not by the text.
    const struct {
        const char* mode;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"show",
         {"--from", "0", "--to", "1", "--fps", "10", "--y4m", video, "--wav", video},
         "name the same file"},
        {"show",
         {"--from", "0", "--to", "1", "--fps", "10", "--y4m", video, "--wav",
          dir.string() + "/./v.y4m"},
         "name the same file"},
        {"show",
         {"--from", "0", "--to", "1", "--fps", "10", "--y4m", "-", "--wav", "-"},
         "both go to standard output"},
        {"music", {"--seconds", "1", "--module", module, "--wav", module}, "names the module"},
        {"music",
         {"--seconds", "1", "--module", module, "--wav", sound, "--positions",
          dir.string() + "/../" + dir.filename().string() + "/module.xm"},
         "names the module"},
        {"music", {"--seconds", "1", "--wav", sound, "--positions", sound}, "name the same file"},
        {"show", {"--at", "1", "--out", out, "--loud"}, "unknown option '--loud'"},
        {"music", {"--seconds", "1", "--wav", sound, "--loud"}, "unknown option '--loud'"},
        {"show",
         {"--at", "30.8001,30.8004", "--out", out},
         "show the same frame, the one drawn at 30.800 s"},
        {"show", {"--at", "2,1,2", "--out", out}, "--at gives 2 twice"},
        {"show",
         {"--from", "0", "--to", "1", "--fps", "10", "--out", out, "--wav",
          out + "/frame_000010.png"},
         "--wav names the same file as the frame"},
        {"show", {"--at", "9999999.5", "--out", out}, "0 to 20000"},
        {"show", {"--from", "0", "--to", "1e6", "--fps", "30", "--y4m", video}, "0 to 20000"},
        {"show", {"--from", "0", "--to", "1", "--fps", "61", "--y4m", video}, "1 to 60"},
        {"show",
         {"--from", "0", "--to", "20000", "--fps", "60", "--size", "8192x8192", "--y4m", video},
         "more than the limit"},
        // Plain decimal numbers only.
        {"show", {"--at", "1", "--size", " 640x480", "--out", out}, "bad size ' 640x480'"},
        {"show", {"--at", "1", "--size", "+640x+480", "--out", out}, "bad size '+640x+480'"},
        {"show", {"--from", "0", "--to", "1", "--fps", "+30", "--y4m", video}, "bad frame rate"},
        {"show", {"--from", "0x10", "--to", "20", "--fps", "1", "--y4m", video}, "bad time '0x10'"},
        {"music", {"--seconds", "1e1", "--wav", sound}, "bad --seconds '1e1'"},
        // A second value would silently win.
        {"show", {"--at", "1", "--out", out, "--out", video}, "--out is given twice"},
        {"music", {"--seconds", "1", "--wav", sound, "--wav", video}, "--wav is given twice"},
        {"textures", {"--out"}, "--out needs a value"},
        {"help", {"extra"}, "'help' takes nothing after it"},
    };
    // Every case must be refused with exit code 2 and a message naming the problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CaptureResult result = RunCapture(c.mode, c.arguments, dir);
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
        // Nothing is created, not even the --out folder or a partial video.
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"module.xm"}));
        // The module's size is unchanged, so a refused --wav or --positions that names it did not
        // truncate it.
        EXPECT_EQ(ReadBytes(module).size(), embedded.size());
    }
}

// Each case only writes text to standard output; with that output on /dev/full, the capture must
// exit 1 and not quietly succeed.
TEST(CaptureShow, AWriteErrorOnStandardOutputIsAFailure) {
    const fs::path dir = ScratchDir("capture-show-stdout-full");
    const struct {
        const char* mode;
        std::vector<std::string> arguments;
    } cases[] = {
        {"help", {}},
        {"--version", {}},
        {"show", {"--help"}},
        {"textures", {"--help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // This suffix replaces the default >/dev/null, sending standard output to /dev/full.
        const CaptureResult result = RunCapture(c.mode, c.arguments, dir, "", ">/dev/full");
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find("cannot write standard output: No space left on device"),
                  std::string::npos)
            << result.errors;
    }
}

TEST(CaptureShow, OpenGLThatCannotBeHadFallsBackToTheSoftwareDeviceAndSaysSoOnce) {
    const fs::path dir = ScratchDir("capture-show-no-gl");
    // EGL finds no driver at all.
    const CaptureResult result = RunCapture(
        "show", {"--at", "1", "--size", "16x16", "--device", "gl", "--out", (dir / "o").string()},
        dir, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent");
    // Asking for --device gl without OpenGL still succeeds, because the capture falls back to
    // drawing in software.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("no OpenGL ("), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("); drawing with the software device\n"), std::string::npos)
        << result.errors;
    // With the find above proving "OpenGL" is present, an equal first and last position means it
    // appears exactly once.
    EXPECT_EQ(result.errors.find("OpenGL"), result.errors.rfind("OpenGL")) << result.errors;
    // The --at 1 moment is saved as at_1.000.png.
    EXPECT_TRUE(fs::exists(dir / "o/at_1.000.png"));
}

// The frames of these arguments, by file name and bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Frames(const fs::path& out) {
    // Listing sorts the names, so two runs give vectors in the same order and can be compared with
    // ==.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> frames;
    for (const auto& name : Listing(out))
        frames.emplace_back(name, ReadBytes(out / name));
    return frames;
}

TEST(CaptureShow, AMomentIsTheFrameTheShowHasOnScreenWhateverElseIsAsked) {
    const fs::path dir = ScratchDir("capture-show-moment");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* file;
    } runs[] = {
        {"a span at 60 frames/s",
         {"--from", "31.5", "--to", "31.5", "--fps", "60"},
         "frame_000000.png"},
        {"31.5 alone", {"--at", "31.5"}, "at_31.500.png"},
        {"31.5 after 30.8", {"--at", "30.8,31.5"}, "at_31.500.png"},
        {"a time just after it", {"--at", "31.51"}, "at_31.500.png"},
        {"a span at 2 frames/s",
         {"--from", "31", "--to", "31.5", "--fps", "2"},
         "frame_000001.png"},
    };
    std::vector<std::uint8_t> expected;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const fs::path out = dir / "out";
        // The out folder is cleared before each run, so a file left by an earlier run cannot be
        // read as this run's.
        fs::remove_all(out);
        std::vector<std::string> arguments = run.arguments;
        arguments.insert(arguments.end(), {"--size", "64x48", "--out", out.string()});
        const CaptureResult result = RunCapture("show", arguments, dir);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const auto frame = ReadBytes(out / run.file);
        // The first run fixes `expected`; this check keeps an empty first frame from becoming the
        // reference, which would skip every later comparison.
        ASSERT_FALSE(frame.empty());
        if (expected.empty())
            expected = frame;
        EXPECT_TRUE(frame == expected);
    }
}

// A home for one run; `make` shapes its fonts folder.
struct Home {
    const char* what;
    std::string dataHome;  // relative to the scratch folder, or absolute
};

TEST(CaptureShow, FramesDoNotDependOnTheFontsFolderAndTheHomeIsNotTouched) {
    const fs::path dir = ScratchDir("capture-show-fonts");
    // A foreign font under the show font's name.
    fs::path foreign;
    // The first .ttf found that is not named AsseenonTV.ttf is copied in below under that name.
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/fonts")) {
        if (entry.path().extension() == ".ttf" && entry.path().filename() != "AsseenonTV.ttf") {
            foreign = entry.path();
            break;
        }
    }
    fs::create_directories(dir / "foreign/data/fonts");
    // If no font is found, the foreign fonts folder stays empty and that case becomes one more
    // empty home; the check at the end allows for this.
    if (!foreign.empty())
        fs::copy_file(foreign, dir / "foreign/data/fonts/AsseenonTV.ttf");
    fs::create_directories(dir / "file/data");
    // A regular file sits where the fonts folder would be, so anything that tries to create or
    // read that folder fails.
    std::ofstream(dir / "file/data/fonts") << "a file where the folder would be";
    fs::create_directories(dir / "clean");

    const struct {
        const char* what;
        std::string home;
        std::string dataHome;
    } homes[] = {
        {"a clean home", (dir / "clean").string(), (dir / "clean/data").string()},
        {"a home that cannot be written", "/dev/null", "/dev/null/data"},
        {"a file as the fonts folder", (dir / "file").string(), (dir / "file/data").string()},
        {"a foreign font under the font's name", (dir / "foreign").string(),
         (dir / "foreign/data").string()},
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> expected;
    for (const auto& home : homes) {
        SCOPED_TRACE(home.what);
        const fs::path out = dir / "out";
        fs::remove_all(out);
        // HOME and both XDG folders are set per run through RunCapture's prefix. With /dev/null as
        // home, any folder under it cannot be created.
        const std::string environment = "HOME=" + Quote(home.home) +
                                        " XDG_DATA_HOME=" + Quote(home.dataHome) +
                                        " XDG_CACHE_HOME=" + Quote(home.home + "/cache");
        const CaptureResult result =
            RunCapture("show", {"--at", "10,29", "--size", "160x120", "--out", out.string()}, dir,
                       environment);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const auto frames = Frames(out);
        // --at 10,29 asks for two moments, so each home must produce exactly two frames.
        ASSERT_EQ(frames.size(), 2u);
        if (expected.empty())
            expected = frames;
        EXPECT_TRUE(frames == expected);
    }
    // Nothing was written into any home.
    EXPECT_TRUE(Listing(dir / "clean").empty());
    // The file home keeps only its data folder, and the file inside is not replaced.
    EXPECT_EQ(Listing(dir / "file"), std::vector<std::string>{"data"});
    // The foreign font is neither replaced nor joined by another file.
    EXPECT_EQ(Listing(dir / "foreign/data/fonts").size(), foreign.empty() ? 0u : 1u);
    // No cache folder is created in the foreign home either.
    EXPECT_FALSE(fs::exists(dir / "foreign/cache"));
}

}  // namespace
}  // namespace vesk::test

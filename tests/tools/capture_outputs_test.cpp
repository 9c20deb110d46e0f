// vesk-capture's outputs, run as a program: a failed or interrupted run leaves every file as it
// was (what existed is untouched, what the run made is gone, folders included), outputs are
// compared by where they land, links to files not made yet are followed, and closed standard
// descriptors take no output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/paths.h"
#include "tests/tools/capture_process.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// A small span with its sound, into `video` and `sound`.
std::vector<std::string> Span(const std::string& video, const std::string& sound) {
    // 0 to 0.3 s at 10 fps, which gives frames 0 to 3, at 16x16, with the video and sound named as
    // given.
    return {"--from", "0",     "--to",  "0.3", "--fps", "10",
            "--size", "16x16", "--y4m", video, "--wav", sound};
}

// Each case prepares the folder and runs a capture made to fail. It then demands exit 1, the
// stated reason, no libpng wording, and a snapshot equal to the one taken before. That means files
// the run would replace are untouched, and anything it made, folders included, is gone.
TEST(CaptureOutputs, AFailedRunLeavesEveryFileAsItWas) {
    const fs::path root = ScratchDir("capture-outputs-failed");
    const struct {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        const char* mode;
        std::vector<std::string> arguments;
        std::string prefix;
        std::string suffix;
        const char* says;
    } cases[] = {
        {"the sound of a video whose reader leaves",
         [](const fs::path& dir) { WriteText(dir / "s.wav", "precious"); },
         "show",
         {"--from", "0", "--to", "5", "--fps", "30", "--size", "64x64", "--y4m", "-", "--wav",
          "s.wav"},
         "",
         "| head -c 100 >/dev/null",
         "cannot write the video to standard output: Broken pipe"},
        {"the music's WAV when its positions cannot be written",
         [](const fs::path& dir) { WriteText(dir / "m.wav", "precious"); },
         "music",
         {"--seconds", "1", "--wav", "m.wav", "--positions", "/dev/full"},
         "",
         ">/dev/null",
         "cannot write '/dev/full': No space left on device"},
        {"frames with a folder in the way of the second",
         [](const fs::path& dir) {
             // A folder where frame 1 would go makes the second frame fail after frame 0 has been
             // rendered; the older frame 0 must still hold its own text afterwards.
             fs::create_directories(dir / "o/frame_000001.png");
             WriteText(dir / "o/frame_000000.png", "an older frame");
         },
         "show",
         {"--from", "0", "--to", "0.2", "--fps", "10", "--size", "16x16", "--out", "o"},
         "",
         ">/dev/null",
         "cannot replace 'o/frame_000001.png': Is a directory"},
        {"frames in folders the run made, when the sound fails",
         [](const fs::path&) {},
         "show",
         {"--from", "0", "--to", "0.2", "--fps", "10", "--size", "16x16", "--out", "a/b/c", "--wav",
          "/dev/full"},
         "",
         ">/dev/null",
         "cannot write the sound to '/dev/full': No space left on device"},
        // A file size limit stands in for a full disk.
        {"textures on a full disk",
         [](const fs::path& dir) {
             // t/RING.png is an output the run would replace, and notes.txt is not an output at
             // all; neither may change.
             fs::create_directories(dir / "t");
             WriteText(dir / "t/RING.png", "an older texture");
             WriteText(dir / "t/notes.txt", "the user's");
         },
         "textures",
         {"--out", "t", "--mips"},
         "trap '' XFSZ; ulimit -f 8;",
         ">/dev/null",
         "File too large"},
        {"textures in folders the run made, on a full disk",
         [](const fs::path&) {},
         "textures",
         {"--out", "new/t"},
         "trap '' XFSZ; ulimit -f 8;",
         ">/dev/null",
         "File too large"},
        {"a list of moments that cannot be written",
         [](const fs::path&) {},
         "show",
         {"--at", "1", "--size", "16x16", "--out", "new/o"},
         "",
         ">/dev/full",
         "cannot write standard output: No space left on device"},
    };
    // In the first case head -c 100 closes the pipe after 100 bytes of a 5-second 64x64 video, so
    // the video's writes fail and s.wav must keep 'precious'. In the second case /dev/full refuses
    // the positions, so m.wav is not replaced either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / "run";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // In the texture cases the prefix limits file size with ulimit -f and ignores SIGXFSZ. An
        // oversized write then fails with EFBIG ('File too large') instead of killing the process.
        c.prepare(dir);
        // The snapshot is taken after preparing, so the prepared files are part of what must
        // survive.
        const auto before = Snapshot(dir);
        const CaptureResult result = RunIn(dir, c.mode, c.arguments, c.prefix, c.suffix);
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
        // libpng's own words are not shown: the message says why.
        EXPECT_EQ(result.errors.find("libpng"), std::string::npos) << result.errors;
        EXPECT_EQ(Snapshot(dir), before);
    }
}

// Pairs of output names that lead to one file must be refused with exit 2, and a device named
// twice is accepted. Either way the folder must end as it began.
TEST(CaptureOutputs, OutputsAreComparedByWhereTheyLand) {
    const fs::path dir = ScratchDir("capture-outputs-same");
    // The canonical path gives an absolute spelling of the folder for the full-name case.
    const fs::path here = fs::canonical(dir);
    fs::create_directories(dir / "sub");
    WriteText(dir / "old.wav", "precious");
    fs::create_symlink("old.wav", dir / "to-old.wav");
    fs::create_symlink("later.y4m", dir / "to-later.y4m");
    fs::create_directories(dir / "frames");
    fs::create_symlink("frames", dir / "to-frames");
    // frames/frame_000001.png leads to old.wav, and frame_000002.png is a second hard link to it,
    // so a frame and a sound named through either meet at the same file.
    fs::create_symlink("../old.wav", dir / "frames/frame_000001.png");
    fs::create_hard_link(dir / "old.wav", dir / "frames/frame_000002.png");
    auto frames = [](const std::string& sound) {
        return std::vector<std::string>{"--from", "0",     "--to",  "0.3",    "--fps", "10",
                                        "--size", "16x16", "--out", "frames", "--wav", sound};
    };
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* suffix;
        const char* says;  // null: accepted
    } cases[] = {
        {"a new file by two names", Span("x", "./x"), ">/dev/null", "name the same file"},
        {"a new file by its full name and its own", Span((here / "z").string(), "z"), ">/dev/null",
         "name the same file"},
        {"a new file through a folder and back", Span("sub/../y", "y"), ">/dev/null",
         "name the same file"},
        {"a link and the file it leads to", Span("to-old.wav", "old.wav"), ">/dev/null",
         "name the same file"},
        {"a link to a file not made yet and that file", Span("to-later.y4m", "later.y4m"),
         ">/dev/null", "name the same file"},
        {"standard output by two names", Span("-", "/dev/stdout"), "> out", "standard output"},
        {"standard output and the file it writes", Span("out", "-"), "> out", "standard output"},
        {"standard output and a pipe it writes", Span("/dev/stdout", "-"), "| cat >/dev/null",
         "name the same file"},
        {"a device twice", Span("/dev/null", "/dev/null"), ">/dev/null", nullptr},
        {"the sound by a frame's name", frames("frames/frame_000003.png"), ">/dev/null",
         "the same file as the frame"},
        {"the sound by a frame's name through a link to the folder",
         frames("to-frames/frame_000000.png"), ">/dev/null", "the same file as the frame"},
        {"the sound and a frame's name that is a link to it", frames("old.wav"), ">/dev/null",
         "the same file as the frame"},
        {"the sound and a frame's name that is another name of its file",
         frames("frames/../to-frames/frame_000002.png"), ">/dev/null",
         "the same file as the frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The '> out' redirect creates out in the folder. Removing it before the snapshot and
        // again after the run keeps the shell's file out of the comparison.
        fs::remove(dir / "out");
        const auto before = Snapshot(dir);
        const CaptureResult result = RunIn(dir, "show", c.arguments, "", c.suffix);
        fs::remove(dir / "out");
        // A null `says` marks the one accepted case: /dev/null named twice.
        if (c.says == nullptr) {
            EXPECT_EQ(result.exitCode, 0) << result.errors;
        } else {
            EXPECT_EQ(result.exitCode, 2) << result.errors;
            EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
        }
        EXPECT_EQ(Snapshot(dir), before);
    }
}

TEST(CaptureOutputs, ALinkToAFileNotMadeYetIsFollowedAndStays) {
    const fs::path dir = ScratchDir("capture-outputs-link");
    fs::create_directories(dir / "takes");
    fs::create_symlink("takes/new.y4m", dir / "video.y4m");
    fs::create_symlink("takes/new.wav", dir / "sound.wav");
    const CaptureResult result = RunIn(dir, "show", Span("video.y4m", "sound.wav"));
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::is_symlink(dir / "video.y4m"));
    EXPECT_TRUE(fs::is_symlink(dir / "sound.wav"));
    EXPECT_EQ(Listing(dir / "takes"), (std::vector<std::string>{"new.wav", "new.y4m"}));
    EXPECT_EQ(ReadText(dir / "takes/new.y4m").substr(0, 9), "YUV4MPEG2");
    EXPECT_EQ(ReadText(dir / "takes/new.wav").substr(0, 4), "RIFF");
}

// With a standard descriptor closed, the next file opened gets the lowest free number, which is
// that descriptor. Output meant for that descriptor would then land in the wrong file. Each case
// checks its file holds no program message and no WAV header.
TEST(CaptureOutputs, ClosedStandardDescriptorsTakeNoOutput) {
    const fs::path dir = ScratchDir("capture-outputs-closed");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* suffix;
        int exitCode;
        const char* file;    // what must hold only its own bytes
        const char* starts;  // how it starts; empty: it stays empty
    } cases[] = {
        // The video's temporary file would take descriptor 1, and the list of files or the
        // help go into it.
        {"standard output closed", Span("v.y4m", "s.wav"), ">&-", 0, "v.y4m", "YUV4MPEG2"},
        // The video (a pipe reopened) would take descriptor 2, and the failure go into it.
        {"standard error closed", Span("/dev/stdout", "/dev/full"), "2>&- | cat > got", 1, "got",
         ""},
        {"standard input closed", Span("v.y4m", "s.wav"), "<&- >/dev/null", 0, "v.y4m",
         "YUV4MPEG2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CaptureResult result = RunIn(dir, "show", c.arguments, "", c.suffix);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        const std::string held = ReadText(dir / c.file);
        // An empty `starts` makes this check pass trivially; the two finds below still apply.
        EXPECT_EQ(held.substr(0, std::string(c.starts).size()), c.starts);
        EXPECT_EQ(held.find("vesk-capture"), std::string::npos);
        EXPECT_EQ(held.find("RIFF"), std::string::npos);
        // The same folder serves every case, so it is emptied after each one.
        for (const auto& name : Listing(dir))
            fs::remove(dir / name);
    }
}

// vesk-capture started by the test itself, with the signals at their defaults (a shell would
// have its background jobs ignore SIGINT).
pid_t StartCapture(const fs::path& dir, const std::vector<std::string>& arguments) {
    // The path is absolute because the child changes into `dir` before execv.
    std::vector<std::string> words = {
        fs::absolute(BuildDir() / "tools/capture/vesk-capture").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Standard error goes to root/run.stderr, outside `dir`, so it never enters the folder's
    // snapshot.
    const std::string errors = (dir.parent_path() / (dir.filename().string() + ".stderr")).string();
    // argv points into the strings of `words`, which stay in place up to execv, and it ends with
    // the null that execv needs.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The parent gets the child's pid, or -1 if fork failed, which ASSERT_GT(pid, 0) catches. The
    // child carries on below.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // An empty mask unblocks every signal, and SIG_DFL restores each handler. Both the blocked
    // mask and ignored signals carry over through fork and exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    // If /dev/null, the errors file or the chdir fails, or execv returns, the child exits 127 at
    // once through _exit.
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || out < 0 || err < 0)
        _exit(127);
    // Standard output is discarded and standard error goes to the errors file before the program
    // starts.
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
}

// True once the run has written bytes into a file whose name (under `dir`) starts with `name`.
bool Writing(const fs::path& dir, const std::string& name) {
    // The error_code overloads keep the walk from throwing when the run removes a file during it.
    // On an error the walk simply ends, and the answer is false.
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(dir, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const std::string path = it->path().lexically_relative(dir).string();
        // rfind(name, 0) == 0 is a prefix test: 'new/frames/.vesk-capture-' matches any file under
        // new/frames whose name starts that way.
        if (path.rfind(name, 0) == 0 && it->is_regular_file(code) && it->file_size(code) > 0)
            return true;
    }
    return false;
}

// Each case starts a run far too long to finish and waits up to 30 s for its output to hold bytes.
// It then sends one signal and allows 10 s to stop before SIGKILL. The run must end within 2 s
// with exit 1, name the signal, and leave the folder as it found it.
TEST(CaptureOutputs, AStopSignalEndsTheRunWithOneAndRemovesWhatItMade) {
    const fs::path root = ScratchDir("capture-outputs-signals");
    // Runs far longer than the test waits; only the signal ends them.
    const std::vector<std::string> longSpan = {"--from", "0",  "--to",   "600",
                                               "--fps",  "30", "--size", "64x64"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = longSpan;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const struct {
        int signal;
        const char* name;
        const char* what;
        std::vector<std::string> arguments;
        const char* writing;  // the signal comes once this is being written
    } cases[] = {
        {SIGTERM, "SIGTERM", "a video replacing a WAV",
         with({"--y4m", "v.y4m", "--wav", "old.wav"}), "v.y4m"},
        {SIGINT, "SIGINT", "frames into new folders", with({"--out", "new/frames"}),
         "new/frames/.vesk-capture-"},
        {SIGHUP, "SIGHUP", "frames replacing one", with({"--out", "old"}), "old/.vesk-capture-"},
        {SIGTERM,
         "SIGTERM",
         "the music",
         {"music", "--seconds", "2000", "--wav", "old.wav", "--positions", "p.txt"},
         "p.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " during " + c.what);
        const fs::path dir = root / "run";
        fs::remove_all(dir);
        fs::create_directories(dir / "old");
        WriteText(dir / "old.wav", "precious");
        WriteText(dir / "old/frame_000000.png", "an older frame");
        const auto before = Snapshot(dir);
        std::vector<std::string> arguments = c.arguments;
        // Show runs get their mode put in front; the music case already starts with its mode.
        if (arguments.front() != "music")
            arguments.insert(arguments.begin(), "show");
        const pid_t pid = StartCapture(dir, arguments);
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        while (!Writing(dir, c.writing) && seconds() < 30)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(Writing(dir, c.writing));
        kill(pid, c.signal);
        const double signalled = seconds();
        int status = 0;
        // WNOHANG polls every 10 ms, so a run that ignores the signal can be timed out.
        while (waitpid(pid, &status, WNOHANG) == 0 && seconds() < signalled + 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still running after 10 s: the run is killed and reaped, so no child outlives the test.
        if (seconds() >= signalled + 10) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the run did not stop";
        }
        EXPECT_LT(seconds() - signalled, 2.0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "exit code " + std::to_string(WEXITSTATUS(status)));
        const fs::path errors = root / "run.stderr";
        EXPECT_NE(ReadText(errors).find(std::string("interrupted by ") + c.name), std::string::npos)
            << ReadText(errors);
        // old.wav and the old frame still hold their text, and anything the run made is gone,
        // whether new/frames, p.txt or a file it was writing.
        EXPECT_EQ(Snapshot(dir), before);
    }
}

}  // namespace
}  // namespace vesk::test

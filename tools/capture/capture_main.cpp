// vesk-capture: renders the show offline and deterministically. The first argument names the
// mode; each mode documents its own options under `vesk-capture MODE --help`.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/desktop/stop_requests.h"
#include "tools/capture/capture_modes.h"
#include "tools/capture/mode_options.h"
#include "tools/capture/output_target.h"

namespace vesk::capture {

int RunShowMode(int argc, char** argv);
int RunTexturesMode(int argc, char** argv);
int RunMusicMode(int argc, char** argv);

// Modes, one line each (defined in their own files).
const Mode Modes[] = {
    {"show", "the show at chosen times or over a span, as PNG frames or video", RunShowMode},
    {"textures", "every recipe texture (and its mip levels) as PNG", RunTexturesMode},
    {"music", "the music alone, as WAV (and the heard order and row per block)", RunMusicMode},
    {"help", "this overview", nullptr},
};

}  // namespace vesk::capture

namespace {

void PrintOverview(std::FILE* out) {
    std::fprintf(out,
                 "usage: vesk-capture MODE [options]   (vesk-capture MODE --help for its "
                 "options)\n\nmodes:\n");
    for (const auto& mode : vesk::capture::Modes) {
        std::fprintf(out, "  %-10s %s\n", mode.name, mode.summary);
    }
}

// A descriptor 0, 1 or 2 that the caller closed would be taken by the first file opened, and
// what goes to standard output or error would land in it: something else holds their place.
void HoldStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (descriptor == 1)
            vesk::capture::HoldClosedStandardOutput();
        else
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    }
}

int Run(int argc, char** argv) {
    const bool help =
        argc >= 2 && (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
                      std::strcmp(argv[1], "-h") == 0);
    const bool version = argc >= 2 && std::strcmp(argv[1], "--version") == 0;
    if (argc < 2 || ((help || version) && argc > 2)) {
        if (argc > 2)
            std::fprintf(stderr, "vesk-capture: '%s' takes nothing after it\n\n", argv[1]);
        PrintOverview(stderr);
        return vesk::capture::UsageExitCode;
    }
    if (help) {
        PrintOverview(stdout);
        return 0;
    }
    if (version) {
        std::printf("vesk-capture %s\n", VESK_VERSION);
        return 0;
    }
    for (const auto& mode : vesk::capture::Modes) {
        if (mode.run && std::strcmp(argv[1], mode.name) == 0) {
            return mode.run(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "vesk-capture: unknown mode '%s'\n\n", argv[1]);
    PrintOverview(stderr);
    return vesk::capture::UsageExitCode;
}

}  // namespace

int main(int argc, char** argv) {
    HoldStandardDescriptors();
    // A stop signal ends the run at its next step, which removes what it made, as any failure
    // does. A signal ignored at the start stays ignored (nohup, a background job), and a write
    // blocked on a pipe returns at the signal. A reader that leaves early (an encoder on a pipe)
    // is a write error like any other: the mode says so, removes what it made and exits with 1.
    vesk::platform::CatchStopSignals({.keepIgnored = true, .interruptBlockedCalls = true});
    const int code = Run(argc, argv);
    // What went to standard output (help, a list of files) must have arrived.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        if (code == 0) {
            std::fprintf(stderr, "vesk-capture: cannot write standard output: %s\n",
                         std::strerror(errno));
            return vesk::capture::FailureExitCode;
        }
    }
    return code;
}

// vesk-capture: renders the show offline and deterministically. The first argument names the
// mode; each mode documents its own options under `vesk-capture MODE --help`.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "tools/capture/capture_modes.h"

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

}  // namespace

int main(int argc, char** argv) {
    // A reader that leaves early (an encoder on a pipe) is a write error like any other: the
    // mode says so, removes what it made and exits with 1, rather than dying silently.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        PrintOverview(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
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
    return 2;
}

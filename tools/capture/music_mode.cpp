// vesk-capture music: the module alone, rendered through the real music player on a virtual
// wave output, written as the WAV a listener would hear from the moment the music starts.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "music/heard_music.h"
#include "music/music_player.h"
#include "music/replay_state.h"
#include "platform/desktop/stop_requests.h"
#include "tools/capture/mode_options.h"
#include "tools/capture/output_set.h"
#include "tools/capture/wav_header.h"

namespace vesk::capture {

namespace {

// Printed by ExitBeforeRun for --help. Its range for --seconds repeats the check in ParseSeconds
// and its message.
const char* const MusicHelp =
    "usage: vesk-capture music --seconds S --wav FILE [--positions FILE] [--module FILE.xm]\n"
    "\n"
    "Renders the music through the show's own player on a virtual sound card, so every run\n"
    "gives the same bytes, and writes what a listener hears from the moment it starts.\n"
    "\n"
    "  --seconds S       length to render, in seconds (more than 0, at most 20000)\n"
    "  --wav FILE        the sound: WAV, 16-bit signed stereo PCM at 44100 Hz\n"
    "  --positions FILE  one line per 20 ms block (884 frames) as it is heard:\n"
    "                    block index, order index, row (what the show reads at that moment)\n"
    "  --module FILE.xm  play this XM module instead of the embedded one; it plays its whole\n"
    "                    order table and then continues at its own restart position; one\n"
    "                    cut short before its sample data is refused, one cut anywhere\n"
    "                    after its sample data began plays what is there and says so\n"
    "\n"
    "The embedded module loops as the show plays it: orders 0 to 14, the first row of order\n"
    "15, then on from order 2. The files are put in place together when both are complete (a\n"
    "pipe or a device is written as it goes). A failed or interrupted run (Ctrl-C, SIGTERM,\n"
    "SIGHUP) exits with 1 and leaves every file as it was; a wrong command line exits with 2.\n";

// 64 << 20 is 64 MiB, 67108864 bytes; ReadModule refuses anything larger before it allocates.
constexpr std::uintmax_t MaxModuleBytes = 64u << 20;  // far above any real XM module

// An empty string means the option was not given; `seconds` counts only once ParseSeconds accepted
// it.
struct MusicOptions {
    double seconds = 0.0;
    std::string wav;
    std::string positions;
    std::string module;
};

// The accepted range is above 0 and at most MaxHeardSeconds: "0" and "20000.5" are refused,
// "20000" is taken. On refusal `seconds` is left unchanged.
bool ParseSeconds(const char* text, double& seconds) {
    double value = 0.0;
    if (!ParseDecimal(text, value) || value <= 0.0 || value > MaxHeardSeconds)
        return false;
    seconds = value;
    return true;
}

// What a module path names when it is not a file to read.
std::string NotAModuleFile(const std::string& path) {
    // stat follows symbolic links, so a link to a folder is reported as a folder. A regular file,
    // or any kind not listed, gives an empty string. A failing stat gives "no module file 'path'"
    // with the system's reason.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return CannotMessage("no module file", path, errno);
    const char* what = S_ISDIR(status.st_mode)                              ? "a folder"
                       : S_ISFIFO(status.st_mode)                           ? "a pipe"
                       : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                       : S_ISSOCK(status.st_mode)                           ? "a socket"
                                                                            : nullptr;
    return what == nullptr ? std::string() : "'" + path + "' is " + what + ", not a module file";
}

// The kind is checked first, so a folder, pipe or device is refused by name before file_size is
// asked about it. On success `error` is left empty.
std::optional<std::vector<std::uint8_t>> ReadModule(const std::string& path, std::string& error) {
    error = NotAModuleFile(path);
    if (!error.empty())
        return std::nullopt;
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    // The size limit is checked before the vector is allocated.
    if (code || size > MaxModuleBytes) {
        error = "module '" + path + "' is unreadable or too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that reads short of the size found above fails here.
    if (!in ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = CannotMessage("cannot read module", path, errno);
        return std::nullopt;
    }
    return bytes;
}

// The module's own restart position (header offset 66), which the loader does not keep; one at
// or beyond the song length restarts at the first order, as trackers do.
int ModuleRestartOrder(const std::vector<std::uint8_t>& module) {
    // The song length is read from bytes 64-65 and the restart position from bytes 66-67, both
    // little-endian. With a song length of 20, a restart of 3 gives 3 and a restart of 25 gives 0.
    // A module under 68 bytes gives 0.
    if (module.size() < 68) {
        return 0;
    }
    const int songLength = module[64] | (module[65] << 8);
    const int restart = module[66] | (module[67] << 8);
    return restart < songLength ? restart : 0;
}

// Reads and checks the command line; usage errors are reported on standard error.
ParseOutcome ParseMusicOptions(int argc, char** argv, MusicOptions& options) {
    // Captured by reference, so the check after ParseOptions sees whether --seconds was accepted.
    bool haveSeconds = false;
    const OptionSpec specs[] = {
        {"--seconds",
         [&](const char* value) -> std::string {
             haveSeconds = ParseSeconds(value, options.seconds);
             if (haveSeconds)
                 return {};
             return std::string("bad --seconds '") + value + "' (a number above 0, at most 20000)";
         }},
        {"--wav", [&](const char* value) { return (options.wav = value, std::string()); }},
        {"--positions",
         [&](const char* value) { return (options.positions = value, std::string()); }},
        {"--module", [&](const char* value) { return (options.module = value, std::string()); }},
    };
    const ParseOutcome outcome = ParseOptions("music", argc, argv, specs);
    if (outcome != ParseOutcome::Run)
        return outcome;
    // The required options and the clashes are checked after the walk, because options may come in
    // any order.
    std::string refused;
    if (!haveSeconds) {
        refused = "--seconds is required";
    } else if (options.wav.empty()) {
        refused = "--wav is required";
    } else {
        // The paths are compared as ResolveOutput resolves them, not as they were typed.
        const OutputTarget wav = ResolveOutput(options.wav);
        const std::optional<OutputTarget> positions =
            options.positions.empty() ? std::nullopt
                                      : std::optional(ResolveOutput(options.positions));
        const std::optional<OutputTarget> module =
            options.module.empty() ? std::nullopt : std::optional(ResolveOutput(options.module));
        if (positions && SameOutput(wav, *positions)) {
            refused = "--wav and --positions name the same file";
        } else if (module &&
                   (SameOutput(*module, wav) || (positions && SameOutput(*module, *positions)))) {
            // No output may be put in place over the module being played.
            refused = "an output names the module itself";
        }
    }
    if (refused.empty())
        return ParseOutcome::Run;
    UsageError("music", refused);
    return ParseOutcome::Usage;
}

}  // namespace

int RunMusicMode(int argc, char** argv) {
    MusicOptions options;
    // Help gives 0 and a usage error gives 2; only Run goes on.
    if (const auto code = ExitBeforeRun(ParseMusicOptions(argc, argv, options), MusicHelp))
        return *code;

    std::vector<std::uint8_t> module;
    if (options.module.empty()) {
        // An empty span means the build carries no module. It is copied because PlayHeardMusic
        // takes a vector.
        auto embedded = data::FindEmbedded("music.xm");
        if (embedded.empty()) {
            return RunFailure("music",
                              "this build carries no embedded module; give one with --module");
        }
        module.assign(embedded.begin(), embedded.end());
    } else {
        std::string error;
        auto bytes = ReadModule(options.module, error);
        if (!bytes) {
            return RunFailure("music", error);
        }
        module = std::move(*bytes);
    }

    // A module given by the user plays as its author made it; the show's loop is for its own.
    music::ShowReplay.settings = music::ReplaySettings{};
    if (!options.module.empty()) {
        music::ShowReplay.settings.restartOrder = ModuleRestartOrder(module);
        music::ShowReplay.settings.loopEndOrder = music::NoLoopEndOrder;
    }

    // The WAV and the positions: both put in place at the end, or neither.
    OutputSet outputs;
    // The returns below happen before Commit, so nothing is put in place. Commit is reached only
    // after PlayHeardMusic returns Played.
    OutputFile& wav = outputs.AddFile(ResolveOutput(options.wav));
    OutputFile* positions =
        options.positions.empty() ? nullptr : &outputs.AddFile(ResolveOutput(options.positions));
    auto cannotWrite = [&](const OutputFile& file) {
        return RunFailure("music", CannotMessage("cannot write", file.Path(), file.Error()));
    };
    if (!wav.Open())
        return cannotWrite(wav);
    if (positions && !positions->Open())
        return cannotWrite(*positions);

    // Rounded to whole frames: 2.5 s gives 110250 frames, 441000 bytes. The limit of 20000 s gives
    // 882000000 frames, 3528000000 bytes, below 4294967296. The header states the planned size,
    // which is right only because nothing is committed unless every frame was played.
    const auto totalFrames =
        static_cast<std::uint64_t>(std::llround(options.seconds * music::OutputRate));
    // The limit on --seconds keeps this within the header's 32-bit size fields.
    if (!wav.Write(
            WavHeader(static_cast<std::uint32_t>(totalFrames * music::HeardBytesPerFrame)).data(),
            WavHeaderBytes)) {
        return cannotWrite(wav);
    }

    // Counts sink calls for the first column of the positions file; it advances only when that
    // file is written.
    std::uint64_t block = 0;
    OutputFile* failed = nullptr;
    // Each block writes its positions line before its sound, for example "0 0 0" for the first.
    // `failed` records which file broke, so the message names it.
    auto sink = [&](const std::vector<std::uint8_t>& heard, music::MusicPosition position) {
        if (positions && std::fprintf(positions->Stream(), "%llu %d %d\n",
                                      static_cast<unsigned long long>(block++), position.orderIndex,
                                      position.row) < 0) {
            positions->NoteWriteError();
            failed = positions;
            return false;
        }
        if (!wav.Write(heard.data(), heard.size())) {
            failed = &wav;
            return false;
        }
        return true;
    };
    music::LoadReport load;
    // The span starts at frame 0, so nothing is played unheard first.
    switch (music::PlayHeardMusic(module, 0, totalFrames, sink, platform::StopRequested, &load)) {
        case music::HeardResult::Played:
            break;
        case music::HeardResult::NotAModule:
            return RunFailure("music",
                              (options.module.empty()
                                   ? std::string("the embedded module does not load")
                                   : "'" + options.module + "' is not a module this player loads") +
                                  ": " + music::DescribeLoad(load));
        case music::HeardResult::NoOutput:
            return RunFailure("music", "the virtual sound card did not open");
        case music::HeardResult::SinkFailed:
            // The sink sets `failed` before each false it returns.
            return cannotWrite(*failed);
        case music::HeardResult::Stopped:
            return RunFailure("music", "interrupted");
    }
    // Both files are put in place together here, after the whole sound was written.
    if (!outputs.Commit())
        return RunFailure("music", outputs.Failure());
    // A module with cut samples still succeeds with exit 0; the note comes after the files are in
    // place.
    if (load.samplesCut) {
        std::fprintf(stderr, "vesk-capture music: '%s': %s\n",
                     options.module.empty() ? "embedded" : options.module.c_str(),
                     music::DescribeLoad(load).c_str());
    }
    return 0;
}

}  // namespace vesk::capture

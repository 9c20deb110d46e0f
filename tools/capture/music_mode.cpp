// vesk-capture music: the module alone, rendered through the real music player on a virtual
// wave output, written as the WAV a listener would hear from the moment the music starts.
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
#include "music/music_player.h"
#include "music/replay_state.h"
#include "tools/capture/heard_music.h"
#include "tools/capture/output_file.h"

namespace vesk::capture {

namespace {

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
    "                    order table and then continues at its own restart position\n"
    "\n"
    "The embedded module loops as the show plays it: orders 0 to 14, the first row of order\n"
    "15, then on from order 2. Nothing is left behind when a run fails.\n";

constexpr double MaxSeconds = 20000.0;         // keeps the WAV below its 4 GiB size field
constexpr std::uintmax_t MaxModuleBytes = 64u << 20;  // far above any real XM module

struct MusicOptions {
    double seconds = 0.0;
    std::string wav;
    std::string positions;
    std::string module;
};

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "vesk-capture music: %s\n", message.c_str());
    return code;
}

int BadArguments(const std::string& message) { return Fail(message + " (see --help)", 2); }

bool ParseSeconds(const char* text, double& seconds) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0.0 ||
        value > MaxSeconds) {
        return false;
    }
    seconds = value;
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadModule(const std::string& path, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "no module file '" + path + "'";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > MaxModuleBytes) {
        error = "module '" + path + "' is unreadable or too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read module '" + path + "'";
        return std::nullopt;
    }
    return bytes;
}

// The module's own restart position (header offset 66), which the loader does not keep; one at
// or beyond the song length restarts at the first order, as trackers do.
int ModuleRestartOrder(const std::vector<std::uint8_t>& module) {
    if (module.size() < 68) {
        return 0;
    }
    const int songLength = module[64] | (module[65] << 8);
    const int restart = module[66] | (module[67] << 8);
    return restart < songLength ? restart : 0;
}

}  // namespace

int RunMusicMode(int argc, char** argv) {
    MusicOptions options;
    bool haveSeconds = false;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(MusicHelp, stdout);
            return 0;
        }
        if (option != "--seconds" && option != "--wav" && option != "--positions" &&
            option != "--module") {
            return BadArguments("unknown option '" + option + "'");
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            return BadArguments(option + " needs a value");
        }
        const char* value = argv[++i];
        if (option == "--seconds") {
            if (!ParseSeconds(value, options.seconds)) {
                return BadArguments(std::string("bad --seconds '") + value +
                                    "' (a number above 0, at most 20000)");
            }
            haveSeconds = true;
        } else if (option == "--wav") {
            options.wav = value;
        } else if (option == "--positions") {
            options.positions = value;
        } else {
            options.module = value;
        }
    }
    if (!haveSeconds) {
        return BadArguments("--seconds is required");
    }
    if (options.wav.empty()) {
        return BadArguments("--wav is required");
    }
    if (options.wav == options.positions) {
        return BadArguments("--wav and --positions name the same file");
    }

    std::vector<std::uint8_t> module;
    if (options.module.empty()) {
        auto embedded = data::FindEmbedded("music.xm");
        if (embedded.empty()) {
            return Fail("this build carries no embedded module; give one with --module");
        }
        module.assign(embedded.begin(), embedded.end());
    } else {
        std::string error;
        auto bytes = ReadModule(options.module, error);
        if (!bytes) {
            return Fail(error);
        }
        module = std::move(*bytes);
    }

    // A module given by the user plays as its author made it; the show's loop is for its own.
    music::ShowReplay.settings = music::ReplaySettings{};
    if (!options.module.empty()) {
        music::ShowReplay.settings.restartOrder = ModuleRestartOrder(module);
        music::ShowReplay.settings.loopEndOrder = music::NoLoopEndOrder;
    }

    OutputFile wav(options.wav);
    if (!wav.Open()) {
        return Fail("cannot write '" + options.wav + "'");
    }
    std::optional<OutputFile> positions;
    if (!options.positions.empty()) {
        positions.emplace(options.positions);
        if (!positions->Open()) {
            return Fail("cannot write '" + options.positions + "'");
        }
    }

    const auto totalFrames = static_cast<std::uint64_t>(std::llround(options.seconds * music::OutputRate));
    if (!wav.Write(WavHeader(static_cast<std::uint32_t>(totalFrames * HeardBytesPerFrame)).data(), 44)) {
        return Fail("cannot write '" + options.wav + "'");
    }

    std::uint64_t block = 0;
    std::string writeError;
    auto sink = [&](const std::vector<std::uint8_t>& heard, music::MusicPosition position) {
        if (positions && std::fprintf(positions->Stream(), "%llu %d %d\n",
                                      static_cast<unsigned long long>(block++),
                                      position.orderIndex, position.row) < 0) {
            writeError = options.positions;
            return false;
        }
        if (!wav.Write(heard.data(), heard.size())) {
            writeError = options.wav;
            return false;
        }
        return true;
    };
    switch (PlayHeardMusic(module, 0, totalFrames, sink)) {
    case HeardResult::Played:
        break;
    case HeardResult::NotAModule:
        return Fail(options.module.empty() ? std::string("the embedded module does not load")
                                           : "'" + options.module + "' is not a module this player loads");
    case HeardResult::NoOutput:
        return Fail("the virtual sound card did not open");
    case HeardResult::SinkFailed:
        return Fail("cannot write '" + writeError + "'");
    }

    if (!wav.Commit()) {
        return Fail("cannot write '" + options.wav + "'");
    }
    if (positions && !positions->Commit()) {
        if (wav.Replaced()) {
            std::error_code ignored;
            std::filesystem::remove(options.wav, ignored);
        }
        return Fail("cannot write '" + options.positions + "'");
    }
    return 0;
}

}  // namespace vesk::capture

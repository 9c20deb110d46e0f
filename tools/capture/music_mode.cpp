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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "data/embedded.h"
#include "music/audio_output.h"
#include "music/music_player.h"
#include "music/replay_state.h"
#include "platform/clock.h"
#include "platform/virtual_wave_output.h"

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
constexpr int BytesPerFrame = 4;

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

// An output file. A regular file (or a new one) is written next to its final name and renamed
// into place only when complete, so a failed run leaves nothing behind; "-" is standard output,
// and anything else that exists but is not a regular file (a pipe, a terminal, /dev/null) is
// written in place, never replaced.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    bool Open() {
        if (path_ == "-") {
            file_ = stdout;
            return true;
        }
        std::error_code code;
        const auto status = std::filesystem::status(path_, code);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            if (std::filesystem::is_directory(status)) {
                return false;
            }
            file_ = std::fopen(path_.c_str(), "wb");
            return file_ != nullptr;
        }
        std::string pattern = path_ + ".partial-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0) {
            return false;
        }
        temporary_ = name.data();
        // mkstemp creates the file private; give it the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
        file_ = fdopen(descriptor, "wb");
        if (file_ == nullptr) {
            close(descriptor);
            return false;
        }
        return true;
    }
    bool Write(const void* data, std::size_t bytes) {
        return bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes;
    }
    std::FILE* Stream() { return file_; }
    bool Commit() {
        const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
        const bool closed = file_ == stdout || std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed || !closed) {
            return false;
        }
        if (!temporary_.empty()) {
            std::error_code code;
            std::filesystem::rename(temporary_, path_, code);
            if (code) {
                return false;
            }
            temporary_.clear();
            replaced_ = true;
        }
        return true;
    }
    void Discard() {
        if (file_ != nullptr && file_ != stdout) {
            std::fclose(file_);
        }
        file_ = nullptr;
        if (!temporary_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary_, ignored);
            temporary_.clear();
        }
    }
    // True when Commit put a new file in place (one that a later failure should take back).
    bool Replaced() const { return replaced_; }

private:
    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool replaced_ = false;
};

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes) {
    std::vector<std::uint8_t> header;
    auto text = [&](const char* chars) {
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(chars[i]));
    };
    text("RIFF");
    PutLittleEndian(header, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);  // PCM
    PutLittleEndian(header, 2, 2);  // channels
    PutLittleEndian(header, music::OutputRate, 4);
    PutLittleEndian(header, music::OutputRate * BytesPerFrame, 4);
    PutLittleEndian(header, BytesPerFrame, 2);
    PutLittleEndian(header, 16, 2);  // bits per sample
    text("data");
    PutLittleEndian(header, dataBytes, 4);
    return header;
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

    platform::VirtualWaveOutput device;
    platform::VirtualClock clock;
    music::AudioOutput output;
    music::MusicDevices devices;
    devices.waveOutput = &device;
    devices.clock = &clock;
    devices.output = &output;
    devices.pump = music::AudioPump::Manual;
    devices.startWaitSeconds = 0.0;
    music::MusicPlayer player(module.data(), module.size(), devices);
    if (player.LoadedSong() == nullptr) {
        return Fail(options.module.empty() ? std::string("the embedded module does not load")
                                           : "'" + options.module + "' is not a module this player loads");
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
    if (!wav.Write(WavHeader(static_cast<std::uint32_t>(totalFrames * BytesPerFrame)).data(), 44)) {
        return Fail("cannot write '" + options.wav + "'");
    }

    player.Start();
    const auto blockFrames = static_cast<std::uint64_t>(output.blockFrames);
    std::vector<std::uint8_t> heard;
    heard.reserve(blockFrames * BytesPerFrame);
    std::uint64_t block = 0;
    for (std::uint64_t frame = 0; frame < totalFrames; frame += blockFrames, ++block) {
        if (positions) {
            const music::MusicPosition position = player.MusicPosition();
            if (std::fprintf(positions->Stream(), "%llu %d %d\n", static_cast<unsigned long long>(block),
                             position.orderIndex, position.row) < 0) {
                return Fail("cannot write '" + options.positions + "'");
            }
        }
        heard.clear();
        music::PlayVirtualOutput(output, device, std::min(frame + blockFrames, totalFrames), &heard);
        if (!wav.Write(heard.data(), heard.size())) {
            return Fail("cannot write '" + options.wav + "'");
        }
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

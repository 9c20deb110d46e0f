// vesk-capture show: the real start-up and show thread on a virtual clock, frames written as PNG.
#include <algorithm>
#include <chrono>
#include <memory>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/process.h"
#include "data/embedded.h"
#include "music/music_player.h"
#include "music/replay_state.h"
#include "platform/virtual_wave_output.h"
#include "platform/egl_surface.h"
#include "show/show_thread.h"
#include "tools/capture/capture_window.h"
#include "tools/capture/heard_music.h"
#include "tools/capture/output_file.h"
#include "tools/capture/png_file.h"
#include "tools/capture/y4m_writer.h"

namespace vesk::capture {

namespace {

constexpr int StartupPresents = 2;  // the blank swap chain of the start-up
constexpr int LoadingFrames = 3;

const char* const ShowHelp =
    "usage: vesk-capture show --size WxH (--at T1,T2,... | --from T0 --to T1 --fps N)\n"
    "                         (--out DIR | --y4m FILE|-) [--wav FILE] [--device gl|software]\n"
    "\n"
    "Renders the show through its real start-up and show thread on a virtual clock, so every\n"
    "run gives the same pictures.\n"
    "\n"
    "  --at T1,T2,...  render these ShowTimes (seconds), one PNG each: DIR/at_<T>.png\n"
    "  --from T0       first ShowTime of a span (default 0)\n"
    "  --to T1         last ShowTime of a span\n"
    "  --fps N         frames per second of a span: frame n is at n / N seconds; the frames\n"
    "                  before T0 are drawn too (not written), so the show's state is the same\n"
    "                  as in a run from the start\n"
    "  --size WxH      the window's client size in pixels (default 640x480)\n"
    "  --out DIR       write PNG files (a span: DIR/frame_NNNNNN.png, n counted from 0)\n"
    "  --y4m FILE      write a YUV4MPEG2 video (\"-\": standard output), e.g.\n"
    "                  vesk-capture show --from 0 --to 60 --fps 30 --size 640x480 --y4m - |\n"
    "                      ffmpeg -i - -c:v libx264 -pix_fmt yuv420p show.mp4\n"
    "  --wav FILE      also write the sound heard over the span (WAV, 16-bit stereo, 44100 Hz):\n"
    "                  it starts at the first written frame and lasts as long as the frames;\n"
    "                  it is written before the frames, so an encoder can read both at once\n"
    "  --device D      software (default): the bit-exact reference device; gl: OpenGL in an\n"
    "                  offscreen context (EGL, no display needed), read back\n"
    "\n"
    "A span ends with the frame cost on standard error: how long the show took to draw each\n"
    "written frame (median and worst), not counting the writing.\n";

struct ShowOptions {
    int width = 640;
    int height = 480;
    std::vector<double> at;
    bool span = false;
    double from = 0.0;
    double to = -1.0;
    int fps = 0;
    std::string outDir;
    std::string y4m;
    std::string wav;
    bool openGl = false;  // the software device is the bit-exact reference
};

bool ParseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ParseTimes(const char* text, std::vector<double>& times) {
    std::string list = text;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t comma = list.find(',', begin);
        std::string item = list.substr(begin, comma == std::string::npos ? std::string::npos
                                                                          : comma - begin);
        char* end = nullptr;
        errno = 0;
        double value = std::strtod(item.c_str(), &end);
        if (item.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0.0) {
            return false;
        }
        times.push_back(value);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return !times.empty();
}

bool ParseSeconds(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(value) && value >= 0.0 &&
           value < 1.0e7;
}

int Fail(const char* format, const char* detail) {
    std::fprintf(stderr, "vesk-capture show: ");
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n");
    return 2;
}

// The sound frame (44100 a second) heard at the start of video frame n.
std::uint64_t SoundFrame(long n, int fps) {
    return (static_cast<std::uint64_t>(n) * music::OutputRate + static_cast<std::uint64_t>(fps) / 2) /
           static_cast<std::uint64_t>(fps);
}

// The show's music from sound frame `first` up to `end`, as heard: the music starts at ShowTime
// 0 and only depends on the time since, so it is played again here after the pictures.
bool WriteHeardSound(const std::string& path, std::uint64_t first, std::uint64_t end) {
    const auto module = data::FindEmbedded("music.xm");
    const std::vector<std::uint8_t> bytes(module.begin(), module.end());
    OutputFile wav(path);
    if (!wav.Open() ||
        !wav.Write(WavHeader(static_cast<std::uint32_t>((end - first) * HeardBytesPerFrame)).data(),
                   44)) {
        std::fprintf(stderr, "vesk-capture show: cannot write '%s'\n", path.c_str());
        return false;
    }
    music::ShowReplay.settings = music::ReplaySettings{};
    const HeardResult result = PlayHeardMusic(
        bytes, first, end,
        [&](const std::vector<std::uint8_t>& heard, music::MusicPosition) {
            return wav.Write(heard.data(), heard.size());
        });
    if (result == HeardResult::Played && wav.Commit()) return true;
    std::fprintf(stderr, "vesk-capture show: cannot write the sound to '%s'\n", path.c_str());
    return false;
}

void ReportFrameCost(std::vector<double> costs) {
    if (costs.empty()) return;
    std::sort(costs.begin(), costs.end());
    const double median = costs.size() % 2 == 1
                              ? costs[costs.size() / 2]
                              : (costs[costs.size() / 2 - 1] + costs[costs.size() / 2]) / 2;
    std::fprintf(stderr, "frame cost over %zu frames: median %.2f ms, worst %.2f ms\n",
                 costs.size(), median * 1000.0, costs.back() * 1000.0);
}

std::string TimeName(double time) {
    char name[64];
    std::snprintf(name, sizeof name, "at_%.3f.png", time);
    return name;
}

}  // namespace

int RunShowMode(int argc, char** argv) {
    ShowOptions options;
    for (int i = 0; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(ShowHelp, stdout);
            return 0;
        }
        if (i + 1 >= argc) return Fail("%s needs a value (see --help)", option.c_str());
        const char* value = argv[++i];
        if (option == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                return Fail("bad size '%s' (expected WxH, 16 to 8192 each)", value);
            }
        } else if (option == "--at") {
            if (!ParseTimes(value, options.at)) return Fail("bad time list '%s'", value);
        } else if (option == "--from") {
            if (!ParseSeconds(value, options.from)) return Fail("bad time '%s'", value);
            options.span = true;
        } else if (option == "--to") {
            if (!ParseSeconds(value, options.to)) return Fail("bad time '%s'", value);
            options.span = true;
        } else if (option == "--fps") {
            char* end = nullptr;
            long fps = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || fps < 1 || fps > 1000) {
                return Fail("bad frame rate '%s' (1 to 1000)", value);
            }
            options.fps = static_cast<int>(fps);
            options.span = true;
        } else if (option == "--out") {
            options.outDir = value;
        } else if (option == "--y4m") {
            options.y4m = value;
        } else if (option == "--wav") {
            options.wav = value;
        } else if (option == "--device") {
            if (std::strcmp(value, "gl") != 0 && std::strcmp(value, "software") != 0) {
                return Fail("bad device '%s' (gl or software)", value);
            }
            options.openGl = std::strcmp(value, "gl") == 0;
        } else {
            return Fail("unknown option '%s' (see --help)", option.c_str());
        }
    }
    if (options.span == !options.at.empty()) {
        return Fail("%s", "give either --at or a span (--from, --to, --fps); see --help");
    }
    if (options.span && (options.fps == 0 || options.to < options.from)) {
        return Fail("%s", "a span needs --fps and --to at or after --from");
    }
    if (options.outDir.empty() == options.y4m.empty()) {
        return Fail("%s", "give exactly one of --out DIR and --y4m FILE");
    }
    if (!options.y4m.empty() && !options.span) {
        return Fail("%s", "--y4m needs a span (--from, --to, --fps)");
    }
    if (!options.wav.empty() && !options.span) {
        return Fail("%s", "--wav needs a span (--from, --to, --fps)");
    }
    if (options.wav == "-" && options.y4m == "-") {
        return Fail("%s", "the video and the sound cannot both go to standard output");
    }

    // The schedule: frame times in increasing order, as the show only moves forward.
    std::vector<ScheduledFrame> schedule;
    std::vector<std::string> names;
    long first = 0;  // the first and last written frames of a span
    long last = -1;
    if (options.span) {
        first = static_cast<long>(std::ceil(options.from * options.fps - 1e-9));
        last = static_cast<long>(std::floor(options.to * options.fps + 1e-9));
        for (long n = 0; n <= last; ++n) {
            schedule.push_back({static_cast<double>(n) / options.fps, n >= first, {}});
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06ld.png", n);
            names.push_back(name);
        }
    } else {
        std::vector<double> times = options.at;
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        for (double time : times) {
            schedule.push_back({time, true, {}});
            names.push_back(TimeName(time));
        }
    }
    const std::size_t toWrite = static_cast<std::size_t>(
        std::count_if(schedule.begin(), schedule.end(), [](const auto& f) { return f.write; }));

    // The sound first: it is complete before the first frame, so an encoder reading the frames
    // from a pipe can open it as a second input.
    bool soundIsFile = false;
    if (!options.wav.empty()) {
        if (!WriteHeardSound(options.wav, SoundFrame(first, options.fps),
                             SoundFrame(last + 1, options.fps))) {
            return 1;
        }
        soundIsFile = std::filesystem::is_regular_file(options.wav);
    }
    auto discardSound = [&] {
        if (soundIsFile) std::filesystem::remove(options.wav);
    };

    std::FILE* video = nullptr;
    bool videoIsFile = false;
    if (!options.y4m.empty()) {
        if (options.y4m == "-") {
            video = stdout;
        } else {
            video = std::fopen(options.y4m.c_str(), "wb");
            if (!video) {
                discardSound();
                return Fail("cannot write '%s'", options.y4m.c_str());
            }
            videoIsFile = true;
        }
    } else {
        std::error_code error;
        std::filesystem::create_directories(options.outDir, error);
        if (error || !std::filesystem::is_directory(options.outDir)) {
            discardSound();
            return Fail("cannot create the output folder '%s'", options.outDir.c_str());
        }
    }
    std::unique_ptr<Y4mWriter> videoWriter;
    if (video) videoWriter = std::make_unique<Y4mWriter>(video, options.width, options.height, options.fps);

    std::vector<std::string> written;
    std::size_t framesDone = 0;
    const auto started = std::chrono::steady_clock::now();
    auto sink = [&](const platform::FrameView& frame, std::size_t index) {
        if (videoWriter) {
            if (!videoWriter->WriteFrame(frame)) {
                std::fprintf(stderr, "vesk-capture show: cannot write the video\n");
                return false;
            }
        } else {
            std::string path = (std::filesystem::path(options.outDir) / names[index]).string();
            if (!WritePng(path, frame.pixels, frame.width, frame.height, frame.pitchPixels, false)) {
                std::fprintf(stderr, "vesk-capture show: cannot write %s\n", path.c_str());
                return false;
            }
            written.push_back(path);
        }
        ++framesDone;
        if (options.span && (framesDone % 30 == 0 || framesDone == toWrite)) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::fprintf(stderr, "\rframe %zu of %zu, %.1f frames/s", framesDone, toWrite,
                         seconds > 0 ? framesDone / seconds : 0.0);
            if (framesDone == toWrite) std::fputc('\n', stderr);
        }
        return true;
    };

    platform::VirtualClock clock(0.0);
    platform::SetProcessClock(&clock);

    app::ProcessEnvironment environment;
    environment.runSetup = [&](platform::DisplaySystem*, app::ShowSettings& settings) {
        settings.width = options.width;
        settings.height = options.height;
        settings.fullscreen = false;
        settings.waitForRetrace = false;
        settings.backgroundMode = false;
        return true;
    };
    std::vector<double> drawSeconds;
    environment.openWindow = [&](const platform::WindowOptions& windowOptions) {
        auto window = std::make_unique<CaptureWindow>(windowOptions.width, windowOptions.height,
                                                      clock, schedule, sink,
                                                      StartupPresents + LoadingFrames, &drawSeconds);
        if (options.openGl) window->UseGlSurface(platform::CreateOffscreenGlSurface());
        return std::unique_ptr<platform::ShowWindow>(std::move(window));
    };
    environment.showThread = show::RunShowThread;
    environment.clock = &clock;

    platform::VirtualWaveOutput soundCard;
    music::SetProcessMusicDevices(FollowingMusicDevices(soundCard, clock));

    const int code = app::RunProcess(environment);
    const bool complete = code == 1 && framesDone == toWrite;
    platform::SetProcessClock(nullptr);
    music::SetProcessMusicDevices({});

    bool finished = complete;
    if (videoIsFile && std::fclose(video) != 0) {
        std::fprintf(stderr, "vesk-capture show: cannot finish '%s'\n", options.y4m.c_str());
        finished = false;
    }
    if (video && !videoIsFile) std::fflush(video);
    if (!complete) std::fprintf(stderr, "vesk-capture show: the capture did not complete\n");
    if (!finished) {
        for (const auto& path : written) std::filesystem::remove(path);
        discardSound();
        if (videoIsFile) std::remove(options.y4m.c_str());
        return 1;
    }
    if (options.span) {
        ReportFrameCost(std::move(drawSeconds));
    } else {
        for (const auto& path : written) std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace vesk::capture

// vesk-capture show: the real start-up and show thread on a virtual clock, frames written as PNG.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/process.h"
#include "show/show_thread.h"
#include "tools/capture/capture_window.h"
#include "tools/capture/png_file.h"

namespace vesk::capture {

namespace {

constexpr int StartupPresents = 2;  // the blank swap chain of the start-up
constexpr int LoadingFrames = 3;

const char* const ShowHelp =
    "usage: vesk-capture show --size WxH --out DIR --at T1,T2,...\n"
    "\n"
    "Renders frames of the show through its real start-up and show thread on a virtual clock,\n"
    "so every run gives the same pictures.\n"
    "\n"
    "  --at T1,T2,...  the ShowTimes (seconds) to render, one PNG each: DIR/at_<T>.png\n"
    "  --size WxH      the window's client size in pixels (default 640x480)\n"
    "  --out DIR       where the PNG files go (created if missing)\n";

struct ShowOptions {
    int width = 640;
    int height = 480;
    std::vector<double> at;
    std::string outDir;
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

int Fail(const char* format, const char* detail) {
    std::fprintf(stderr, "vesk-capture show: ");
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n");
    return 2;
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
        } else if (option == "--out") {
            options.outDir = value;
        } else {
            return Fail("unknown option '%s' (see --help)", option.c_str());
        }
    }
    if (options.at.empty()) return Fail("%s", "--at is required (see --help)");
    if (options.outDir.empty()) return Fail("%s", "--out is required (see --help)");

    std::error_code error;
    std::filesystem::create_directories(options.outDir, error);
    if (error || !std::filesystem::is_directory(options.outDir)) {
        return Fail("cannot create the output folder '%s'", options.outDir.c_str());
    }

    // Times in increasing order, as the show only moves forward; the files keep their names.
    std::vector<double> times = options.at;
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::vector<ScheduledFrame> schedule;
    for (double time : times) schedule.push_back({time, true});

    std::vector<std::string> written;
    auto sink = [&](const platform::FrameView& frame, std::size_t index) {
        std::string path = (std::filesystem::path(options.outDir) / TimeName(times[index])).string();
        if (!WritePng(path, frame.pixels, frame.width, frame.height, frame.pitchPixels, false)) {
            std::fprintf(stderr, "vesk-capture show: cannot write %s\n", path.c_str());
            return false;
        }
        written.push_back(path);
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
    environment.openWindow = [&](const platform::WindowOptions& windowOptions) {
        return std::unique_ptr<platform::ShowWindow>(std::make_unique<CaptureWindow>(
            windowOptions.width, windowOptions.height, clock, schedule, sink,
            StartupPresents + LoadingFrames));
    };
    environment.showThread = show::RunShowThread;
    environment.clock = &clock;

    const int code = app::RunProcess(environment);
    const bool failed = written.size() != schedule.size();
    platform::SetProcessClock(nullptr);

    if (code != 1 || failed) {
        for (const auto& path : written) std::filesystem::remove(path);
        std::fprintf(stderr, "vesk-capture show: the capture did not complete\n");
        return 1;
    }
    for (const auto& path : written) std::printf("%s\n", path.c_str());
    return 0;
}

}  // namespace vesk::capture

// The show as vesk-capture renders it, for tests: the real start-up and show thread on a virtual
// clock, the frames of a schedule kept in memory as 0xRRGGBB pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/process.h"
#include "platform/egl_surface.h"
#include "show/show_thread.h"
#include "tools/capture/capture_window.h"
#include "tools/capture/heard_music.h"

namespace vesk::capture {

struct CapturedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Whether an offscreen OpenGL 3.3 context can be had here.
inline bool OffscreenGlAvailable() {
    auto surface = platform::CreateOffscreenGlSurface();
    std::string reason;
    bool available = surface->CreateContext(&reason);
    surface->DestroyContext();
    return available;
}

// With `openGl`, the show draws through OpenGL in an offscreen context.
inline std::vector<CapturedFrame> CaptureShow(const std::vector<ScheduledFrame>& schedule,
                                              int width, int height, bool openGl = false) {
    constexpr int FramesBeforeLoop = 5;  // two start-up presents, three loading frames
    // A fresh process's rand() sequence, so the cursor and flash flicker match every run.
    std::srand(1);
    platform::VirtualClock clock(0.0);
    platform::SetProcessClock(&clock);
    std::vector<CapturedFrame> frames;
    auto sink = [&](const platform::FrameView& frame, std::size_t) {
        CapturedFrame kept{frame.width, frame.height, {}};
        kept.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) kept.pixels.push_back(frame.At(x, y) & 0xFFFFFF);
        }
        frames.push_back(std::move(kept));
        return true;
    };
    app::ShowSignals signals;  // fresh, so one process can capture more than once
    app::ProcessEnvironment environment;
    environment.signals = &signals;
    environment.runSetup = [&](platform::DisplaySystem*, app::ShowSettings& settings) {
        settings.width = width;
        settings.height = height;
        settings.waitForRetrace = false;
        return true;
    };
    environment.openWindow = [&](const platform::WindowOptions& options) {
        auto window = std::make_unique<CaptureWindow>(options.width, options.height, clock,
                                                      schedule, sink, FramesBeforeLoop);
        if (openGl) window->UseGlSurface(platform::CreateOffscreenGlSurface());
        return std::unique_ptr<platform::ShowWindow>(std::move(window));
    };
    environment.showThread = show::RunShowThread;
    environment.clock = &clock;
    // The music as vesk-capture plays it, so the flashes fall on the same frames every run.
    platform::VirtualWaveOutput soundCard;
    music::SetProcessMusicDevices(FollowingMusicDevices(soundCard, clock));
    const int code = app::RunProcess(environment);
    EXPECT_EQ(code, 1);
    music::SetProcessMusicDevices({});
    platform::SetProcessClock(nullptr);
    return frames;
}

}  // namespace vesk::capture

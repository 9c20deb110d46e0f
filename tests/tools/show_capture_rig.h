// The show as vesk-capture renders it, for tests: the capture's own run and schedule, the frames
// of the asked moments kept in memory as 0xRRGGBB pixels, in increasing time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/egl_surface.h"
#include "tools/capture/frame_schedule.h"
#include "tools/capture/show_capture.h"

namespace vesk::capture {

struct CapturedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

inline CapturedFrame KeepFrame(const platform::FrameView& frame) {
    CapturedFrame kept{frame.width, frame.height, {}};
    kept.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x)
            kept.pixels.push_back(frame.At(x, y) & 0xFFFFFF);
    }
    return kept;
}

// Whether an offscreen OpenGL 3.3 context can be had here.
inline bool OffscreenGlAvailable() {
    auto surface = platform::CreateOffscreenGlSurface();
    std::string reason;
    bool available = surface->CreateContext(&reason);
    surface->DestroyContext();
    return available;
}

// With `openGl`, the show draws through OpenGL in an offscreen context.
inline std::vector<CapturedFrame> CaptureShow(std::vector<Moment> moments, int width, int height,
                                              bool openGl = false) {
    std::vector<CapturedFrame> frames;
    ShowCaptureRun run;
    run.width = width;
    run.height = height;
    run.openGl = openGl;
    auto schedule = std::make_shared<FrameSchedule>(FrameSchedule::Moments(std::move(moments)));
    run.schedule = [schedule] { return schedule->Next(); };
    run.sink = [&](const platform::FrameView& frame, const ScheduledFrame&) {
        frames.push_back(KeepFrame(frame));
        return true;
    };
    EXPECT_TRUE(RunShowCapture(run));
    return frames;
}

}  // namespace vesk::capture

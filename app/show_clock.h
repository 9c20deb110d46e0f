// The show's clock rules, wherever it is drawn on a virtual clock (the capture, the page's
// stills, the tests): after the start-up's blank presents and the loading frames, the show draws
// 60 frames a second of ShowTime (frame k at k / 60 s), as on a 60 Hz display, and a moment
// shows the last frame drawn at or before it.
#pragma once

#include <cmath>
#include <cstdint>

namespace vesk::app {

inline constexpr int ShowFramesPerSecond = 60;
// The latest ShowTime a run may be asked for: it bounds the run-up (1.2 million frames).
inline constexpr double MaxShowSeconds = 20000.0;
// The blank frames PrepareShow presents, then the loading frames the show draws before its
// music starts: what a window sees before the show's first frame.
inline constexpr int StartupPresents = 2;
inline constexpr int LoadingFrameCount = 3;

// The frame on screen at `seconds`. A time within a microsecond of a frame's counts as that
// frame's, so that 25.55 is frame 1533 however the decimal rounds.
inline std::int64_t FrameOnScreen(double seconds) {
    return static_cast<std::int64_t>(std::floor(seconds * ShowFramesPerSecond + 1e-6));
}

// ShowTime of frame k: k / 60.
inline double FrameTime(std::int64_t frame) {
    return static_cast<double>(frame) / ShowFramesPerSecond;
}

}  // namespace vesk::app

// What a long capture says while it runs: on standard error, how far the show has been drawn,
// how many frames are written, the pace and the time left, a few times a second on a terminal
// and every ten seconds into a log; and, at the end, how long the show took to draw a frame.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "tools/capture/frame_schedule.h"

namespace vesk::capture {

class CaptureProgress {
  public:
    CaptureProgress(std::int64_t framesToDraw, std::int64_t framesToWrite);
    // Called for every frame as it is scheduled, i.e. once the frame before it is drawn.
    void Scheduled(const ScheduledFrame& frame);
    // The last line, ended, when a line was shown; `complete`: every frame was drawn.
    void Finish(bool complete);

  private:
    void Report(bool last);

    std::int64_t toDraw_;
    std::int64_t toWrite_;
    std::int64_t drawn_ = -1;  // the first call comes before any frame is drawn
    std::int64_t written_ = 0;
    double showTime_ = 0.0;
    bool terminal_;
    bool reported_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastReport_;
};

// The draw cost of frames: the exact worst and a median within 1 %, in memory that does not
// grow with the number of frames.
class FrameCost {
  public:
    void Add(double seconds);
    // "frame cost over N frames: median M ms, worst W ms" on standard error (nothing for none).
    void Report() const;

  private:
    static constexpr int Buckets = 2400;  // 1 % apart from 1 µs, so up to about 24 minutes
    std::array<std::uint64_t, Buckets> counts_{};
    std::uint64_t frames_ = 0;
    double worst_ = 0.0;
};

}  // namespace vesk::capture

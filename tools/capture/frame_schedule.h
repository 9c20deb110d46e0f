// What a capture draws and writes, made one frame at a time as the show draws it, so a long
// span costs no memory. The show is drawn at its own pace (app/show_clock.h) from its first
// frame on: so a flash the music starts begins on the same frame in every capture, and a
// written frame shows the same picture whatever else is asked. A written frame is the one the
// show has on screen at its time: the last one drawn at or before it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/show_clock.h"
#include "platform/show_window.h"

namespace vesk::capture {

struct ScheduledFrame {
    double time = 0.0;  // ShowTime of the frame
    bool write = true;  // false: drawn only so the show's state runs up to the next frames
    // A key pressed just before the frame is drawn; the frame waits until the main thread has
    // handled it, so it shows the key's effect on every run. (The loop's first frame, at
    // ShowTime 0, is drawn before any key can be pressed.)
    std::optional<platform::Key> pressBefore;
    std::int64_t number = 0;  // a written frame's place among the written ones, from 0
};

// A moment to write, with a key pressed just before the frame that shows it (tests only).
struct Moment {
    double time = 0.0;
    std::optional<platform::Key> pressBefore;
};

class FrameSchedule {
  public:
    // The frames on screen at n / fps for every n from ceil(from × fps) to floor(to × fps),
    // numbered from 0; fps is 1 to 60, so each is a different frame.
    static FrameSchedule Span(double from, double to, int fps);
    // One frame per moment, numbered in increasing time. The moments must fall on different
    // frames (see FrameOnScreen).
    static FrameSchedule Moments(std::vector<Moment> moments);

    // The next frame to draw; none after the last written one.
    std::optional<ScheduledFrame> Next();

    std::int64_t FramesToDraw() const { return lastFrame_ + 1; }
    std::int64_t FramesToWrite() const;
    // A span's first and last n (its frame n is on screen at n / fps).
    std::int64_t SpanFirst() const { return firstN_; }
    std::int64_t SpanLast() const { return lastN_; }

  private:
    std::int64_t nextFrame_ = 0;  // the next frame to draw
    std::int64_t lastFrame_ = -1;
    // A span: written n from firstN_ to lastN_, nextN_ the next to write.
    int fps_ = 0;
    std::int64_t firstN_ = 0;
    std::int64_t lastN_ = -1;
    std::int64_t nextN_ = 0;
    // Moments, sorted by time; nextMoment_ the next to write.
    std::vector<Moment> moments_;
    std::size_t nextMoment_ = 0;
};

}  // namespace vesk::capture

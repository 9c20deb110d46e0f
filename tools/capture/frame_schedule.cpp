/*
 * Builds either a span, whose frames n from firstN_ to lastN_ are written at fps, or a list of
 * moments. Next then walks the show frames from 0 to lastFrame_, one per call, and marks a frame
 * as written when it is the one on screen at the next wanted time.
 */
#include "tools/capture/frame_schedule.h"

#include <algorithm>
#include <cmath>

namespace vesk::capture {

FrameSchedule FrameSchedule::Span(double from, double to, int fps) {
    FrameSchedule schedule;
    schedule.fps_ = fps;
    // The small margin keeps rounding error from skipping a frame: 0.1 × 30 comes out just above
    // 3, and ceil would give 4 without it.
    schedule.firstN_ = static_cast<std::int64_t>(std::ceil(from * fps - 1e-9));
    schedule.lastN_ = static_cast<std::int64_t>(std::floor(to * fps + 1e-9));
    schedule.nextN_ = schedule.firstN_;
    // n / fps falls on frame floor(n × 60 / fps), in integers so that it is exact.
    schedule.lastFrame_ =
        schedule.lastN_ < schedule.firstN_ ? -1 : schedule.lastN_ * app::ShowFramesPerSecond / fps;
    return schedule;
}

FrameSchedule FrameSchedule::Moments(std::vector<Moment> moments) {
    FrameSchedule schedule;
    // Stable, so moments with equal times keep their given order.
    std::stable_sort(moments.begin(), moments.end(),
                     [](const Moment& a, const Moment& b) { return a.time < b.time; });
    schedule.lastFrame_ = moments.empty() ? -1 : app::FrameOnScreen(moments.back().time);
    schedule.moments_ = std::move(moments);
    return schedule;
}

std::int64_t FrameSchedule::FramesToWrite() const {
    return fps_ > 0 ? std::max<std::int64_t>(0, lastN_ - firstN_ + 1)
                    : static_cast<std::int64_t>(moments_.size());
}

std::optional<ScheduledFrame> FrameSchedule::Next() {
    // Past the last written frame, the schedule is done.
    if (nextFrame_ > lastFrame_)
        return std::nullopt;
    ScheduledFrame frame;
    frame.time = app::FrameTime(nextFrame_);
    frame.write = false;
    if (fps_ > 0) {
        // Exact integer test: at fps 24, n = 5 is written on frame 5 × 60 / 24 = 12.
        if (nextN_ <= lastN_ && nextN_ * app::ShowFramesPerSecond / fps_ == nextFrame_) {
            frame.write = true;
            frame.number = nextN_ - firstN_;
            ++nextN_;
        }
    } else if (nextMoment_ < moments_.size() &&
               app::FrameOnScreen(moments_[nextMoment_].time) == nextFrame_) {
        frame.write = true;
        frame.number = static_cast<std::int64_t>(nextMoment_);
        frame.pressBefore = moments_[nextMoment_].pressBefore;
        ++nextMoment_;
    }
    // Frames between written ones are still drawn, with write false, so the show's state runs
    // through them.
    ++nextFrame_;
    return frame;
}

}  // namespace vesk::capture

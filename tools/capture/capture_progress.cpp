/*
 * Counts frames as they are scheduled and prints a progress line on standard error: on a terminal
 * the line is rewritten in place with a carriage return and erase-to-end-of-line, otherwise each
 * report is its own line. FrameCost keeps a histogram of draw times in buckets 1 % apart, so its
 * median comes from counts, not stored samples.
 */
#include "tools/capture/capture_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vesk::capture {

namespace {

constexpr double BucketBase = 1e-6;  // seconds at bucket 0
constexpr double BucketRatio = 1.01;

// Rounds up, then picks a unit: 59.2 s becomes "1 min 00 s", and 3725 s becomes "1 h 02 min".
std::string Duration(double seconds) {
    char text[32];
    const auto whole = static_cast<long long>(std::ceil(seconds));
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    }
    return text;
}

}  // namespace

CaptureProgress::CaptureProgress(std::int64_t framesToDraw, std::int64_t framesToWrite)
    : toDraw_(framesToDraw),
      toWrite_(framesToWrite),
      terminal_(isatty(STDERR_FILENO) != 0),
      started_(std::chrono::steady_clock::now()),
      lastReport_(started_) {}

void CaptureProgress::Scheduled(const ScheduledFrame& frame) {
    // drawn_ starts at -1, so the first call, made before any frame is drawn, brings it to 0.
    ++drawn_;
    if (frame.write)
        ++written_;
    showTime_ = frame.time;
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - lastReport_).count();
    if (since >= (terminal_ ? 0.25 : 10.0)) {
        lastReport_ = now;
        Report(false);
    }
}

void CaptureProgress::Finish(bool complete) {
    // A run that ends early keeps its real count; one that completes shows every frame drawn.
    if (complete)
        drawn_ = toDraw_;
    // Only a line already shown is finished, so a run too short for any report prints nothing.
    if (reported_)
        Report(true);
}

void CaptureProgress::Report(bool last) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Clamped because drawn_ is -1 until the first Scheduled call.
    const std::int64_t drawn = std::max<std::int64_t>(0, drawn_);
    const double pace = seconds > 0 ? static_cast<double>(drawn) / seconds : 0.0;
    std::string left;
    // Time left assumes the pace so far holds: 300 of 1200 frames in 60 s is 5 frames/s, so 900 /
    // 5 = 180 s, shown as "3 min 00 s".
    if (!last && pace > 0)
        left = ", about " + Duration((toDraw_ - drawn) / pace) + " left";
    const char* end = terminal_ ? (last ? "\x1b[K\n" : "\x1b[K") : "\n";
    std::fprintf(stderr,
                 "%sShowTime %.2f s: %lld of %lld frames drawn, %lld of %lld written, "
                 "%.1f frames/s%s%s",
                 terminal_ ? "\r" : "", showTime_, static_cast<long long>(drawn),
                 static_cast<long long>(toDraw_), static_cast<long long>(written_),
                 static_cast<long long>(toWrite_), pace, left.c_str(), end);
    std::fflush(stderr);
    reported_ = true;
}

void FrameCost::Add(double seconds) {
    ++frames_;
    worst_ = std::max(worst_, seconds);
    // Bucket is the log of seconds / 1 µs in steps of 1.01: 16 ms gives ln(16000) / ln(1.01),
    // about 972.9, so bucket 972. Anything under 1 µs goes to bucket 0.
    const double position =
        std::log(std::max(seconds, BucketBase) / BucketBase) / std::log(BucketRatio);
    // Costs past the last bucket are counted in it.
    const int bucket = std::min(Buckets - 1, static_cast<int>(position));
    ++counts_[static_cast<std::size_t>(bucket)];
}

void FrameCost::Report() const {
    if (frames_ == 0)
        return;
    std::uint64_t seen = 0;
    double median = worst_;
    for (int bucket = 0; bucket < Buckets; ++bucket) {
        seen += counts_[static_cast<std::size_t>(bucket)];
        // The first bucket where at least half the frames have been counted: with 3 frames, seen
        // must reach 2.
        if (2 * seen >= frames_) {
            // The middle of the bucket, never above the worst.
            median = std::min(worst_, BucketBase * std::pow(BucketRatio, bucket + 0.5));
            break;
        }
    }
    std::fprintf(stderr, "frame cost over %llu frames: median %.2f ms, worst %.2f ms\n",
                 static_cast<unsigned long long>(frames_), median * 1000.0, worst_ * 1000.0);
}

}  // namespace vesk::capture

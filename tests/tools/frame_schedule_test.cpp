// The capture's schedule: every frame at the show's 60 frames a second up to the last written
// one, the written ones being those on screen at the asked times, made as they are drawn.
#include "tools/capture/frame_schedule.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <vector>

namespace vesk::capture {
namespace {

// The written frames of a schedule as (frame index, number), and how many were drawn.
struct Walked {
    std::vector<std::pair<std::int64_t, std::int64_t>> written;
    std::int64_t drawn = 0;
};

Walked Walk(FrameSchedule schedule) {
    Walked walked;
    while (auto frame = schedule.Next()) {
        EXPECT_EQ(frame->time, app::FrameTime(walked.drawn));
        if (frame->write)
            walked.written.emplace_back(walked.drawn, frame->number);
        ++walked.drawn;
    }
    return walked;
}

TEST(FrameSchedule, ATimeShowsTheLastFrameDrawnAtOrBeforeIt) {
    const struct {
        double seconds;
        std::int64_t frame;
    } cases[] = {{0.0, 0},        {1.0 / 60, 1}, {0.0166, 0},   {25.55, 1533},     {30.8001, 1848},
                 {30.8004, 1848}, {31.5, 1890},  {31.51, 1890}, {20000.0, 1200000}};
    for (const auto& c : cases)
        EXPECT_EQ(app::FrameOnScreen(c.seconds), c.frame) << c.seconds;
}

TEST(FrameSchedule, ASpanIsDrawnFromTheStartAndNumberedFromItsFirstFrame) {
    const Walked tenPerSecond = Walk(FrameSchedule::Span(5.0, 6.0, 10));
    EXPECT_EQ(tenPerSecond.drawn, 361);
    ASSERT_EQ(tenPerSecond.written.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(tenPerSecond.written[i], std::make_pair(300 + 6 * static_cast<std::int64_t>(i),
                                                          static_cast<std::int64_t>(i)));
    }
    // 25 frames/s does not divide 60: frame n is the one on screen at n / 25 s.
    const Walked pal = Walk(FrameSchedule::Span(0.0, 0.2, 25));
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{0, 0}, {2, 1}, {4, 2},
                                                                         {7, 3}, {9, 4}, {12, 5}};
    EXPECT_EQ(pal.written, expected);
    EXPECT_EQ(pal.drawn, 13);
}

TEST(FrameSchedule, MomentsAreWrittenInTimeOrderWithTheirKeys) {
    FrameSchedule schedule =
        FrameSchedule::Moments({{40.0, platform::Key::F2}, {10.0, {}}, {31.51, {}}});
    EXPECT_EQ(schedule.FramesToDraw(), 2401);
    EXPECT_EQ(schedule.FramesToWrite(), 3);
    std::vector<std::pair<std::int64_t, std::int64_t>> written;
    std::int64_t index = 0;
    while (auto frame = schedule.Next()) {
        if (frame->write)
            written.emplace_back(index, frame->number);
        EXPECT_EQ(frame->pressBefore.has_value(), index == 2400) << index;
        ++index;
    }
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {600, 0}, {1890, 1}, {2400, 2}};
    EXPECT_EQ(written, expected);
}

TEST(FrameSchedule, TheLongestSpanTakesNoMemoryForItsFrames) {
    const auto before = static_cast<long long>(mallinfo2().uordblks);
    FrameSchedule schedule = FrameSchedule::Span(0.0, 20000.0, 60);
    EXPECT_EQ(schedule.FramesToDraw(), 1200001);
    EXPECT_EQ(schedule.FramesToWrite(), 1200001);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(schedule.Next().has_value());
    EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - before, 4096);
}

}  // namespace
}  // namespace vesk::capture

// The show as vesk-capture renders it at 640 × 480: the title grid by its formula at 1, 10 and
// 24 s, the title lines lit at 10 s and faded out by 24 s.
#include <gtest/gtest.h>

#include <vector>

#include "app/process.h"
#include "show/show_thread.h"
#include "tests/support/title_grid.h"
#include "tests/support/user_folders.h"
#include "tools/capture/capture_window.h"

namespace vesk::capture {
namespace {

const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

constexpr int Width = 640;
constexpr int Height = 480;

// The frames at the given ShowTimes, through the real start-up and show thread.
std::vector<std::vector<std::uint32_t>> CaptureShow(const std::vector<double>& times) {
    platform::VirtualClock clock(0.0);
    platform::SetProcessClock(&clock);
    std::vector<ScheduledFrame> schedule;
    for (double t : times)
        schedule.push_back({t, true});
    std::vector<std::vector<std::uint32_t>> frames;
    auto sink = [&](const platform::FrameView& frame, std::size_t) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                pixels[y * frame.width + x] = frame.At(x, y) & 0xFFFFFF;
            }
        }
        frames.push_back(std::move(pixels));
        return true;
    };
    app::ProcessEnvironment environment;
    environment.runSetup = [](platform::DisplaySystem*, app::ShowSettings& settings) {
        settings.width = Width;
        settings.height = Height;
        settings.waitForRetrace = false;
        return true;
    };
    environment.openWindow = [&](const platform::WindowOptions& options) {
        return std::unique_ptr<platform::ShowWindow>(std::make_unique<CaptureWindow>(
            options.width, options.height, clock, schedule, sink, 5));
    };
    environment.showThread = show::RunShowThread;
    environment.clock = &clock;
    EXPECT_EQ(app::RunProcess(environment), 1);
    platform::SetProcessClock(nullptr);
    return frames;
}

// Text is drawn white over the grid; no grid colour has more than 40 of blue.
int TextPixels(const std::vector<std::uint32_t>& pixels, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < Width; ++x)
            count += (pixels[y * Width + x] & 0xFF) > 100;
    }
    return count;
}

TEST(ShowCapture, TitleGridAndLinesAtOneTenAndTwentyFourSeconds) {
    const auto frames = CaptureShow({1.0, 10.0, 24.0});
    ASSERT_EQ(frames.size(), 3u);

    // The grid everywhere outside the rows the lines may light (0.3 to 0.725 of the height).
    const double times[] = {1.0, 10.0, 24.0};
    for (int i = 0; i < 3; ++i) {
        const test::GridCheck check =
            test::CheckTitleGrid(frames[i], Width, Height, times[i], 140, 350);
        EXPECT_GT(check.checked, 5) << "t " << times[i];
        EXPECT_EQ(check.mismatched, 0) << "t " << times[i];
    }
    EXPECT_GT(TextPixels(frames[1], 140, 185), 300);  // the title line
    EXPECT_GT(TextPixels(frames[1], 190, 260), 300);  // the dates and place
    EXPECT_GT(TextPixels(frames[1], 285, 350), 100);  // the web address
    EXPECT_EQ(TextPixels(frames[2], 0, Height), 0);
}

}  // namespace
}  // namespace vesk::capture

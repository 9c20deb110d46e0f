// The show as vesk-capture renders it at 640 × 480: the title grid by its formula at 1, 10 and
// 24 s, the title lines lit at 10 s and faded out by 24 s.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/title_grid.h"
#include "tests/support/user_folders.h"
#include "tests/tools/show_capture_rig.h"

namespace vesk::capture {
namespace {

const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

constexpr int Width = 640;
constexpr int Height = 480;

// The frames at the given ShowTimes, through the real start-up and show thread.
std::vector<std::vector<std::uint32_t>> CaptureTimes(const std::vector<double>& times) {
    std::vector<Moment> moments;
    for (double t : times)
        moments.push_back({t, {}});
    std::vector<std::vector<std::uint32_t>> frames;
    for (auto& frame : CaptureShow(moments, Width, Height)) {
        frames.push_back(std::move(frame.pixels));
    }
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
    const auto frames = CaptureTimes({1.0, 10.0, 24.0});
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

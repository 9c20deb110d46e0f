// The whole show at 320 × 240 against frames committed under tests/golden: the title, the first
// part frame, a page being typed, the first flash and the wireframe after F2. A compiler may
// move a few channels by a few levels; anything more is a change in how the show looks.
// After a deliberate change of the look, regenerate them from the repository root with
//   VESK_UPDATE_GOLDEN=1 build/tests/tools_tests --gtest_filter='GoldenFrames.*'
// and look at every changed frame before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/user_folders.h"
#include "tests/tools/show_capture_rig.h"
#include "tools/capture/png_file.h"

namespace vesk::capture {
namespace {

const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int ChannelTolerance = 8;
constexpr double DifferingShare = 0.005;  // of the pixels, beyond the tolerance
constexpr int GlChannelTolerance = 16;
constexpr double GlDifferingShare = 0.01;
// Lines of a wireframe land up to a pixel aside and take their texels where they land.
constexpr double GlLineDifferingShare = 0.05;

struct GoldenFrame {
    Moment moment;
    const char* name;
    bool lines = false;  // one-pixel lines, which GPUs may place a pixel aside
};

const std::vector<GoldenFrame>& Schedule() {
    static const std::vector<GoldenFrame> schedule = {
        {{10.0, {}}, "title.png"},
        // The first frame after the title's 25.5 s: the floor still sees the device defaults.
        {{app::FrameTime(app::FrameOnScreen(25.5) + 1), {}}, "first_part_frame.png"},
        {{29.0, {}}, "page_typing.png"},
        {{31.5, {}}, "flash_judo.png"},
        {{40.0, platform::Key::F2}, "wireframe.png", true},
    };
    return schedule;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// How far `frame` is from `expected` at pixel p: the channel difference there, or, where
// `nearby`, the smallest over p's 3 × 3 neighbourhood in `frame`.
int DifferenceAt(const std::vector<std::uint32_t>& expected, const CapturedFrame& frame,
                 std::size_t p, bool nearby) {
    const int width = frame.width;
    const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
    int best = ChannelDifference(expected[p], frame.pixels[p]);
    for (int dy = -1; nearby && dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= frame.height)
                continue;
            best = std::min(best, ChannelDifference(expected[p], frame.pixels[ny * width + nx]));
        }
    }
    return best;
}

// Compares the show's frames, drawn by the software device or OpenGL, with the committed
// ones: at most `share` of the pixels may differ by more than `tolerance` in a channel. With
// OpenGL a line frame's pixel may match a neighbour instead, and a larger share may differ.
void ExpectGoldenFrames(bool openGl, int tolerance, double share) {
    std::vector<Moment> moments;
    std::vector<std::string> names;
    std::vector<bool> lines;
    for (const auto& golden : Schedule()) {
        moments.push_back(golden.moment);
        names.push_back(golden.name);
        lines.push_back(golden.lines);
    }
    const std::vector<CapturedFrame> frames = CaptureShow(moments, Width, Height, openGl);
    ASSERT_EQ(frames.size(), names.size());

    const std::filesystem::path folder = "tests/golden";
    const bool update = !openGl && std::getenv("VESK_UPDATE_GOLDEN") != nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string path = (folder / names[i]).string();
        const CapturedFrame& frame = frames[i];
        if (update) {
            ASSERT_TRUE(
                WritePng(path, frame.pixels.data(), frame.width, frame.height, frame.width, false));
            continue;
        }
        std::vector<std::uint32_t> expected;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(ReadPng(path, expected, width, height)) << "cannot read " << path;
        ASSERT_EQ(width, frame.width);
        ASSERT_EQ(height, frame.height);
        std::size_t differing = 0;
        int worst = 0;
        std::size_t first = expected.size();
        for (std::size_t p = 0; p < expected.size(); ++p) {
            const int difference = DifferenceAt(expected, frame, p, openGl && lines[i]);
            worst = std::max(worst, difference);
            if (difference > tolerance) {
                if (differing++ == 0)
                    first = p;
            }
        }
        const double allowed = openGl && lines[i] ? GlLineDifferingShare : share;
        EXPECT_LE(differing, static_cast<std::size_t>(allowed * expected.size()))
            << differing << " pixels differ by more than " << tolerance << " (worst " << worst
            << "), the first at (" << first % width << ", " << first / width << ")";
    }
}

TEST(GoldenFrames, TheShowLooksAsCommitted) {
    ExpectGoldenFrames(false, ChannelTolerance, DifferingShare);
}

// OpenGL matches the reference within what GPUs' filtering and rounding differ by: 99 % of
// the pixels within 16 levels (llvmpipe: all of them, worst 8), and in the wireframe 95 %
// within 16 of the reference or a neighbour (llvmpipe: 97.5 %). A wrong state mapping (a
// blend factor, a stage operation, the pixel offset, flat shading, culling, solid for
// wireframe) moves whole surfaces, far more than that.
TEST(GoldenFrames, OpenGlDrawsTheSameShow) {
    if (!OffscreenGlAvailable())
        GTEST_SKIP() << "no offscreen OpenGL here";
    ExpectGoldenFrames(true, GlChannelTolerance, GlDifferingShare);
}

}  // namespace
}  // namespace vesk::capture

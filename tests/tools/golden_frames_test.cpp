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

struct GoldenFrame {
    Moment moment;
    const char* name;
};

const std::vector<GoldenFrame>& Schedule() {
    static const std::vector<GoldenFrame> schedule = {
        {{10.0, {}}, "title.png"},
        // The first frame after the title's 25.5 s: the floor still sees the device defaults.
        {{FrameTime(FrameOnScreen(25.5) + 1), {}}, "first_part_frame.png"},
        {{29.0, {}}, "page_typing.png"},
        {{31.5, {}}, "flash_judo.png"},
        {{40.0, platform::Key::F2}, "wireframe.png"},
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

TEST(GoldenFrames, TheShowLooksAsCommitted) {
    std::vector<Moment> moments;
    std::vector<std::string> names;
    for (const auto& golden : Schedule()) {
        moments.push_back(golden.moment);
        names.push_back(golden.name);
    }
    const std::vector<CapturedFrame> frames = CaptureShow(moments, Width, Height);
    ASSERT_EQ(frames.size(), names.size());

    const std::filesystem::path folder = "tests/golden";
    const bool update = std::getenv("VESK_UPDATE_GOLDEN") != nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string path = (folder / names[i]).string();
        const CapturedFrame& frame = frames[i];
        if (update) {
            ASSERT_TRUE(WritePng(path, frame.pixels.data(), frame.width, frame.height, frame.width,
                                 false));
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
            const int difference = ChannelDifference(expected[p], frame.pixels[p]);
            worst = std::max(worst, difference);
            if (difference > ChannelTolerance) {
                if (differing++ == 0) first = p;
            }
        }
        EXPECT_LE(differing, static_cast<std::size_t>(DifferingShare * expected.size()))
            << differing << " pixels differ by more than " << ChannelTolerance
            << " (worst " << worst << "), the first at (" << first % width << ", "
            << first / width << ")";
    }
}

}  // namespace
}  // namespace vesk::capture

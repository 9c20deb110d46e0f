// A frame in a window of another shape: its place keeps the aspect, the copy lands there scaled
// with the nearest pixels, and only the bars outside it are painted black.
#include "platform/letterbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vesk::platform {
namespace {

TEST(Letterbox, KeepsTheAspectCentred) {
    struct Case {
        int frameWidth, frameHeight, windowWidth, windowHeight;
        Placement expected;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},        // the same size
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // wider window: bars left and right
        {640, 480, 640, 800, {0, 160, 640, 480}},      // taller window: bars above and below
        {640, 480, 320, 240, {0, 0, 320, 240}},        // smaller, same shape
        {1920, 1080, 101, 100, {0, 21, 101, 57}},      // odd sizes round to the nearest pixel
        {640, 480, 1, 1, {0, 0, 1, 1}},                // never empty
        {640, 480, 0, 480, {0, 0, 0, 0}},              // a window without area: nothing
    };
    for (const Case& c : cases) {
        const Placement p = Letterbox(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
        EXPECT_EQ(p.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.y, c.expected.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.width, c.expected.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(p.height, c.expected.height) << c.windowWidth << "x" << c.windowHeight;
    }
}

// A 4 × 2 frame whose pixels name their column and row.
std::vector<std::uint32_t> NumberedFrame() {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x)
            pixels.push_back(0x100u * (y + 1) + x + 1);
    }
    return pixels;
}

TEST(Letterbox, CopiesScaledIntoItsPlaceAndPaintsOnlyTheBars) {
    const std::vector<std::uint32_t> pixels = NumberedFrame();
    const FrameView frame{4, 2, 4, pixels.data()};
    // A window two pixels wider than the doubled frame, with a row pitch longer than its width.
    constexpr int Width = 10, Height = 4, Pitch = 12;
    std::vector<std::uint32_t> window(Pitch * Height, 0xDEADu);
    const WindowPixels target{window.data(), Width, Height, Pitch * 4};
    const Placement place = Letterbox(4, 2, Width, Height);
    ASSERT_EQ(place.x, 1);
    ASSERT_EQ(place.width, 8);
    std::vector<int> columns;
    ClearBars(place, target);
    CopyScaled(frame, place, target, columns);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Pitch; ++x) {
            std::uint32_t expected = 0;
            if (x >= Width)
                expected = 0xDEADu;  // past the row: untouched
            else if (x >= 1 && x < 9)
                expected = pixels[static_cast<std::size_t>(y / 2 * 4 + (x - 1) / 2)];
            EXPECT_EQ(window[static_cast<std::size_t>(y * Pitch + x)], expected) << x << "," << y;
        }
    }
    // Same size: an exact copy.
    std::vector<std::uint32_t> same(8, 0);
    CopyScaled(frame, Letterbox(4, 2, 4, 2), {same.data(), 4, 2, 16}, columns);
    EXPECT_EQ(same, pixels);
}

// At scales that are not whole numbers, up and down, with bars on either axis, every pixel of
// the window against a plain formula: inside the picture the source pixel under the centre of
// the window pixel, black elsewhere.
TEST(Letterbox, NonIntegerScalesTakeThePixelUnderEachCentre) {
    const struct {
        int frameWidth, frameHeight, windowWidth, windowHeight;
    } cases[] = {
        {7, 5, 17, 9},    // up about 1.8, bars left and right
        {7, 5, 10, 13},   // up about 1.4, bars above and below
        {16, 12, 11, 5},  // down about 0.4, bars left and right
        {16, 12, 9, 11},  // down about 0.56, bars above and below
        {5, 3, 13, 16},   // up 2.6, a tall bar below the picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight) + " in " +
                     std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < c.frameHeight; ++y) {
            for (int x = 0; x < c.frameWidth; ++x)
                pixels.push_back(0x10000u * static_cast<std::uint32_t>(y + 1) +
                                 static_cast<std::uint32_t>(x + 1));
        }
        const FrameView frame{c.frameWidth, c.frameHeight, c.frameWidth, pixels.data()};
        const int pitch = c.windowWidth + 3;
        std::vector<std::uint32_t> window(static_cast<std::size_t>(pitch * c.windowHeight),
                                          0xDEADu);
        const WindowPixels target{window.data(), c.windowWidth, c.windowHeight, pitch * 4};
        const Placement place =
            Letterbox(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
        ASSERT_TRUE(place.width < c.windowWidth || place.height < c.windowHeight);
        std::vector<int> columns;
        ClearBars(place, target);
        CopyScaled(frame, place, target, columns);
        for (int y = 0; y < c.windowHeight; ++y) {
            for (int x = 0; x < pitch; ++x) {
                std::uint32_t expected = 0;
                const int u = x - place.x, v = y - place.y;
                if (x >= c.windowWidth) {
                    expected = 0xDEADu;
                } else if (u >= 0 && u < place.width && v >= 0 && v < place.height) {
                    const auto sourceX =
                        static_cast<int>(std::floor((u + 0.5) * c.frameWidth / place.width));
                    const auto sourceY =
                        static_cast<int>(std::floor((v + 0.5) * c.frameHeight / place.height));
                    expected = pixels[static_cast<std::size_t>(sourceY * c.frameWidth + sourceX)];
                }
                ASSERT_EQ(window[static_cast<std::size_t>(y * pitch + x)], expected)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace vesk::platform

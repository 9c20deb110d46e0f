// A frame in a window of another shape: its place keeps the aspect, the copy lands there scaled
// with the nearest pixels, and only the bars outside it are painted black.
#include "platform/letterbox.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vesk::platform

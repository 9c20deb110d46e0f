// Format checks, device creation with profiles, and the mode list helpers.
#include "platform/display_system.h"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

using gfx::Format;
using gfx::Result;

ListedAdapter Desktop() {
    return {"Test adapter", {{640, 480, 60, Format::X8R8G8B8}}, {1920, 1080, 60, Format::X8R8G8B8}};
}

TEST(DisplaySystem, DepthChecksFollowTheProfile) {
    // D24S8 sits in the profile's first list and is refused, D24X8 is not listed and passes, a
    // colour format is no depth format, and adapter 1 does not exist beside adapter 0.
    ListedDisplaySystem system({Desktop()}, {{Format::D24S8, Format::D16}, {}, 4096});
    EXPECT_EQ(system.CheckDeviceFormat(0, Format::X8R8G8B8, UsageDepthStencil, Format::D24S8),
              Result::NotAvailable);
    EXPECT_EQ(system.CheckDeviceFormat(0, Format::X8R8G8B8, UsageDepthStencil, Format::D24X8),
              Result::Ok);
    EXPECT_EQ(system.CheckDeviceFormat(0, Format::X8R8G8B8, UsageDepthStencil, Format::X8R8G8B8),
              Result::NotAvailable);
    EXPECT_EQ(system.CheckDeviceFormat(1, Format::X8R8G8B8, UsageDepthStencil, Format::D24X8),
              Result::InvalidCall);
}

TEST(DisplaySystem, CreationAttemptsFailAsScriptedAndWindowedTakesTheClientSize) {
    // The profile's {1, 2} makes the first and second creation attempts fail; the third succeeds,
    // so three calls are counted, and 1024 comes back as maxTextureWidth.
    ListedDisplaySystem system({Desktop()}, {{}, {1, 2}, 1024});
    // p sets no back buffer width or height, so the windowed device takes the window's 320 × 200
    // and writes it back into p.
    DeviceWindow window{nullptr, 320, 200};
    gfx::PresentParameters p;
    p.backBufferFormat = Format::X8R8G8B8;
    gfx::Device* device = nullptr;
    EXPECT_NE(system.CreateDevice(0, window, 0x44, &p, &device), Result::Ok);
    EXPECT_NE(system.CreateDevice(0, window, 0x84, &p, &device), Result::Ok);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(system.CreateDevice(0, window, 0x24, &p, &device), Result::Ok);
    EXPECT_EQ(system.CreateDeviceCalls(), 3);
    EXPECT_EQ(p.backBufferWidth, 320u);
    EXPECT_EQ(device->BackBufferWidth(), 320u);
    EXPECT_EQ(device->BackBufferHeight(), 200u);
    gfx::Capabilities caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.maxTextureWidth, 1024u);
    device->Release();
    // Exactly one vertex-processing bit.
    EXPECT_EQ(system.CreateDevice(0, window, 0x04, &p, &device), Result::InvalidCall);
    EXPECT_EQ(system.CreateDevice(0, window, 0x64, &p, &device), Result::InvalidCall);
}

TEST(DisplaySystem, PixelLayoutsMapToFormats) {
    EXPECT_EQ(DisplayFormatOf(32, 0xFF0000, 0xFF00, 0xFF), Format::X8R8G8B8);
    // 24 bits with the same masks are still X8R8G8B8.
    EXPECT_EQ(DisplayFormatOf(24, 0xFF0000, 0xFF00, 0xFF), Format::X8R8G8B8);
    EXPECT_EQ(DisplayFormatOf(16, 0xF800, 0x07E0, 0x001F), Format::R5G6B5);
    // The 0x7C00 red mask, and red swapped with blue, both map to Other.
    EXPECT_EQ(DisplayFormatOf(16, 0x7C00, 0x03E0, 0x001F), Format::Other);
    EXPECT_EQ(DisplayFormatOf(32, 0xFF, 0xFF00, 0xFF0000), Format::Other);
}

TEST(DisplaySystem, StandardModesBelowTheDesktopJoinTheList) {
    DisplayMode desktop{1024, 768, 75, Format::X8R8G8B8};
    auto modes = WithStandardModes(
        {{1024, 768, 75, Format::X8R8G8B8}, {800, 600, 60, Format::R5G6B5}}, desktop);
    std::vector<std::tuple<int, int, int>> got;
    for (const auto& m : modes) {
        got.emplace_back(m.width, m.height, m.refreshRate);
    }
    // 1280 × 720 does not fit; 1024 × 768 at 75 Hz is not listed twice.
    std::vector<std::tuple<int, int, int>> expected = {
        {1024, 768, 75}, {800, 600, 75}, {800, 600, 60}, {640, 480, 75}};
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vesk::platform

// The GL backend's objects made again (what a page does when the browser gives a lost WebGL
// context back): textures come back from the texels the device keeps, and the frame drawn after
// is the frame drawn before.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

std::vector<std::uint32_t> DrawTexturedFrame(TestDevice& device, gfx::Texture* texture) {
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF202020, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device.Quad(2, 2, 14, 14, 0xFFFFFFFF);
    device.Quad(4, 4, 10, 10, 0x80FFFFFF);  // a second draw with the same program
    return device.Pixels();
}

TEST(GlRecreate, TheFrameAfterRecreatingTheObjectsIsTheFrameBefore) {
    TestDevice device(16, 16, gfx::Format::X8R8G8B8, Backend::OpenGl);
    if (!device.Available())
        GTEST_SKIP() << device.Unavailable();
    gfx::Texture* checker =
        device.MakeTexture(4, 1, [](std::uint32_t, std::uint32_t x, std::uint32_t y) {
            return ((x + y) % 2 == 0) ? 0xFFFF0000u : 0xFF0000FFu;
        });
    const std::vector<std::uint32_t> before = DrawTexturedFrame(device, checker);
    ASSERT_TRUE(device->RecreateBackendObjects());
    const std::vector<std::uint32_t> after = DrawTexturedFrame(device, checker);
    EXPECT_EQ(after, before);
    // The checker's red and blue are both there: the texture came back, not a blank one.
    const auto count = [&after](std::uint32_t rgb) {
        return std::count_if(after.begin(), after.end(),
                             [rgb](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == rgb; });
    };
    EXPECT_GT(count(0xFF0000), 0);
    EXPECT_GT(count(0x0000FF), 0);
    checker->Release();
}

}  // namespace
}  // namespace vesk::test

// A rehearsal: draws only announced to the backend, which builds their programs there and
// then (OpenGL, drawing each where no pixel is), and leaves no trace: no pixel, no state, no
// state block changed.
#include <gtest/gtest.h>

#include "tests/platform/device_fixture.h"

namespace vesk {
namespace {

using gfx::RenderState;
using test::TestDevice;

// Draws of three programs (plain, textured and alpha-tested, flat), clears and a present.
void Rehearsed(TestDevice& d, gfx::Texture* texture) {
    (*d).Clear(gfx::ClearTarget, 0xFFFF0000, 1.0f, 0);
    d.Quad(0, 0, 8, 8, 0xFF00FF00);
    (*d).SetTexture(0, texture);
    (*d).SetRenderState(RenderState::AlphaTestEnable, 1);
    (*d).SetRenderState(RenderState::AlphaFunc, gfx::Compare::Greater);
    d.Quad(4, 4, 12, 12, 0xFFFFFFFF);
    (*d).SetTexture(0, nullptr);
    (*d).SetRenderState(RenderState::AlphaTestEnable, 0);
    (*d).SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
    d.Quad(8, 8, 16, 16, 0xFF0000FF);
    (*d).Present();
}

TEST(DeviceRehearsal, OpenGlBuildsTheProgramsAndLeavesNoTrace) {
    gfx::GlCounts counts;
    TestDevice d(16, 16, gfx::Format::X8R8G8B8, test::Backend::OpenGl, {.counts = &counts});
    if (!d.Available())
        GTEST_SKIP() << "no OpenGL here";
    gfx::Texture* texture =
        d.MakeTexture(4, 1, [](std::uint32_t, std::uint32_t, std::uint32_t) { return ~0u; });
    (*d).SetRenderState(RenderState::AlphaRef, 0x40);
    gfx::StateBlockHandle block = 0;
    (*d).BeginStateBlock();
    (*d).SetRenderState(RenderState::AlphaRef, 0x40);
    ASSERT_EQ((*d).EndStateBlock(&block), gfx::Result::Ok);
    const auto before = d.Pixels();
    const std::uint64_t built = counts.programsBuilt;

    ASSERT_TRUE((*d).Rehearse([&] {
        Rehearsed(d, texture);
        (*d).SetRenderState(RenderState::AlphaRef, 0x90);
        (*d).CaptureStateBlock(block);
    }));
    EXPECT_EQ(d.Pixels(), before) << "a rehearsal draws nothing";
    // Each draw went to GL once, where no pixel is, for drivers that build code at a first draw.
    EXPECT_EQ(counts.drawCalls, 3u);
    EXPECT_EQ(counts.programsBuilt, built + 3);
    std::uint32_t value = 0;
    (*d).GetRenderState(RenderState::ShadeMode, &value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(gfx::ShadeMode::Gouraud));
    // The block captured during the rehearsal holds what it held before.
    (*d).SetRenderState(RenderState::AlphaRef, 0x10);
    (*d).ApplyStateBlock(block);
    (*d).GetRenderState(RenderState::AlphaRef, &value);
    EXPECT_EQ(value, 0x40u);
    (*d).SetRenderState(RenderState::AlphaRef, 0);

    // The real frame needs no program it does not have, and draws the rehearsed draws.
    Rehearsed(d, texture);
    const auto drawn = d.Pixels();
    EXPECT_EQ(counts.programsBuilt, built + 3);
    EXPECT_EQ(drawn[1 * 16 + 1] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(drawn[6 * 16 + 6] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(drawn[14 * 16 + 14] & 0xFFFFFF, 0x0000FFu);
    (*d).DeleteStateBlock(block);
    texture->Release();
}

TEST(DeviceRehearsal, TheSoftwareDeviceRunsNothing) {
    TestDevice d(16, 16);
    bool ran = false;
    EXPECT_FALSE((*d).Rehearse([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vesk

// Recording, capturing, applying and deleting state blocks.
#include <gtest/gtest.h>

#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::RenderState;
using gfx::Result;

// Reads one render state; value starts at zero, so a call that leaves it unwritten reads as 0.
std::uint32_t Get(TestDevice& d, RenderState state) {
    std::uint32_t value = 0;
    d->GetRenderState(state, &value);
    return value;
}

TEST(StateBlock, RecordsWithoutApplyingThenAppliesExactlyItsStates) {
    TestDevice d;
    // Known starting values, each opposite to what the block records, so the checks can tell
    // whether recording or applying reached the device.
    d->SetRenderState(RenderState::ZEnable, 1);
    d->SetRenderState(RenderState::AlphaBlendEnable, 0);
    d->SetRenderState(RenderState::FogEnable, 0);

    ASSERT_EQ(d->BeginStateBlock(), Result::Ok);
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    gfx::StateBlockHandle block = 0;
    ASSERT_EQ(d->EndStateBlock(&block), Result::Ok);
    EXPECT_NE(block, 0u);
    // Recording changed nothing.
    EXPECT_EQ(Get(d, RenderState::ZEnable), 1u);
    EXPECT_EQ(Get(d, RenderState::AlphaBlendEnable), 0u);

    // Fog changes between recording and applying, so the later check can tell an untouched state
    // (1) from one the block restored (0).
    d->SetRenderState(RenderState::FogEnable, 1);
    ASSERT_EQ(d->ApplyStateBlock(block), Result::Ok);
    EXPECT_EQ(Get(d, RenderState::ZEnable), 0u);
    EXPECT_EQ(Get(d, RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(Get(d, RenderState::FogEnable), 1u);  // not in the block: untouched

    // Capture refreshes only the held states from the device.
    d->SetRenderState(RenderState::ZEnable, 1);
    d->SetRenderState(RenderState::AlphaBlendEnable, 0);
    d->SetRenderState(RenderState::FogEnable, 0);
    // Capture stores the current 1 and 0 into the block's two held states; fog is not held, so it
    // keeps the 1 set just after.
    ASSERT_EQ(d->CaptureStateBlock(block), Result::Ok);
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::FogEnable, 1);
    d->ApplyStateBlock(block);
    EXPECT_EQ(Get(d, RenderState::ZEnable), 1u);
    EXPECT_EQ(Get(d, RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(Get(d, RenderState::FogEnable), 1u);

    EXPECT_EQ(d->DeleteStateBlock(block), Result::Ok);
    EXPECT_EQ(d->ApplyStateBlock(block), Result::InvalidCall);
}

TEST(StateBlock, TexturesAndStageStatesSaveAndRestore) {
    TestDevice d;
    gfx::Texture* atlas = d.MakeTexture(4, 1, [](auto, auto, auto) { return 0xFF00FF00u; });
    gfx::Texture* other = d.MakeTexture(4, 1, [](auto, auto, auto) { return 0xFFFF0000u; });
    gfx::StateBlockHandle saved = 0, text = 0;
    // Both blocks record the same entries, stage 0's texture and colour op, so saved holds those
    // slots for the capture below to overwrite with the caller's values.
    for (auto* block : {&saved, &text}) {
        d->BeginStateBlock();
        d->SetTexture(0, atlas);
        d->SetTextureStageState(0, gfx::StageState::ColourOp, gfx::TextureOp::SelectArg1);
        d->EndStateBlock(block);
    }
    d->SetTexture(0, other);
    d->CaptureStateBlock(saved);  // the caller's texture and op
    // With SelectArg1 only the texture's colour is drawn, so the quad's blue vertex colour gives
    // way to the atlas green.
    d->ApplyStateBlock(text);
    d.Quad(0, 0, 4, 4, 0xFF0000FF);
    EXPECT_EQ(d.Rgb(1, 1), 0x00FF00u);
    // Red 0xFF scaled by the vertex's 0x80 gives 0x80, and green and blue stay 0, so the pixel is
    // 0x800000.
    d->ApplyStateBlock(saved);
    d.Quad(0, 0, 4, 4, 0xFF808080);
    EXPECT_EQ(d.Rgb(1, 1), 0x800000u);  // modulate again, with the caller's texture

    // A texture held by a block outlives its owner's release.
    atlas->Release();
    d->ApplyStateBlock(text);
    d.Quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(d.Rgb(1, 1), 0x00FF00u);
    d->DeleteStateBlock(text);
    d->DeleteStateBlock(saved);
    d->SetTexture(0, nullptr);
    other->Release();
}

TEST(StateBlock, CaptureApplyAndDeleteFailWhileRecording) {
    TestDevice d;
    gfx::StateBlockHandle block = 0;
    // An empty block is recorded first so a real handle exists for capture, apply and delete to be
    // refused while a second recording is open.
    d->BeginStateBlock();
    d->EndStateBlock(&block);
    ASSERT_EQ(d->BeginStateBlock(), Result::Ok);
    EXPECT_EQ(d->BeginStateBlock(), Result::InvalidCall);
    EXPECT_EQ(d->CaptureStateBlock(block), Result::InvalidCall);
    EXPECT_EQ(d->ApplyStateBlock(block), Result::InvalidCall);
    EXPECT_EQ(d->DeleteStateBlock(block), Result::InvalidCall);
    gfx::StateBlockHandle second = 0;
    // Ending closes the recording, so a second end finds none open and fails.
    EXPECT_EQ(d->EndStateBlock(&second), Result::Ok);
    EXPECT_EQ(d->EndStateBlock(&second), Result::InvalidCall);
    EXPECT_EQ(d->CaptureStateBlock(12345), Result::InvalidCall);
}

}  // namespace
}  // namespace vesk::test

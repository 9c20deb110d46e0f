// Resources, frames, threads and the calls' failure results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/presenter.h"
#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::Result;

TEST(DeviceResources, TextureChainsLocksAndLimits) {
    gfx::PresentParameters p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 8;
    // No presenter; the third argument comes back below as caps.maxTextureWidth, 512.
    auto* device = new gfx::Device(p, nullptr, 512);
    gfx::Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 256, 0, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              Result::Ok);
    // Levels 0 asks for the full chain: 256, 128, … 1 is nine levels, the last one 1 × 1.
    EXPECT_EQ(t->GetLevelCount(), 9u);
    EXPECT_EQ(t->Width(8), 1u);
    gfx::LockedRect rect{};
    ASSERT_EQ(t->LockRect(1, &rect), Result::Ok);
    // Level 1 is 128 texels wide at 4 bytes each, so its pitch is 512.
    EXPECT_EQ(rect.pitch, 128 * 4);
    EXPECT_EQ(t->LockRect(1, &rect), Result::InvalidCall);  // already locked
    EXPECT_EQ(t->UnlockRect(1), Result::Ok);
    EXPECT_EQ(t->UnlockRect(1), Result::InvalidCall);
    // Levels run 0 to 8, so 9 is past the chain.
    EXPECT_EQ(t->LockRect(9, &rect), Result::InvalidCall);
    t->Release();

    gfx::Texture* glyphs = nullptr;
    ASSERT_EQ(
        device->CreateTexture(512, 512, 1, 0, gfx::Format::A4R4G4B4, gfx::Pool::Managed, &glyphs),
        Result::Ok);
    ASSERT_EQ(glyphs->LockRect(0, &rect), Result::Ok);
    // A4R4G4B4 takes 2 bytes per texel: 512 × 2 = 1024.
    EXPECT_EQ(rect.pitch, 1024);
    glyphs->UnlockRect(0);
    glyphs->Release();

    gfx::Texture* none = nullptr;
    EXPECT_NE(
        device->CreateTexture(1024, 1024, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &none),
        Result::Ok);  // above the maximum size
    EXPECT_NE(
        device->CreateTexture(100, 64, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &none),
        Result::Ok);  // not a power of two
    // Neither failed call writes a texture out.
    EXPECT_EQ(none, nullptr);
    gfx::Capabilities caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.maxTextureWidth, 512u);
    EXPECT_TRUE(caps.alphaCompareCaps & gfx::CompareCapsGreaterEqual);

    gfx::VertexBuffer* vb = nullptr;
    // 8400 bytes, so the locks below probe the end of the buffer exactly.
    ASSERT_EQ(device->CreateVertexBuffer(8400, gfx::UsageWriteOnly | gfx::UsageDynamic, 0,
                                         gfx::Pool::Default, &vb),
              Result::Ok);
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(8000, 0, &data), Result::Ok);  // size 0: to the end
    vb->Unlock();
    // 8000 + 401 = 8401 is one byte past the 8400, so the range is refused.
    EXPECT_EQ(vb->Lock(8000, 401, &data), Result::InvalidCall);
    device->Release();
    // Released after its device: still safe.
    vb->Release();
}

TEST(DeviceResources, RefusesUnknownVertexFormatsAndOutOfRangeDraws) {
    TestDevice d;
    // The value is refused as a vertex format and the call fails.
    EXPECT_EQ(d->SetVertexShader(0x142), Result::InvalidCall);
    gfx::VertexBuffer* vb = nullptr;
    // 3 × 28 bytes: room for exactly one screen-vertex triangle.
    d->CreateVertexBuffer(3 * 28, 0, 0, gfx::Pool::Managed, &vb);
    d->SetVertexShader(gfx::VertexFormatScreen);
    d->SetStreamSource(0, vb, 28);
    EXPECT_EQ(d->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 1), Result::Ok);
    // Starting at vertex 1, one triangle needs vertex 3, one past the buffer.
    EXPECT_EQ(d->DrawPrimitive(gfx::PrimitiveType::TriangleList, 1, 1), Result::InvalidCall);
    // An index past the vertex buffer drops its triangle, not the process.
    gfx::IndexBuffer* ib = nullptr;
    d->CreateIndexBuffer(6 * 2, 0, gfx::Pool::Managed, &ib);
    void* data = nullptr;
    ib->Lock(0, 0, &data);
    // The second triangle's 60000 points far past the three vertices in the buffer.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 1, 60000};
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    d->SetIndices(ib, 0);
    // Two triangles from index 0: the first draws, the second is dropped, and the call still
    // succeeds.
    EXPECT_EQ(d->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 3, 0, 2), Result::Ok);
    // From index 3, two triangles need indices 3 to 8, past the six in the buffer, so the range
    // itself is refused.
    EXPECT_EQ(d->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 3, 3, 2),
              Result::InvalidCall);
    // Unbound before the buffers are released.
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST(DeviceFrame, ClearFlagsViewportAndPresent) {
    platform::MemoryPresenter presenter;
    gfx::PresentParameters p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 4;
    p.autoDepthStencilFormat = gfx::Format::D16;  // no stencil bits
    auto* device = new gfx::Device(p, &presenter);
    device->BeginScene();
    // A stencil flag without stencil bits does not stop the rest of the clear.
    EXPECT_EQ(
        device->Clear(gfx::ClearTarget | gfx::ClearDepth | gfx::ClearStencil, 0x123456, 1.0f, 0),
        Result::Ok);
    // x 2, y 1, 3 wide, 2 high: as the checks below trace, the clear covers columns 2 to 4 of rows
    // 1 and 2, e.g. (4, 2) cleared and (5, 2) not.
    device->SetViewport({2, 1, 3, 2, 0, 1});
    device->Clear(gfx::ClearTarget, 0xFFABCDEF, 1.0f, 0);
    device->EndScene();
    device->Present();
    int w = 0, h = 0;
    auto frame = presenter.LastFrame(&w, &h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    // Pixel (0, 0) lies outside the viewport and keeps the first clear's colour.
    EXPECT_EQ(frame[0] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(frame[1 * 8 + 2] & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(frame[2 * 8 + 4] & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(frame[2 * 8 + 5] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(frame[3 * 8 + 2] & 0xFFFFFF, 0x123456u);
    // The back buffer keeps its content after present.
    device->Present();
    // A second present of the unchanged back buffer gives an equal frame and counts a second
    // frame.
    EXPECT_EQ(presenter.LastFrame(), frame);
    EXPECT_EQ(presenter.FrameCount(), 2);
    device->Release();
}

TEST(DeviceThreads, FillModeChangesFromAnotherThreadDuringDrawing) {
    TestDevice d(256, 256);
    std::atomic<bool> done{false};
    std::thread other([&] {
        // Alternates the fill mode between 2 and 3 as fast as it can while the main thread draws.
        std::uint32_t mode = 2;
        while (!done.load()) {
            d->SetRenderState(gfx::RenderState::FillMode, mode);
            mode = mode == 2 ? 3 : 2;
        }
        // Leaves the mode at 3 before the thread ends, so the final quad is drawn in that mode.
        d->SetRenderState(gfx::RenderState::FillMode, 3);
    });
    for (int i = 0; i < 200; ++i)
        d.Quad(0, 0, 256, 256, 0xFF000000u | (i * 0x010101));
    done.store(true);
    // Joined before the final quad, so no state change can land during it.
    other.join();
    // Whatever the interleaving, every call ran whole: the last solid quad covers everything.
    d.Quad(0, 0, 256, 256, 0xFF336699);
    for (std::uint32_t p : d.Pixels())
        ASSERT_EQ(p & 0xFFFFFF, 0x336699u);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// A presenter that, like a window showing frames on the main thread, waits in Present until
// another thread has got a device call through.
class WaitingPresenter : public platform::Presenter {
  public:
    // Marks itself presenting, wakes the waiter, then waits up to five seconds for CallDone;
    // released_ takes the predicate's value, so it is false only on a timeout.
    void Present(const platform::FrameView&) override {
        std::unique_lock lock(mutex_);
        presenting_ = true;
        wake_.notify_all();
        released_ = wake_.wait_for(lock, std::chrono::seconds(5), [&] { return callDone_; });
    }
    // Blocks until Present has started on the other thread.
    void WaitUntilPresenting() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return presenting_; });
    }
    void CallDone() {
        std::lock_guard lock(mutex_);
        callDone_ = true;
        wake_.notify_all();
    }
    bool Released() {
        std::lock_guard lock(mutex_);
        return released_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool presenting_ = false;
    bool callDone_ = false;
    bool released_ = false;
};

// If Present held the device while the presenter waited, SetRenderState would block, CallDone
// would never run, and Present would time out with Released() false.
TEST(DeviceThreads, APresenterWaitingForAnotherThreadDoesNotBlockItsCalls) {
    WaitingPresenter presenter;
    gfx::PresentParameters p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 8;
    auto* device = new gfx::Device(p, &presenter);
    std::thread show([&] { device->Present(); });
    presenter.WaitUntilPresenting();
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Wireframe);
    presenter.CallDone();
    show.join();
    EXPECT_TRUE(presenter.Released());
    device->Release();
}

// The presenter reads the back buffer itself: a clear and a draw that another thread gets
// through (and reads back) while it does must not change what it is reading, and must still
// land in the back buffer.
TEST(DeviceThreads, AFrameDrawnWhilePresentingLeavesThePresentedFrameAlone) {
    class ClearingPresenter : public platform::Presenter {
      public:
        // Reads pixel 0 of the frame being presented, runs a clear and a quad on another thread
        // and joins it, then reads pixel 0 again; had those calls waited for Present to end, the
        // join would never return.
        void Present(const platform::FrameView& frame) override {
            before = frame.pixels[0] & 0xFFFFFF;
            std::thread other([&] {
                device->Clear(gfx::ClearTarget, 0x00FF00, 1.0f, 0);
                // A 4 × 4 quad at the top left in blue, 0x0000FF once alpha is masked.
                const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF0000FF, 0, 0},
                                              {4, 0, 0.5f, 1, 0xFF0000FF, 0, 0},
                                              {4, 4, 0.5f, 1, 0xFF0000FF, 0, 0},
                                              {0, 4, 0.5f, 1, 0xFF0000FF, 0, 0}};
                device->SetVertexShader(gfx::VertexFormatScreen);
                device->BeginScene();
                device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, quad,
                                        sizeof(ScreenVertex));
                device->EndScene();
                std::vector<std::uint32_t> pixels(64);
                device->ReadBackBuffer(pixels.data());
            });
            other.join();
            after = frame.pixels[0] & 0xFFFFFF;
        }
        gfx::Device* device = nullptr;
        std::uint32_t before = 0, after = 0;
    } presenter;
    gfx::PresentParameters p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 8;
    auto* device = new gfx::Device(p, &presenter);
    presenter.device = device;
    // Red across the whole back buffer, and so in the frame the presenter reads.
    device->Clear(gfx::ClearTarget, 0xFF0000, 1.0f, 0);
    device->Present();
    EXPECT_EQ(presenter.before, 0xFF0000u);
    EXPECT_EQ(presenter.after, 0xFF0000u);
    std::vector<std::uint32_t> pixels(64);
    device->ReadBackBuffer(pixels.data());
    // The quad drawn during Present is in the back buffer at (0, 0), and the green clear at (7, 7)
    // outside it.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[7 * 8 + 7] & 0xFFFFFF, 0x00FF00u);
    device->Release();
}

}  // namespace
}  // namespace vesk::test

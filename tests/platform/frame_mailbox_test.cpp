// The hand-over between the presenting thread and the main thread: frames are drawn onto pixels
// the main thread opened, each only after the one before it is on screen; the main thread's own
// frames wait for nobody; a window without pixels drops frames; Drop makes the next frame open
// new pixels; Close releases a waiting presenter.
#include "platform/frame_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vesk::platform {
namespace {

struct RecordingPixels final : FramePixels {
    bool available = true;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> opened{0};
    std::atomic<bool> openedElsewhere{false};
    std::vector<std::uint32_t> drawn;  // the first pixel of each frame drawn

    bool Open() override {
        if (std::this_thread::get_id() != mainThread)
            openedElsewhere = true;
        ++opened;
        return available;
    }
    void Draw(const FrameView& frame) override { drawn.push_back(frame.At(0, 0)); }
};

FrameView ViewOf(const std::vector<std::uint32_t>& pixels) {
    return {static_cast<int>(pixels.size()), 1, static_cast<int>(pixels.size()), pixels.data()};
}

// The main thread's loop: serves wake-ups until `done`, showing every drawn frame.
void Serve(FrameMailbox& mailbox, std::atomic<int>& wakes, const std::atomic<bool>& done,
           std::atomic<int>* shown = nullptr) {
    while (!done.load() || wakes.load() > 0) {
        if (wakes.load() == 0) {
            std::this_thread::yield();
            continue;
        }
        --wakes;
        if (mailbox.Service()) {
            mailbox.Shown();
            if (shown)
                ++*shown;
        }
    }
}

TEST(FrameMailbox, FramesAreDrawnInOrderOnPixelsTheMainThreadOpened) {
    RecordingPixels pixels;
    std::atomic<int> wakes{0};
    FrameMailbox mailbox(pixels, [&] { ++wakes; });
    std::atomic<bool> done{false};
    std::thread show([&] {
        std::vector<std::uint32_t> frame(3);
        for (std::uint32_t n = 1; n <= 300; ++n) {
            frame.assign(3, n);
            mailbox.Present(ViewOf(frame));
            frame.assign(3, 0);  // the view is the caller's again
        }
        done = true;
    });
    Serve(mailbox, wakes, done);
    show.join();
    ASSERT_EQ(pixels.drawn.size(), 300u);
    for (std::uint32_t n = 1; n <= 300; ++n)
        ASSERT_EQ(pixels.drawn[n - 1], n);
    EXPECT_EQ(pixels.opened.load(), 1);
    EXPECT_FALSE(pixels.openedElsewhere.load());
}

TEST(FrameMailbox, TheNextFrameWaitsUntilTheLastIsShown) {
    RecordingPixels pixels;
    std::atomic<int> wakes{0};
    FrameMailbox mailbox(pixels, [&] { ++wakes; });
    std::atomic<int> presented{0};
    std::thread show([&] {
        std::vector<std::uint32_t> frame{7};
        for (int n = 0; n < 2; ++n) {
            mailbox.Present(ViewOf(frame));
            ++presented;
        }
    });
    // Opens the pixels, then sees the first frame drawn, and does not show it yet.
    while (presented.load() < 1) {
        mailbox.Service();
        std::this_thread::yield();
    }
    EXPECT_TRUE(mailbox.Service());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(presented.load(), 1) << "a frame was drawn over one not yet shown";
    mailbox.Shown();
    show.join();
    EXPECT_EQ(pixels.drawn.size(), 2u);
}

TEST(FrameMailbox, MainThreadFramesWaitForNobodyAndDropReopens) {
    RecordingPixels pixels;
    std::atomic<int> wakes{0};
    FrameMailbox mailbox(pixels, [&] { ++wakes; });
    std::vector<std::uint32_t> frame{5};
    mailbox.Present(ViewOf(frame));  // opens the pixels itself
    frame[0] = 6;
    mailbox.Present(ViewOf(frame));  // not shown yet: drawn over, on this thread nobody waits
    EXPECT_EQ(pixels.drawn, (std::vector<std::uint32_t>{5, 6}));
    EXPECT_TRUE(mailbox.Service());
    mailbox.Shown();
    EXPECT_FALSE(mailbox.Service());
    mailbox.Drop();  // the window changed size
    mailbox.Present(ViewOf(frame));
    EXPECT_EQ(pixels.opened.load(), 2);
}

// A resize drops the pixels with a frame drawn on them and not yet shown: that frame is gone,
// and nothing is offered to the screen until the next frame is drawn on the new pixels.
TEST(FrameMailbox, AfterADropNoFrameIsOfferedUntilOneIsDrawnOnNewPixels) {
    RecordingPixels pixels;
    std::atomic<int> wakes{0};
    FrameMailbox mailbox(pixels, [&] { ++wakes; });
    std::vector<std::uint32_t> dropped{1};
    mailbox.Present(ViewOf(dropped));
    mailbox.Drop();
    EXPECT_FALSE(mailbox.Service()) << "the dropped frame was offered";
    wakes = 0;
    std::atomic<bool> presented{false};
    std::thread show([&] {
        std::vector<std::uint32_t> next{2};
        mailbox.Present(ViewOf(next));
        presented = true;
    });
    // The next frame asks for new pixels; the call that opens them has no frame to offer yet.
    while (wakes.load() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(mailbox.Service()) << "a frame was offered before one was drawn";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!presented.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(presented.load()) << "the next frame waits for a frame that was dropped";
    const bool offered = mailbox.Service();
    mailbox.Close();  // releases the presenter when it is still waiting
    show.join();
    EXPECT_TRUE(offered);
    EXPECT_EQ(pixels.drawn, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(pixels.opened.load(), 2);
}

TEST(FrameMailbox, WithoutPixelsFramesAreDroppedAndCloseReleasesAPresenter) {
    {
        RecordingPixels pixels;
        pixels.available = false;
        std::atomic<int> wakes{0};
        FrameMailbox mailbox(pixels, [&] { ++wakes; });
        std::atomic<bool> done{false};
        std::thread show([&] {
            std::vector<std::uint32_t> frame{1};
            for (int n = 0; n < 5; ++n)
                mailbox.Present(ViewOf(frame));
            done = true;
        });
        Serve(mailbox, wakes, done);
        show.join();
        EXPECT_TRUE(pixels.drawn.empty());
        EXPECT_EQ(pixels.opened.load(), 1);
    }
    RecordingPixels pixels;
    std::atomic<int> wakes{0};
    FrameMailbox mailbox(pixels, [&] { ++wakes; });
    std::vector<std::uint32_t> frame{8};
    mailbox.Present(ViewOf(frame));  // drawn, never shown: the next one waits
    std::thread show([&] { mailbox.Present(ViewOf(frame)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mailbox.Close();
    show.join();
    EXPECT_EQ(pixels.drawn.size(), 1u);
    EXPECT_FALSE(mailbox.Service());
}

}  // namespace
}  // namespace vesk::platform

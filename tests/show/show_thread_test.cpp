// The show thread's frame loop on a virtual clock: loading frames, the title's purple clear up
// to and including 25.5 s, black after, the quit signal tested at the top of every frame.
#include "show/show_thread.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/presenter.h"
#include "show/show_run.h"

namespace vesk::show {
namespace {

constexpr int LoadingFrames = app::LoadingFrameCount;

// Drives the loop: after each frame it records the clear colour, moves the virtual clock to the
// next scripted time, and raises the quit signal after the last one.
class ScriptedTimeline final : public platform::Presenter {
  public:
    ScriptedTimeline(platform::VirtualClock& clock, app::ShowSignals& signals,
                     std::vector<double> times)
        : clock_(clock), signals_(signals), times_(std::move(times)) {}

    void Present(const platform::FrameView& frame) override {
        ++presents_;
        if (presents_ <= LoadingFrames)
            return;
        colours_.push_back(frame.At(frame.width / 2, frame.height / 2) & 0xFFFFFF);
        std::size_t next = colours_.size();
        if (next < times_.size()) {
            clock_.Set(times_[next]);
        } else {
            signals_.quitRequested.store(1);
        }
    }

    int presents_ = 0;
    std::vector<std::uint32_t> colours_;

  private:
    platform::VirtualClock& clock_;
    app::ShowSignals& signals_;
    std::vector<double> times_;
};

// Counts the sleeps the frame loop asks for.
class CountingClock final : public platform::Clock {
  public:
    std::uint32_t Milliseconds() override { return 0; }
    std::uint64_t Counter() override { return 0; }
    std::uint64_t CounterFrequency() override { return 1000; }
    void SleepMilliseconds(std::uint32_t) override { ++sleeps; }
    int sleeps = 0;
};

struct Rig {
    explicit Rig(platform::Presenter* presenter, bool windowed = true) {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 48;
        display.device = new gfx::Device(parameters, presenter);
        display.windowed = windowed;
    }
    ~Rig() { display.device->Release(); }

    app::Display display;
    app::ShowSettings settings;
    app::ShowSignals signals;
};

TEST(ShowThread, ClearsPurpleThroughTheTitleAndBlackAfter) {
    platform::VirtualClock clock(0.0);
    app::ShowSignals signals;
    ScriptedTimeline timeline(clock, signals, {0.0, 25.0, 25.5, 25.5 + 1.0 / 30.0, 100.0});
    Rig rig(&timeline);

    ShowContext context{&rig.display, &rig.settings, &signals, &clock};
    ShowThread(context);

    // The first part frame is all but black (the floor sees the device defaults); later part
    // frames draw the scene over black.
    ASSERT_EQ(timeline.colours_.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(timeline.colours_.begin(), timeline.colours_.begin() + 4),
              (std::vector<std::uint32_t>{TitleClearColour, TitleClearColour, TitleClearColour,
                                          0x000000}));
    EXPECT_NE(timeline.colours_[4], TitleClearColour);
    EXPECT_EQ(signals.showFinished.load(), 1);
}

TEST(ShowThread, TimeIsMeasuredFromTheEndOfLoading) {
    // The clock already reads 1000 s when loading ends: t starts at 0 from there.
    platform::VirtualClock clock(1000.0);
    app::ShowSignals signals;
    ScriptedTimeline timeline(clock, signals, {1000.0, 1025.5, 1025.6});
    Rig rig(&timeline);

    ShowContext context{&rig.display, &rig.settings, &signals, &clock};
    ShowThread(context);

    EXPECT_EQ(timeline.colours_,
              (std::vector<std::uint32_t>{TitleClearColour, TitleClearColour, 0x000000}));
}

TEST(ShowThread, QuitBeforeTheFirstFrameDrawsOnlyTheLoadingScreen) {
    platform::MemoryPresenter frames;
    Rig rig(&frames);
    platform::VirtualClock clock;
    rig.signals.quitRequested.store(1);

    ShowContext context{&rig.display, &rig.settings, &rig.signals, &clock};
    ShowThread(context);

    EXPECT_EQ(frames.FrameCount(), LoadingFrames);
    EXPECT_EQ(rig.signals.showFinished.load(), 1);
}

TEST(ShowThread, BackgroundModeSleepsOnlyWhenWindowed) {
    struct Case {
        bool windowed;
        bool backgroundMode;
        int sleepsPerFrame;
    };
    for (const Case& c :
         {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}, Case{false, false, 0}}) {
        CountingClock clock;
        app::ShowSignals signals;
        struct QuitAfter final : platform::Presenter {
            app::ShowSignals* signals = nullptr;
            int presents = 0;
            void Present(const platform::FrameView&) override {
                if (++presents == LoadingFrames + 4)
                    signals->quitRequested.store(1);
            }
        } quitAfter;
        quitAfter.signals = &signals;
        Rig rig(&quitAfter, c.windowed);
        rig.settings.backgroundMode = c.backgroundMode;

        ShowContext context{&rig.display, &rig.settings, &signals, &clock};
        ShowThread(context);

        EXPECT_EQ(clock.sleeps, 4 * c.sleepsPerFrame)
            << "windowed " << c.windowed << " background " << c.backgroundMode;
    }
}

// A caller on a virtual clock (the page's stills) moves its clock only for the steps that draw
// the show: the loading frames draw without it, and the show's time starts where the clock stood
// when the last of them was drawn.
TEST(ShowThread, StepsDrawTheLoadingFramesAndThenTheShowOnTheClock) {
    platform::MemoryPresenter frames;
    Rig rig(&frames);
    platform::VirtualClock clock(7.0);
    ShowContext context{&rig.display, &rig.settings, &rig.signals, &clock};
    ShowRun run(context);

    for (int step = 0; step < LoadingFrames; ++step) {
        EXPECT_FALSE(Loaded(run));
        EXPECT_EQ(ShowRunStep(run), StepDrawn::LoadingFrame) << step;
        EXPECT_EQ(frames.FrameCount(), step + 1);
    }
    EXPECT_TRUE(Loaded(run));
    EXPECT_EQ(run.start, 7.0);
    const auto centre = [&frames] {
        int width = 0;
        return frames.LastFrame(&width)[static_cast<std::size_t>(24 * width + 32)] & 0xFFFFFF;
    };
    EXPECT_EQ(ShowRunStep(run), StepDrawn::ShowFrame);
    EXPECT_EQ(centre(), TitleClearColour);
    clock.Set(7.0 + TitleEnd + 1.0);
    EXPECT_EQ(ShowRunStep(run), StepDrawn::ShowFrame);
    EXPECT_EQ(centre(), 0x000000u);
}

// The parts see the music's order and row as they are heard: the first flash (orders 3 and 4
// pass during the title) starts on the frame where the music is heard at row 0 of order 5,
// about 30.8 s, and no other frame around it starts one.
TEST(ShowRun, TheFirstFlashStartsWhereTheMusicIsHeardAtRowZeroOfOrderFive) {
    platform::MemoryPresenter frames;
    Rig rig(&frames);
    platform::VirtualClock clock;
    ShowContext context{&rig.display, &rig.settings, &rig.signals, &clock};
    ShowRun run(context);
    while (!Loaded(run))
        ShowRunStep(run);
    int flashes = 0;
    for (int frame = 0; frame <= 3 * 30; ++frame) {
        clock.Set(run.start + 30.0 + frame / 30.0);
        const music::MusicPosition heard = run.player->MusicPosition();
        ShowRunStep(run);
        if (run.parts.flashCount > flashes) {
            flashes = run.parts.flashCount;
            EXPECT_EQ(heard.orderIndex, 5) << "at " << 30.0 + frame / 30.0 << " s";
            EXPECT_EQ(heard.row, 0) << "at " << 30.0 + frame / 30.0 << " s";
        }
    }
    EXPECT_EQ(flashes, 1);
}

TEST(ShowThread, ReadsTheViewportSize) {
    Rig rig(nullptr);

    const ShowViewport viewport = ReadViewport(*rig.display.device);

    EXPECT_EQ(viewport.width, 64);
    EXPECT_EQ(viewport.height, 48);
    EXPECT_FLOAT_EQ(viewport.aspect, 0.75f);
}

}  // namespace
}  // namespace vesk::show

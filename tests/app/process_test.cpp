// The process path on a scripted window: start-up order, exit codes, the window's key handling,
// and a stop that leaves no thread running.
#include "app/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/show_clock.h"
#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/texture_table.h"
#include "show/show_thread.h"
#include "tests/support/scripted_show_window.h"
#include "tests/support/user_folders.h"

namespace vesk::app {
namespace {

// The start-up installs the show's font: into a temporary home, not the user's.
const std::filesystem::path& TestHome = vesk::test::UseTemporaryUserFolders();

using platform::Key;
using platform::ScriptedShowWindow;
using platform::WindowEvent;
using Kind = platform::WindowEvent::Kind;

// The present count at which the last loading frame goes out. The test that escapes during loading
// pushes Escape at exactly this count and expects no present after it.
constexpr int FramesBeforeShow = app::StartupPresents + app::LoadingFrameCount;

// The show thread as the program starts it, with its music on a quiet virtual output.
void RunQuietShow(Display& display, const ShowSettings& settings, ShowSignals& signals,
                  platform::Clock& clock) {
    // ShowThreadPlaying(nullptr) yields the show thread's body, which runs at once on the calling
    // thread. This gives RunQuietShow the signature that ProcessEnvironment::showThread takes, so
    // tests can assign it or call it from their own wrappers.
    show::ShowThreadPlaying(nullptr)(display, settings, signals, clock);
}

// An environment whose window is a scripted one the test keeps a pointer to.
struct ScriptedProcess {
    // Every hook set here captures this, so a ScriptedProcess must stay where it was built. A copy
    // or a move would leave the hooks writing into the original object.
    ScriptedProcess() {
        // The setup hook copies the test's settings into the process's choice and reports success.
        // Tests set settings before RunProcess, and the start-up goes on with exactly those
        // values.
        environment.runSetup = [this](platform::DisplaySystem*, ShowSettings& chosen) {
            chosen = settings;
            return true;
        };
        // Records the options the process asked for and keeps a non-owning pointer to the window.
        // Ownership passes to the caller. prepareWindow runs before the process gets the window
        // back, so events pushed there are queued ahead of anything the start-up does.
        environment.openWindow = [this](const platform::WindowOptions& options) {
            opened = options;
            auto made = std::make_unique<ScriptedShowWindow>(options.width, options.height);
            window = made.get();
            if (prepareWindow)
                prepareWindow(*window);
            return made;
        };
        environment.showThread = RunQuietShow;
        // The process reports through this object's signals, so tests can read quitRequested and
        // showFinished during and after RunProcess.
        environment.signals = &signals;
    }

    ShowSettings settings;
    ShowSignals signals;
    ProcessEnvironment environment;
    platform::WindowOptions opened;
    // Non-owning: the unique_ptr that openWindow returns owns the window.
    ScriptedShowWindow* window = nullptr;
    // Empty by default, in which case the window opens with an empty event queue.
    std::function<void(ScriptedShowWindow&)> prepareWindow;
};

// Escape as soon as the show thread starts, once the start-up is over: the stop then goes
// through the show thread's own ending.
void EscapeOnceTheShowThreadStarts(ScriptedProcess& process) {
    // The current showThread is captured by value when this is called. A test that replaces
    // showThread must do so before calling this, or the Escape wrapper would be lost.
    process.environment.showThread = [showThread = process.environment.showThread](
                                         Display& display, const ShowSettings& settings,
                                         ShowSignals& signals, platform::Clock& clock) {
        // The cast relies on display.window being the ScriptedShowWindow that openWindow made.
        // Escape is queued before the show starts, so the show's own event handling ends it.
        static_cast<ScriptedShowWindow&>(*display.window).Push({Kind::KeyDown, Key::Escape});
        showThread(display, settings, signals, clock);
    };
}

// A stop that arrives while the main thread makes the textures (Escape, the window's close;
// a stop signal reaches the window the same way) ends the start-up there: no more textures are
// made and the show thread never starts. Other keys wait for the show.
TEST(Process, AStopWhileTheTexturesAreMadeEndsTheStartUpThere) {
    // F2 does not stop the start-up. That case adds an Escape at the show thread's start, so every
    // case still returns exit code 1.
    const struct {
        const char* what;
        WindowEvent event;
        bool stops;
    } cases[] = {
        {"Escape", {Kind::KeyDown, Key::Escape}, true},
        {"close", {Kind::CloseRequest, Key::Other}, true},
        {"F2", {Kind::KeyDown, Key::F2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedProcess process;
        bool showThreadRan = false;
        process.environment.showThread = [&](Display& display, const ShowSettings& settings,
                                             ShowSignals& signals, platform::Clock& clock) {
            showThreadRan = true;
            RunQuietShow(display, settings, signals, clock);
        };
        if (!c.stops)
            EscapeOnceTheShowThreadStarts(process);
        // The event is queued the moment the window opens, so it is already waiting when the first
        // texture is made.
        process.prepareWindow = [&](ScriptedShowWindow& window) { window.Push(c.event); };
        // ShowTextures is global and earlier tests may have filled it. Resetting the count makes a
        // count of 0 after the run prove that no texture was made.
        assets::ShowTextures.count = 0;
        // A stop during start-up and a stop through the show both end with exit code 1.
        EXPECT_EQ(RunProcess(process.environment), 1);
        EXPECT_EQ(showThreadRan, !c.stops);
        if (c.stops)
            EXPECT_EQ(assets::ShowTextures.count, 0u);
        else
            EXPECT_GT(assets::ShowTextures.count, 0u);
    }
}

TEST(Process, EscapeDuringLoadingEndsBeforeTheFirstFrameWithExitCodeOne) {
    ScriptedProcess process;
    std::atomic<int> framesSeen{0};
    process.prepareWindow = [&](ScriptedShowWindow& window) {
        // The callback receives the running present count. The window is captured as a pointer so
        // the callback can push into it whenever a present happens.
        window.OnPresent([&, windowPointer = &window](int frameCount) {
            framesSeen = frameCount;
            if (frameCount == FramesBeforeShow) {
                // Escape arrives while the last loading frame is on its way to the screen.
                windowPointer->Push({Kind::KeyDown, Key::Escape});
                // The present does not return until the quit is recorded. The test therefore knows
                // the Escape was handled before any later frame could be presented, which the
                // frame check below relies on.
                while (process.signals.quitRequested.load() == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    };

    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_EQ(framesSeen.load(), FramesBeforeShow);
    // Even with a stop during loading, the show thread's ending runs and sets showFinished.
    EXPECT_EQ(process.signals.showFinished.load(), 1);
}

TEST(Process, CloseRequestStopsLikeEscape) {
    ScriptedProcess process;
    process.prepareWindow = [](ScriptedShowWindow& window) {
        window.Push({Kind::CloseRequest, Key::Other});
    };
    EXPECT_EQ(RunProcess(process.environment), 1);
}

// A missing window means no device. RunProcess returns -1 and never calls the show thread.
TEST(Process, NoWindowMeansNoDeviceExitCodeMinusOneAndNoShowThread) {
    ScriptedProcess process;
    bool showThreadRan = false;
    process.environment.openWindow = [](const platform::WindowOptions&) {
        return std::unique_ptr<platform::ShowWindow>();
    };
    process.environment.showThread = [&](Display&, const ShowSettings&, ShowSignals&,
                                         platform::Clock&) { showThreadRan = true; };
    EXPECT_EQ(RunProcess(process.environment), -1);
    EXPECT_FALSE(showThreadRan);
}

TEST(Process, CancelledSetupEndsWithExitCodeOne) {
    ScriptedProcess process;
    bool windowOpened = false;
    // A setup that returns false ends the run with 1 before any window is opened.
    process.environment.runSetup = [](platform::DisplaySystem*, ShowSettings&) { return false; };
    process.environment.openWindow = [&](const platform::WindowOptions&) {
        windowOpened = true;
        return std::unique_ptr<platform::ShowWindow>();
    };
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_FALSE(windowOpened);
}

TEST(Process, TheStopWaitsForTheShowThreadToReleaseWhatItOwns) {
    ScriptedProcess process;
    std::atomic<bool> released{false};
    // The delay after RunQuietShow stands in for work that follows showFinished. Seeing released
    // true after RunProcess returns shows the process joined the thread rather than returning at
    // showFinished.
    process.environment.showThread = [&](Display& display, const ShowSettings& settings,
                                         ShowSignals& signals, platform::Clock& clock) {
        RunQuietShow(display, settings, signals, clock);
        // Stands for the music player's destruction after showFinished.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
    };
    EscapeOnceTheShowThreadStarts(process);
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_TRUE(released.load());
}

// What the show thread still does after showFinished (the music player closing the sound
// device) happens while the device and the window exist: they go only after it is joined.
TEST(Process, TheDisplayOutlivesTheShowThread) {
    ScriptedProcess process;
    std::atomic<bool> displayThereAtTheEnd{false};
    process.environment.showThread = [&](Display& display, const ShowSettings& settings,
                                         ShowSignals& signals, platform::Clock& clock) {
        RunQuietShow(display, settings, signals, clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Checked after the delay, so both pointers must still be set well after showFinished.
        displayThereAtTheEnd = display.device != nullptr && display.window != nullptr;
    };
    EscapeOnceTheShowThreadStarts(process);
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_TRUE(displayThereAtTheEnd.load());
}

TEST(Process, StartUpBuildsTheCosineTableAndParsesTheEmbeddedArchive) {
    // Clearing the global table and archive first means whatever the show thread sees was rebuilt
    // by this run's start-up.
    assets::CosineTable.fill(0);
    assets::ShowArchive.records.clear();
    ScriptedProcess process;
    bool readyForTheShow = false;
    // The body skips the show entirely and only sets showFinished itself, which is enough to let
    // the process stop.
    process.environment.showThread = [&](Display&, const ShowSettings&, ShowSignals& signals,
                                         platform::Clock&) {
        // The table must hold 255 at index 0 and 0 at index 128. FindAsset must find the CIRC
        // chunk in the parsed archive.
        readyForTheShow = assets::CosineTable[0] == 255 && assets::CosineTable[128] == 0 &&
                          assets::FindAsset(assets::ShowArchive, assets::MakeAssetTag("CIRC"));
        signals.showFinished.store(1);
    };
    EscapeOnceTheShowThreadStarts(process);
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_TRUE(readyForTheShow);
}

// The settings passed out through runSetup must reach the window options unchanged: width, height
// and fullscreen.
TEST(Process, OpensTheWindowWithTheCaptionAndSettings) {
    ScriptedProcess process;
    process.settings.width = 800;
    process.settings.height = 600;
    process.settings.fullscreen = true;
    EscapeOnceTheShowThreadStarts(process);
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_EQ(process.opened.caption, "Vesk2002, where toruses are sexy");
    EXPECT_EQ(process.opened.width, 800);
    EXPECT_EQ(process.opened.height, 600);
    EXPECT_TRUE(process.opened.fullscreen);
}

// Each case builds its own 32×32 window and device and calls HandleShowWindowEvent directly,
// without running a process.
TEST(ShowWindowEvents, KeysAndCloseDoWhatTheWindowPromises) {
    struct Case {
        WindowEvent event;
        bool postsQuit;
        std::uint32_t fillMode;  // after the event, starting from solid
    };
    const auto solid = gfx::StateValue(gfx::FillMode::Solid);
    const auto wireframe = gfx::StateValue(gfx::FillMode::Wireframe);
    const Case cases[] = {
        {{Kind::KeyDown, Key::Escape}, true, solid},
        {{Kind::CloseRequest, Key::Other}, true, solid},
        {{Kind::KeyDown, Key::F2}, false, wireframe},
        {{Kind::KeyDown, Key::F1}, false, solid},
        {{Kind::KeyDown, Key::Other}, false, solid},
        {{Kind::Other, Key::Other}, false, solid},
    };
    for (const Case& c : cases) {
        Display display;
        auto window = std::make_unique<ScriptedShowWindow>(32, 32);
        ScriptedShowWindow* scripted = window.get();
        display.window = std::move(window);
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = 32;
        parameters.backBufferHeight = 32;
        display.device = new gfx::Device(parameters, nullptr);
        display.device->SetRenderState(gfx::RenderState::FillMode, solid);
        // F1 starts from wireframe. The expected solid then shows that F1 sets it back, rather
        // than merely leaving it alone.
        if (c.event.key == Key::F1) {
            display.device->SetRenderState(gfx::RenderState::FillMode, wireframe);
        }

        HandleShowWindowEvent(display, c.event);

        std::uint32_t fillMode = 0;
        display.device->GetRenderState(gfx::RenderState::FillMode, &fillMode);
        EXPECT_EQ(fillMode, c.fillMode);
        if (c.postsQuit) {
            // Escape and close do not end anything themselves: they post a Quit event into the
            // window's own queue.
            EXPECT_EQ(scripted->NextEvent().kind, Kind::Quit);
        }
        // Frees what this Display holds, including the device made with new above, before the next
        // case builds its own.
        ReleaseDisplay(display);
    }
}

TEST(Process, FullscreenHidesTheCursor) {
    ScriptedProcess process;
    process.settings.fullscreen = true;
    bool visibleAtStop = true;
    process.environment.showThread = [&](Display& display, const ShowSettings& settings,
                                         ShowSignals& signals, platform::Clock& clock) {
        // The cursor state is read as the show thread starts, so fullscreen must have hidden it
        // during start-up.
        visibleAtStop = static_cast<ScriptedShowWindow*>(display.window.get())->CursorVisible();
        RunQuietShow(display, settings, signals, clock);
    };
    EscapeOnceTheShowThreadStarts(process);
    EXPECT_EQ(RunProcess(process.environment), 1);
    EXPECT_FALSE(visibleAtStop);
}

}  // namespace
}  // namespace vesk::app

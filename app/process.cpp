// Start-up in a fixed order (settings, display, resources, blank frames, show thread), then the
// message loop, then the stop, which waits for the show thread before anything is released.
#include "app/process.h"

#include <thread>

#include "app/frame.h"
#include "app/show_clock.h"
#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "text/glyph_atlas.h"
#include "text/screen_font.h"

namespace vesk::app {

namespace {

constexpr const char* ShowCaption = "Vesk2002, where toruses are sexy";

// Cleared and presented frames, and one more clear, so no stale picture shows before the first
// frame.
void BlankSwapChain(gfx::Device& device) {
    const std::uint32_t all = gfx::ClearTarget | gfx::ClearDepth | gfx::ClearStencil;
    for (int i = 0; i < StartupPresents; ++i) {
        device.Clear(all, 0x00000000u, 1.0f, 0);
        device.Present();
    }
    device.Clear(all, 0x00000000u, 1.0f, 0);
}

int Shutdown(Display& display, ShowSignals& signals, platform::Clock& clock,
             std::thread& showThread) {
    signals.quitRequested.store(1, std::memory_order_release);
    // A show thread waiting for its frame to be shown must not wait for a loop that has ended.
    display.window->CloseFrames();
    while (signals.showFinished.load(std::memory_order_acquire) == 0) {
        clock.SleepMilliseconds(1);
    }
    // The show thread still destroys its music player (and closes the sound device); it is
    // joined before the display goes, so nothing runs while the window and the display
    // connection are closed, nor when the process exits.
    showThread.join();
    ReleaseShow(display);
    return 1;
}

}  // namespace

bool PrepareShow(Display& display, const WindowOpener& openWindow, const ShowSettings& settings,
                 bool* stopped) {
    if (!CreateDisplay(display, openWindow, settings, ShowCaption, settings.width, settings.height,
                       !settings.fullscreen, settings.bitsPerPixel)) {
        return false;
    }
    gfx::Device& device = *display.device;
    // The message loop starts only after this: the window is asked between the steps (and the
    // recipes, about a tenth of a second each), so a stop is not kept waiting for the rest.
    const auto stop = [&] {
        if (stopped != nullptr && !*stopped)
            *stopped = display.window->StopAsked();
        return stopped != nullptr && *stopped;
    };

    assets::BuildCosineTable();
    assets::ParseArchive(assets::ShowArchive, data::FindEmbedded("archive.bin"));
    if (!assets::BuildTextureTable(assets::ShowTextures, assets::ShowArchive, device, stop) ||
        stop()) {
        return false;
    }
    text::BuildGlyphAtlas(text::ShowFont(), device);  // without an atlas the show draws no text
    if (stop())
        return false;

    SetMaterialFromColour(device, 0x101010);
    device.SetRenderState(gfx::RenderState::NormalizeNormals, 1);
    BlankSwapChain(device);

    if (settings.fullscreen) {
        display.window->SetCursorVisible(false);
        display.window->MoveCursor(0, 0);
        display.window->MoveCursor(1, 1);
        display.window->MoveCursor(0, 0);
    }
    return true;
}

void ReleaseShow(Display& display) {
    assets::ReleaseTextureTable(assets::ShowTextures);
    text::ReleaseGlyphAtlas(text::ShowFont());
    ReleaseDisplay(display);
}

void HandleShowWindowEvent(Display& display, const platform::WindowEvent& event) {
    using Kind = platform::WindowEvent::Kind;
    using platform::Key;
    if (event.kind == Kind::CloseRequest) {
        display.window->PostQuit();
    } else if (event.kind == Kind::KeyDown) {
        if (event.key == Key::Escape) {
            display.window->PostQuit();
        } else if (event.key == Key::F1) {
            display.device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Solid);
        } else if (event.key == Key::F2) {
            display.device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Wireframe);
        }
    }
}

int RunProcess(const ProcessEnvironment& environment) {
    static ShowSignals processSignals;
    ShowSignals& signals = environment.signals ? *environment.signals : processSignals;
    platform::SteadyClock steadyClock;
    platform::Clock& clock = environment.clock ? *environment.clock : steadyClock;
    // The font is made (and its file installed) before anything is shown.
    text::ShowFont();

    std::unique_ptr<platform::DisplaySystem> system;
    if (environment.openDisplaySystem) {
        system = environment.openDisplaySystem();
        if (!system)
            return 1;
    }
    ShowSettings settings;
    if (environment.runSetup && !environment.runSetup(system.get(), settings))
        return 1;

    Display display;
    display.system = std::move(system);
    bool stopped = false;
    if (!PrepareShow(display, environment.openWindow, settings, &stopped)) {
        if (!stopped)
            return -1;
        ReleaseShow(display);
        return 1;
    }

    std::thread showThread([&] { environment.showThread(display, settings, signals, clock); });

    while (true) {
        platform::WindowEvent event = display.window->NextEvent();
        clock.SleepMilliseconds(1);
        if (event.kind == platform::WindowEvent::Kind::Quit) {
            return Shutdown(display, signals, clock, showThread);
        }
        HandleShowWindowEvent(display, event);
    }
}

}  // namespace vesk::app

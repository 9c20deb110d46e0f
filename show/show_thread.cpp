// ShowTime is the millisecond clock × 0.001 minus its value just before the music starts, taken
// once per frame; every layer of a frame sees that one value, so the show looks the same at
// any frame rate.
#include "show/show_thread.h"

#include "app/frame.h"
#include "render/show_meshes.h"

namespace vesk::show {

namespace {

void ReadViewport(gfx::Device& device) {
    gfx::Viewport viewport{};
    device.GetViewport(&viewport);
    app::ShowViewport kept;
    kept.width = static_cast<int>(viewport.width);
    kept.height = static_cast<int>(viewport.height);
    kept.aspect = static_cast<float>(kept.height) / static_cast<float>(kept.width);
    app::KeepViewport(kept);
    device.SetViewport(viewport);
}

void DrawLoadingFrames(app::Display& display) {
    app::BeginFrame(display, 0);
    render::BuildShowMeshes(*display.device);
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    app::EndFrame(display);

    app::BeginFrame(display, 0);
    app::EndFrame(display);
}

}  // namespace

void ShowThread(ShowContext& context) {
    app::Display& display = *context.display;
    platform::Clock& clock = *context.clock;
    app::ShowSignals& signals = *context.signals;
    const bool sleepEachFrame = display.windowed && context.settings->backgroundMode;

    ReadViewport(*display.device);
    DrawLoadingFrames(display);

    const double start = clock.Seconds();

    while (signals.quitRequested.load(std::memory_order_acquire) == 0) {
        if (sleepEachFrame) clock.SleepMilliseconds(1);
        const double t = clock.Seconds() - start;
        app::BeginFrame(display, t <= TitleEnd ? TitleClearColour : 0x000000u);
        app::EndFrame(display);
    }

    signals.showFinished.store(1, std::memory_order_release);
}

void RunShowThread(app::Display& display, const app::ShowSettings& settings,
                   app::ShowSignals& signals) {
    ShowContext context;
    context.display = &display;
    context.settings = &settings;
    context.signals = &signals;
    context.clock = &platform::ProcessClock();
    ShowThread(context);
}

}  // namespace vesk::show

// The show thread: the show's steps (show_run.h) in a loop until the quit signal.
#include "show/show_thread.h"

#include "show/show_run.h"

namespace vesk::show {

ShowViewport ReadViewport(gfx::Device& device) {
    gfx::Viewport viewport{};
    device.GetViewport(&viewport);
    ShowViewport read;
    read.width = static_cast<int>(viewport.width);
    read.height = static_cast<int>(viewport.height);
    read.aspect = static_cast<float>(read.height) / static_cast<float>(read.width);
    device.SetViewport(viewport);
    return read;
}

void ShowThread(ShowContext& context) {
    const bool sleepEachFrame = context.display->windowed && context.settings->backgroundMode;
    ShowRun run(context);
    while (!Loaded(run))
        ShowRunStep(run);
    while (context.signals->quitRequested.load(std::memory_order_acquire) == 0) {
        if (sleepEachFrame)
            context.clock->SleepMilliseconds(1);
        ShowRunStep(run);
    }
    context.signals->showFinished.store(1, std::memory_order_release);
    run.player.reset();  // stops the audio thread and the wave output
}

app::ShowThreadRoutine ShowThreadPlaying(const music::MusicDevices* music) {
    return [music](app::Display& display, const app::ShowSettings& settings,
                   app::ShowSignals& signals, platform::Clock& clock) {
        ShowContext context{&display, &settings, &signals, &clock, &text::ShowFont(), music};
        ShowThread(context);
    };
}

}  // namespace vesk::show

// The show thread: the show's steps (show_run.h) in a loop until the quit signal.
#include "show/show_thread.h"

namespace vesk::show {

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

// The show thread: loading frames, then one frame loop on ShowTime until the quit signal.
#pragma once

#include "app/display.h"
#include "app/show_settings.h"
#include "app/show_signals.h"
#include "music/music_player.h"
#include "platform/clock.h"

namespace vesk::show {

// The end of the title sequence: frames at or before it draw the title on purple.
constexpr double TitleEnd = 25.5;
constexpr std::uint32_t TitleClearColour = 0x1B0B1B;

struct ShowContext {
    app::Display* display = nullptr;
    const app::ShowSettings* settings = nullptr;
    app::ShowSignals* signals = nullptr;
    platform::Clock* clock = nullptr;
};

// Runs on its own thread; returns after it has raised showFinished and released what it owns.
// `musicDevices` says where the music plays; without it, on a virtual wave output that follows the
// show's clock, so that a show thread in a test is quiet and repeatable.
void ShowThread(ShowContext& context, const music::MusicDevices* musicDevices = nullptr);

// The routine the process starts: the show thread on the process clock.
void RunShowThread(app::Display& display, const app::ShowSettings& settings,
                   app::ShowSignals& signals);

}  // namespace vesk::show

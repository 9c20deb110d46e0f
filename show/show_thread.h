// The show thread: loading frames, then one frame loop on ShowTime until the quit signal.
#pragma once

#include "app/display.h"
#include "app/process.h"
#include "app/show_settings.h"
#include "app/show_signals.h"
#include "music/music_player.h"
#include "platform/clock.h"
#include "text/screen_font.h"

namespace vesk::show {

// The end of the title sequence: frames at or before it draw the title on purple.
constexpr double TitleEnd = 25.5;
constexpr std::uint32_t TitleClearColour = 0x1B0B1B;

// Everything the show thread runs with; whoever starts it builds this.
struct ShowContext {
    app::Display* display = nullptr;
    const app::ShowSettings* settings = nullptr;
    app::ShowSignals* signals = nullptr;
    platform::Clock* clock = nullptr;  // the show's time, the music's and the text's shimmer
    text::ScreenFont* font = nullptr;  // null: frames are drawn without text
    // Where the music plays. Null: on a virtual wave output that follows the clock, so that a
    // show thread in a test is quiet and repeatable.
    const music::MusicDevices* music = nullptr;
};

// Runs on its own thread; returns after it has raised showFinished and released what it owns.
void ShowThread(ShowContext& context);

// The routine the process starts: the show thread with the show's font on the process's clock,
// its music on `music` (null: as in ShowContext), which must outlive the process's run.
app::ShowThreadRoutine ShowThreadPlaying(const music::MusicDevices* music);

// The viewport the show thread reads at its start (pixels; aspect = height / width), set again
// on the device as it was read.
struct ShowViewport {
    int width = 0;
    int height = 0;
    float aspect = 0.0f;
};
ShowViewport ReadViewport(gfx::Device& device);

}  // namespace vesk::show

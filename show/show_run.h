// The show thread's work as steps: the loading frames one at a time, then one frame of the show
// per call. The native show thread calls them in its loop; the browser calls one per animation
// frame, since nothing may block its page. One copy of the show's logic serves both.
#pragma once

#include <cstdint>
#include <memory>

#include "app/display.h"
#include "app/show_clock.h"
#include "app/show_settings.h"
#include "app/show_signals.h"
#include "music/music_player.h"
#include "platform/clock.h"
#include "platform/virtual_wave_output.h"
#include "show/part_sequencer.h"
#include "show/title_sequence.h"
#include "text/screen_font.h"

namespace vesk::show {

// The end of the title sequence: frames at or before it draw the title on purple.
constexpr double TitleEnd = 25.5;
constexpr std::uint32_t TitleClearColour = 0x1B0B1B;

// Everything a show runs with; whoever starts it builds this.
struct ShowContext {
    app::Display* display = nullptr;
    const app::ShowSettings* settings = nullptr;
    app::ShowSignals* signals = nullptr;
    platform::Clock* clock = nullptr;  // the show's time, the music's and the text's shimmer
    text::ScreenFont* font = nullptr;  // null: frames are drawn without text
    // Where the music plays. Null: on a virtual wave output that follows the clock, so that a
    // show in a test is quiet and repeatable.
    const music::MusicDevices* music = nullptr;
};

// The viewport the show reads at its start (pixels; aspect = height / width), set again on the
// device as it was read.
struct ShowViewport {
    int width = 0;
    int height = 0;
    float aspect = 0.0f;
};
ShowViewport ReadViewport(gfx::Device& device);

// Makes this process's shows repeatable: their glyphs from `fonts`, and rand() (the cursor and
// flash flicker) started where a new process has it. False when the font source can no longer be
// chosen: a show has already drawn text in this process.
bool BeginRepeatableShow(text::ShowFontSource fonts);

// Everything a show keeps from its start to its end.
struct ShowRun {
    explicit ShowRun(ShowContext& context);
    ShowRun(const ShowRun&) = delete;
    ShowRun& operator=(const ShowRun&) = delete;

    ShowContext& context;
    platform::VirtualWaveOutput quietOutput;  // the music's output when the context gives none
    std::unique_ptr<music::MusicPlayer> player;
    ShowViewport viewport;
    text::ScreenArea area;
    TitleTexts titleTexts;
    PartScene partScene;
    PartState parts;      // the show's one instance, kept for the whole show
    int loadingStep = 0;  // loading frames drawn so far
    double start = 0.0;   // the clock's seconds when the music started
};

// True once the loading frames are drawn and the music has started.
inline bool Loaded(const ShowRun& run) {
    return run.loadingStep >= app::LoadingFrameCount;
}

// What a step drew: a loading frame (the clock's time unused) or a frame of the show at the
// clock's time.
enum class StepDrawn { LoadingFrame, ShowFrame };

// One step: the next loading frame (the meshes are built before the first, the music starts
// right after the last), or one frame of the show at the clock's time.
StepDrawn ShowRunStep(ShowRun& run);

}  // namespace vesk::show

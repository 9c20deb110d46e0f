// The show thread's work as steps: the loading frames one at a time, then one frame of the show
// per call. The native show thread calls them in its loop; the browser calls one per animation
// frame, since nothing may block its page. One copy of the show's logic serves both.
#pragma once

#include <cstdint>
#include <memory>

#include "music/music_player.h"
#include "platform/virtual_wave_output.h"
#include "show/part_sequencer.h"
#include "show/show_thread.h"
#include "show/title_sequence.h"
#include "text/screen_font.h"

namespace vesk::show {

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

constexpr int LoadingFrameCount = 3;

// True once the loading frames are drawn and the music has started.
inline bool Loaded(const ShowRun& run) {
    return run.loadingStep >= LoadingFrameCount;
}

// One step: the next loading frame (the music starts right after the last), or one frame of the
// show at the clock's time.
void ShowRunStep(ShowRun& run);

}  // namespace vesk::show

// The show as the page runs it: the process's start-up (PrepareShow) on the page's canvas, then
// the show's steps (show_run.h), one per call, on the clock it is given. The deterministic
// still and the live show both start it.
#pragma once

#include <memory>
#include <string>

#include "app/display.h"
#include "app/show_settings.h"
#include "app/show_signals.h"
#include "music/music_player.h"
#include "platform/clock.h"
#include "show/show_run.h"

namespace vesk::web {

struct PageShow {
    explicit PageShow(platform::Clock& showClock) : clock(showClock) {}
    PageShow(const PageShow&) = delete;
    PageShow& operator=(const PageShow&) = delete;
    // Stops the music, then releases the textures, the atlas and the display.
    ~PageShow();

    platform::Clock& clock;
    app::ShowSettings settings;
    app::Display display;
    app::ShowSignals signals;
    music::MusicDevices music;  // where the music plays, when the page has sound
    std::unique_ptr<show::ShowContext> context;
    std::unique_ptr<show::ShowRun> run;
};

// Starts the show on the canvas "#canvas" with the chosen mode's size and depth (the canvas is
// the page's window, given that size only once the size is known to be one the show draws;
// fullscreen is the browser's, over the same canvas), drawing with WebGL2,
// its glyphs from the carried font and rand() where a new process has it, its music on `music`
// (null: on a virtual sound card that follows the clock); null with the reason when that cannot
// be (the second start of a page, no WebGL2).
std::unique_ptr<PageShow> StartPageShow(platform::Clock& clock, const app::ShowSettings& chosen,
                                        const music::MusicDevices* music, std::string* why);

// What went wrong last in the page's calls, for vesk_error.
std::string& PageError();

}  // namespace vesk::web

// The show thread: loading frames, then one frame loop on ShowTime until the quit signal.
#pragma once

#include "app/process.h"
#include "music/music_player.h"
#include "show/show_run.h"

namespace vesk::show {

// Runs on its own thread; returns after it has raised showFinished and released what it owns.
void ShowThread(ShowContext& context);

// The routine the process starts: the show thread with the show's font on the process's clock,
// its music on `music` (null: as in ShowContext), which must outlive the process's run.
app::ShowThreadRoutine ShowThreadPlaying(const music::MusicDevices* music);

}  // namespace vesk::show

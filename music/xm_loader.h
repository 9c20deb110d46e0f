// Turns XM module bytes, read through the registered stream operations, into a Song, and
// releases it again. Valid modules load exactly as stored; a module outside the limits the
// replay and mixer rely on is rejected (null) or brought inside them, so any bytes load safely.
#pragma once

#include "music/song.h"

namespace vesk::music {

// Opens a ModuleStream on the source and loads it. Null when the stream does not open, the
// signature is wrong or the module is rejected; nothing built is kept.
Song* LoadSong(const char* source);

// Stops the output that may be playing the song and frees it with all its patterns, instruments
// and samples. False for a null song.
bool FreeSong(Song* song);

// What FreeSong runs before it frees anything: wait until the audio thread is not filling a
// block, then stop the output. The audio output installs it; without one FreeSong only frees.
using FreeSongStopHook = void (*)(Song& song);
void SetFreeSongStopHook(FreeSongStopHook hook);

}  // namespace vesk::music

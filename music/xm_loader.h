// Turns XM module bytes, read through the registered stream operations, into a Song, and
// releases it again. Valid modules load exactly as stored; a module outside the limits the
// replay and mixer rely on is rejected (null) or brought inside them, so any bytes load safely.
// A module cut short before its sample data is rejected; one cut inside its sample data loads
// what is there, as players do, and the report says so.
#pragma once

#include <string>

#include "music/song.h"

namespace vesk::music {

// Why a module was rejected.
enum class LoadFault {
    None,
    NoStream,  // the source did not open
    NoMemory,
    NotXm,          // the 17 signature bytes are not there
    HeaderCut,      // the file ends before the end of the order table
    PatternCut,     // ... inside a pattern's header or packed cells
    InstrumentCut,  // ... inside an instrument's or its samples' headers, or before the first
    TooManyChannels,
    TooManyPatterns,
    TooManyRows,     // in one pattern
    TooManySamples,  // in one instrument
};

struct LoadReport {
    LoadFault fault = LoadFault::None;
    int index = 0;  // the pattern or instrument at fault, counted from 0
    // Loaded, but the file ends inside the sample data: the samples keep what is there, and
    // the instruments whose headers are missing are empty.
    bool samplesCut = false;
};

// Opens a ModuleStream on the source and loads it. Null when the stream does not open, the
// signature is wrong or the module is rejected; nothing built is kept. `report`, when given,
// says why it was rejected or that it was cut short.
Song* LoadSong(const char* source, LoadReport* report = nullptr);

// One line for a user: why the module was rejected, or that it plays cut short; empty for a
// module that loaded whole.
std::string DescribeLoad(const LoadReport& report);

// Stops the output that may be playing the song and frees it with all its patterns, instruments
// and samples. False for a null song.
bool FreeSong(Song* song);

// What FreeSong runs before it frees anything: wait until the audio thread is not filling a
// block, then stop the output. The audio output installs it; without one FreeSong only frees.
using FreeSongStopHook = void (*)(Song& song);
void SetFreeSongStopHook(FreeSongStopHook hook);

}  // namespace vesk::music

// The replay engine: advances a Song one tick at a time. Tick 0 of a row reads the row's cells,
// starts notes and runs the first-tick part of effects; the other ticks run slides, vibratos,
// retriggers and the like. Every tick ends with each channel handed to its voice. The song
// never ends: after its last order (or at the loop-end order) it continues at the restart order.
#pragma once

#include <algorithm>
#include <cstdint>

#include "music/replay_state.h"
#include "music/song.h"

namespace vesk::music {

// Puts the song back to order 0, row 0 at its default speed and BPM (done when output starts).
void ResetReplay(Song& song, std::int32_t outputRate = DefaultOutputRate);

// Sets the BPM and the tick length: floor(1000 / (bpm x 0.4) x rate x 0.001) frames, with the
// single-precision constants 0.4 and 0.001 (130 BPM: 848 frames at 44100 Hz).
void SetTempo(Song& song, int bpm, std::int32_t outputRate = DefaultOutputRate);

// One tick of the song on the given channels and voices.
void SongTick(Song& song, ReplayState& replay);
// One tick on the show's replay (ShowReplay); the Song's tick routine.
void SongTick(Song& song);

// Tick 0 of a row and the other ticks, for all channels in channel order.
void ProcessRow(Song& song, ReplayState& replay);
void ProcessTick(Song& song, ReplayState& replay);

// The song's time base: plays `frames` output frames, calling tick(song) whenever the previous
// tick's frames are used up and play(offset, count) for each stretch of frames between ticks.
// The frames left in the current tick carry over in the song from one call to the next.
template <typename Tick, typename Play>
void PlayFrames(Song& song, std::int32_t frames, Tick&& tick, Play&& play) {
    std::int32_t done = 0;
    std::int32_t left = song.samplesLeftInTick;
    while (done < frames) {
        if (left <= 0) {
            tick(song);
            // A tick of no length would never let the frames run out.
            left = std::max(song.samplesPerTick, 1);
        }
        const std::int32_t count = std::min(left, frames - done);
        play(done, count);
        done += count;
        left -= count;
    }
    song.samplesLeftInTick = left;
}

}  // namespace vesk::music

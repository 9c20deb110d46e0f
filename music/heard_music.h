// The music as a listener hears it: the module played through the show's own player on a
// virtual sound card from the moment it starts, block by block, so every run gives the same
// bytes. The show starts its music at ShowTime 0, so frame n of this sound is heard at
// n / 44100 s of ShowTime.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "music/music_player.h"

namespace vesk::music {

inline constexpr int HeardBytesPerFrame = 4;  // 16-bit signed stereo

// Receives the sound in order, at most one 20 ms block at a time, with the music position
// heard at the start of the piece; false stops the playing.
using HeardSink =
    std::function<bool(const std::vector<std::uint8_t>& bytes, MusicPosition position)>;

// Asked between blocks (and between stretches of the unheard run-up): true stops the playing.
using StopTest = std::function<bool()>;

enum class HeardResult { Played, NotAModule, NoOutput, SinkFailed, Stopped };

// Plays `module` with the replay settings in force and hands the sink the frames from `first`
// up to `end` (44100 a second, counted from the start of the music), until `stopNow` (when
// given) says to stop. `load`, when given, says why the module did not load or that it plays
// cut short.
HeardResult PlayHeardMusic(const std::vector<std::uint8_t>& module, std::uint64_t first,
                           std::uint64_t end, const HeardSink& sink,
                           const StopTest& stopNow = nullptr, LoadReport* load = nullptr);

}  // namespace vesk::music

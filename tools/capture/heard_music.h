// The music as a listener hears it: the module played through the show's own player on a
// virtual sound card from the moment it starts, so every run gives the same bytes. The show
// starts its music at ShowTime 0, so frame n of this sound is heard at n / 44100 s of ShowTime.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "music/music_player.h"
#include "platform/virtual_wave_output.h"

namespace vesk::capture {

inline constexpr int HeardBytesPerFrame = 4;  // 16-bit signed stereo
// The longest sound written: its WAV stays below the 4 GiB of the header's size fields.
inline constexpr double MaxHeardSeconds = 20000.0;

// The 44-byte header of a WAV holding `dataBytes` of that sound at the output rate.
std::vector<std::uint8_t> WavHeader(std::uint32_t dataBytes);

// Receives the sound in order, at most one 20 ms block at a time, with the music position
// heard at the start of the piece; false stops the playing.
using HeardSink =
    std::function<bool(const std::vector<std::uint8_t>& bytes, music::MusicPosition position)>;

enum class HeardResult { Played, NotAModule, NoOutput, SinkFailed, Stopped };

// Plays `module` with the replay settings in force and hands the sink the frames from `first`
// up to `end` (44100 a second, counted from the start of the music). A stop signal ends it.
// `load`, when given, says why the module did not load or that it plays cut short.
HeardResult PlayHeardMusic(const std::vector<std::uint8_t>& module, std::uint64_t first,
                           std::uint64_t end, const HeardSink& sink,
                           music::LoadReport* load = nullptr);

// The devices a show capture plays its music on: a virtual sound card that follows the show's
// virtual clock, so the parts see the same music position on every run.
music::MusicDevices FollowingMusicDevices(platform::VirtualWaveOutput& soundCard);

}  // namespace vesk::capture

// The music on a virtual wave output: played on as a sound card and an audio thread that keeps
// up would, so that tests and vesk-capture hear every block refilled at the same point.
#pragma once

#include <cstdint>
#include <vector>

#include "music/audio_output.h"
#include "music/music_player.h"
#include "platform/virtual_wave_output.h"

namespace vesk::music {

// Plays a virtual wave output on to `frame` (counted from the start of output) a block at a time,
// pumping after each step, exactly as a device and an audio thread that keeps up would. With
// `heard`, the bytes played are appended to it. Only for AudioPump::Manual outputs.
void PlayVirtualOutput(AudioOutput& output, platform::VirtualWaveOutput& device,
                       std::uint64_t frame, std::vector<std::uint8_t>* heard = nullptr);

// The devices of music that follows a virtual clock: `soundCard` is played on as the clock moves,
// so a show on that clock (a capture, a still frame, a test) sees the same music position on
// every run.
MusicDevices FollowingMusicDevices(platform::VirtualWaveOutput& soundCard);

}  // namespace vesk::music

// UpdateVoice: once per tick, hands a channel's changed settings (its update bits) to the voice
// it plays on. A note that starts while the channel's voice still sounds moves the channel to
// the voice's twin and lets the old voice ramp out, so notes never cut each other off with a
// click.
#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/replay_state.h"
#include "music/song.h"
#include "music/voice.h"

namespace vesk::music {

// Voices are never given a lower frequency than this.
inline constexpr std::int64_t LowestFrequency = 100;

// Applies the channel's update bits to its voice, in the order frequency check, trigger,
// volume, panning, frequency, restart. `sample` is the sample the current row resolved.
void UpdateVoice(ReplayState& replay, Channel& channel, const Sample& sample, const Song& song);

// The voice volume, 0..127.5 at full scale: (volume + delta) x envelope x fade-out x global
// volume x 255 / 2^35, rounded to the nearest float rather than cut to a whole step.
float VoiceVolume(const Channel& channel, std::int32_t globalVolume);

// The channel's panning moved by its panning envelope, clamped to 0..255.
std::int32_t FinalPanning(const Channel& channel);

// Frequency in Hz of the channel's period + delta in the song's table, before the floor.
std::int64_t ChannelFrequency(const Channel& channel, const Song& song);

// Sets the voice's 32.32 step for a frequency at the output rate.
void SetVoiceStep(Voice& voice, std::int64_t frequency, std::int32_t outputRate);

}  // namespace vesk::music

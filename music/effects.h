// The meaning of the volume column and of every effect, on a row's first tick and on the
// ticks after it, with the memories that let a zero parameter repeat the last one.
#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/replay_state.h"
#include "music/song.h"

namespace vesk::music {

// Effect numbers: 0..15 are 0..F, the letters G..Z count on from 16.
inline constexpr std::uint8_t EffectArpeggio = 0x0;
inline constexpr std::uint8_t EffectPortamentoUp = 0x1;
inline constexpr std::uint8_t EffectPortamentoDown = 0x2;
inline constexpr std::uint8_t EffectTonePortamento = 0x3;
inline constexpr std::uint8_t EffectVibrato = 0x4;
inline constexpr std::uint8_t EffectTonePortamentoVolumeSlide = 0x5;
inline constexpr std::uint8_t EffectVibratoVolumeSlide = 0x6;
inline constexpr std::uint8_t EffectTremolo = 0x7;
inline constexpr std::uint8_t EffectSetPanning = 0x8;
inline constexpr std::uint8_t EffectSampleOffset = 0x9;
inline constexpr std::uint8_t EffectVolumeSlide = 0xA;
inline constexpr std::uint8_t EffectPositionJump = 0xB;
inline constexpr std::uint8_t EffectSetVolume = 0xC;
inline constexpr std::uint8_t EffectPatternBreak = 0xD;
inline constexpr std::uint8_t EffectExtended = 0xE;  // the sub-effect in the high nibble
inline constexpr std::uint8_t EffectSpeedOrTempo = 0xF;
inline constexpr std::uint8_t EffectKeyOff = 20;  // K

// One channel on one tick of a row: everything an effect may read or change.
struct ChannelTick {
    Song& song;
    ReplayState& replay;
    Channel& channel;
    const Cell& cell;
    const Instrument& instrument;
    Sample& sample;  // the sample the row resolved; E5 rewrites its finetune
};

// The first-tick meaning of a volume byte.
void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte);
// The meaning of a volume byte on the row's later ticks.
void VolumeColumnTick(Channel& channel, std::uint8_t volumeByte);

// Volume, period and panning as they were before the row touched the channel (for ED).
struct ChannelBeforeRow {
    std::int32_t volume;
    std::int32_t period;
    std::int32_t panning;
};

// The effect's action on the row's first tick and on its later ticks.
void EffectFirstTick(ChannelTick& tick, const ChannelBeforeRow& before);
void EffectLaterTick(ChannelTick& tick);

// The period of a real note in the song's frequency table.
std::int32_t NotePeriod(const Song& song, int realNote, int finetune);

}  // namespace vesk::music

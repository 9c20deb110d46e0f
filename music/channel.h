// A module channel as the replay keeps it between ticks: the note, period, volume and panning
// that effects change, the effect memories, and the state of the per-tick modulators. Once per
// tick UpdateVoice turns the channel's update bits into settings of its current Voice.
#pragma once

#include <cstdint>

namespace vesk::music {

struct Voice;

// The channel table limits a module to this many channels.
inline constexpr int MaxChannels = 32;

// Channel::updateBits: what UpdateVoice passes on to the voice at the end of the tick.
inline constexpr std::uint8_t UpdateFrequency = 1;
inline constexpr std::uint8_t UpdateVolume = 2;
inline constexpr std::uint8_t UpdatePanning = 4;
inline constexpr std::uint8_t UpdateTrigger = 8;
inline constexpr std::uint8_t UpdateRestart = 32;

// One envelope's progress. Value and step are 16.16 fixed point.
struct EnvelopeState {
    std::int32_t tick = 0;        // ticks since the envelope started
    std::int32_t pointIndex = 0;  // the point the envelope heads for
    std::int32_t value = 0;       // 16.16
    std::int32_t output = 0;      // 0..64 (panning: 32 is centre)
    std::int32_t step = 0;        // 16.16 per tick
    std::uint8_t finished = 0;    // not stepped again until the next instrument reset
};

struct Channel {
    std::uint8_t note = 0;         // last note - 1, the index into the instrument's key map
    std::uint8_t updateBits = 0;   // Update* bits of this tick
    Voice* voice = nullptr;        // the voice the channel plays on now (i or its twin i + 32)
    std::int32_t period = 0;       // current period, changed by slides
    std::int32_t volume = 0;       // 0..64 in normal use
    std::int32_t panning = 0;      // 0..255 in normal use; volume-column slides may leave it
    std::int32_t volumeDelta = 0;  // tremolo or tremor offset of this tick
    std::int32_t periodDelta = 0;  // vibrato, arpeggio and auto-vibrato offset of this tick
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    std::int32_t fadeOutVolume = 0;        // 65536 full, 0 silent
    std::int32_t autoVibratoPosition = 0;  // 0..255
    std::int32_t autoVibratoSweep = 0;     // ticks since the reset, up to the instrument's sweep
    std::uint8_t keyReleased = 0;
    std::uint8_t instrument = 0;      // instrument number - 1
    std::uint8_t realNote = 0;        // note - 1 + the sample's relative note, modulo 256
    std::int32_t notePeriod = 0;      // period of the last note; the tone portamento target source
    std::uint8_t previousEffect = 0;  // effect number of the channel's previous row
    std::int32_t sampleOffsetMemory = 0;
    std::uint8_t portamentoDownMemory = 0;
    std::uint8_t portamentoUpMemory = 0;
    std::uint8_t extraFineDownMemory = 0;
    std::uint8_t extraFineUpMemory = 0;
    std::uint8_t volumeSlideMemory = 0;
    std::uint8_t panningSlideMemory = 0;
    std::uint8_t retriggerVolumeChange = 0;
    std::uint8_t retriggerInterval = 0;
    std::int32_t tonePortamentoTarget = 0;
    std::uint8_t tonePortamentoSpeed = 0;
    std::int8_t vibratoPosition = 0;  // -32..31
    std::uint8_t vibratoSpeed = 0;
    std::uint8_t vibratoDepth = 0;
    std::int8_t tremoloPosition = 0;  // -32..31
    std::uint8_t tremoloSpeed = 0;
    std::uint8_t tremoloDepth = 0;
    std::uint8_t tremorCounter = 0;
    std::uint8_t tremorOnTicks = 0;
    std::uint8_t tremorOffTicks = 0;
    std::int32_t patternLoopRow = 0;
    std::int32_t patternLoopCount = 0;
    // Low nibble the vibrato waveform, high nibble the tremolo waveform; a nibble of 4 or more
    // keeps that position across an instrument reset.
    std::uint8_t waveformControl = 0;
    std::uint8_t fineVolumeSlideMemory = 0;
    std::uint8_t finePortamentoUpMemory = 0;
    std::uint8_t finePortamentoDownMemory = 0;
};

}  // namespace vesk::music

// A mixer voice: what the replay hands the mixer once per tick (volume, panning, pitch, the
// sample and where to start it) and the mixer's own running state (position, gain ramps).
// The replay writes the first group in UpdateVoice; the mixer owns the second.
#pragma once

#include <cstdint>

namespace vesk::music {

struct Sample;

// Each of the 32 channels owns two voices, i and i + 32, so that a new note can start on one
// while the previous note fades out on the other.
inline constexpr int VoiceCount = 64;

// Voice::direction
inline constexpr std::int32_t DirectionForward = 1;
inline constexpr std::int32_t DirectionBackward = 2;

struct Voice {
    std::int32_t index = 0;  // 0..63, the voice's place in the table
    // Volume and gains are floats, not whole steps of 1/127: quiet notes, fades and the quiet
    // side of a panned note keep their level instead of dropping to the step below.
    float volume = 0.0f;             // 0..127.5 while channel volumes stay within 0..64
    std::int32_t panning = 0;        // 0..255 final panning, 0 fully left
    std::uint32_t startOffset = 0;   // samples; where the next started note begins
    const Sample* sample = nullptr;  // null while the voice is idle
    float gainA = 0.0f;  // target gain of the left channel: (255 - panning) * volume / 255
    float gainB = 0.0f;  // target gain of the right channel: volume * panning / 255

    // Mixer state. Position and step are 32.32 fixed point in samples.
    std::uint32_t position = 0;          // whole samples
    std::uint32_t positionFraction = 0;  // units of 2^-32
    std::uint32_t stepFraction = 0;      // units of 2^-32 per output frame
    std::uint32_t step = 0;              // whole samples per output frame
    std::int32_t direction = 0;          // DirectionForward or DirectionBackward
    float rampTargetA = 0.0f;            // the gains the running ramp heads for
    float rampTargetB = 0.0f;
    float currentGainA = 0.0f;  // the gains being played, on the scale of gainA and gainB
    float currentGainB = 0.0f;
    float rampStepA = 0.0f;  // per output frame
    float rampStepB = 0.0f;
    std::int32_t rampFramesLeft = 0;
};

}  // namespace vesk::music

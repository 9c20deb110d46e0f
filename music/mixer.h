// The software mixer: renders the voices into interleaved stereo float blocks (16-bit scale,
// left then right) and turns finished blocks into 16-bit PCM. Voices play their samples with
// linear interpolation, follow forward and ping-pong loops, and glide to new gains over a
// short ramp so that volume, panning and note changes never click.
#pragma once

#include <cstdint>
#include <span>

#include "music/voice.h"

namespace vesk::music {

// Frames a gain ramp lasts at the given output rate: 128 at 44100 Hz (about 2.9 ms).
constexpr std::int32_t RampFramesForRate(std::int32_t rate) {
    std::int32_t frames = rate * 128 / 44100;
    return frames > 0 ? frames : 1;
}

// Adds every voice, index order, into `frameCount` frames at `block` (2 floats per frame).
// The voices' settings are taken as constant for the call; ramps carry on across calls.
void MixVoices(std::span<Voice> voices, std::int32_t rampFrames, float* block,
               std::int32_t frameCount);

// 2 × frameCount floats to 16-bit: rounded to nearest (ties to even), clamped to the 16-bit range.
void ConvertBlock(std::int16_t* destination, const float* source, std::int32_t frameCount);

}  // namespace vesk::music

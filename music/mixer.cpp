#include "music/mixer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "music/song.h"

namespace vesk::music {

namespace {

// Sample positions and steps are 32.32 fixed point: whole samples in the high word.
using Fixed = std::uint64_t;
constexpr Fixed Epsilon = 1;  // 2^-32 samples

constexpr Fixed ToFixed(std::uint32_t whole, std::uint32_t fraction) {
    return (static_cast<Fixed>(whole) << 32) | fraction;
}

// One linearly interpolated sample at `position`. The weight uses the top 31 fraction bits so
// that it converts to float as a signed 32-bit value.
inline float Interpolate(const std::int16_t* data, Fixed position) {
    const std::int16_t* at = data + (position >> 32);
    float t =
        static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(position) >> 1)) *
        0x1p-31f;
    float s0 = at[0];
    return s0 + t * static_cast<float>(at[1] - at[0]);
}

template <bool Backward>
inline Fixed Advance(Fixed position, Fixed step) {
    if constexpr (Backward) {
        return position - step;
    } else {
        return position + step;
    }
}

// Four lanes of single-precision floats or 32-bit integers (GCC/Clang vector extensions: SSE2
// on x86-64, NEON on ARM). Every lane does exactly the scalar arithmetic of Interpolate.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Words4 = std::uint32_t __attribute__((vector_size(16)));

inline Floats4 Load4(const float* at) {
    Floats4 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void Store4(float* at, Floats4 value) {
    std::memcpy(at, &value, sizeof value);
}

// A sample and the one after it, read as one 32-bit word: the first in the low half.
inline std::int32_t SamplePair(const std::int16_t* data, Fixed position) {
    std::int32_t pair;
    std::memcpy(&pair, data + (position >> 32), sizeof pair);
    return pair;
}

// Constant gains, the common case: two pairs of frames per iteration, interpolated side by side.
// The fractions move in their own lanes (the low word of a 32.32 sum is the 32-bit sum of the
// low words), so only the whole sample positions are stepped one frame at a time.
template <bool Backward>
Fixed MixSteady(const std::int16_t* data, Fixed position, Fixed step, float gainA, float gainB,
                float* out, std::int32_t frames) {
    static_assert(std::endian::native == std::endian::little, "SamplePair reads little-endian");
    const Floats4 gains = {gainA, gainB, gainA, gainB};
    const Fixed lane1 = Advance<Backward>(position, step);
    const Fixed lane2 = Advance<Backward>(lane1, step);
    const Fixed lane3 = Advance<Backward>(lane2, step);
    Words4 fractions = {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(lane1),
                        static_cast<std::uint32_t>(lane2), static_cast<std::uint32_t>(lane3)};
    const std::uint32_t fractionStep4 = static_cast<std::uint32_t>(step) * 4;
    for (std::int32_t quad = frames >> 2; quad > 0; --quad) {
        Ints4 pairs;
        for (int lane = 0; lane < 4; ++lane) {
            pairs[lane] = SamplePair(data, position);
            position = Advance<Backward>(position, step);
        }
        const Ints4 first = (pairs << 16) >> 16;
        const Ints4 delta = (pairs >> 16) - first;
        const Ints4 weight = reinterpret_cast<Ints4>(fractions >> 1);
        const Floats4 t = __builtin_convertvector(weight, Floats4) * 0x1p-31f;
        const Floats4 value =
            __builtin_convertvector(first, Floats4) + t * __builtin_convertvector(delta, Floats4);
        Store4(out, Load4(out) + __builtin_shufflevector(value, value, 0, 0, 1, 1) * gains);
        Store4(out + 4, Load4(out + 4) + __builtin_shufflevector(value, value, 2, 2, 3, 3) * gains);
        out += 8;
        if constexpr (Backward) {
            fractions -= fractionStep4;
        } else {
            fractions += fractionStep4;
        }
    }
    for (std::int32_t frame = frames & 3; frame > 0; --frame) {
        float value = Interpolate(data, position);
        position = Advance<Backward>(position, step);
        out[0] += value * gainA;
        out[1] += value * gainB;
        out += 2;
    }
    return position;
}

// Gains moving by a fixed step per frame.
template <bool Backward>
Fixed MixRamp(const std::int16_t* data, Fixed position, Fixed step, float& gainA, float& gainB,
              float stepA, float stepB, float* out, std::int32_t frames) {
    for (std::int32_t i = 0; i < frames; ++i) {
        float value = Interpolate(data, position);
        out[0] += value * gainA;
        out[1] += value * gainB;
        gainA += stepA;
        gainB += stepB;
        position = Advance<Backward>(position, step);
        out += 2;
    }
    return position;
}

// Output frames until the position passes the end it is heading for (0 when it already has).
std::uint64_t FramesToEnd(Fixed position, Fixed step, bool backward, Fixed loopStart,
                          Fixed loopEnd) {
    Fixed distance = 0;
    if (backward) {
        distance = position > loopStart ? position - loopStart : 0;
    } else {
        distance = position < loopEnd ? loopEnd - position : 0;
    }
    if (distance == 0) {
        return 0;
    }
    if (step == 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return distance / step + (distance % step != 0 ? 1 : 0);
}

void StartRampIfTargetsChanged(Voice& voice, std::int32_t rampFrames) {
    if (voice.rampFramesLeft != 0 && voice.gainA == voice.rampTargetA &&
        voice.gainB == voice.rampTargetB) {
        return;
    }
    const float perFrame = (1.0f / 255.0f) * (1.0f / static_cast<float>(rampFrames));
    voice.rampTargetA = voice.gainA;
    voice.rampTargetB = voice.gainB;
    const float deltaA = voice.gainA - voice.currentGainA;
    const float deltaB = voice.gainB - voice.currentGainB;
    voice.rampStepA = deltaA * perFrame;
    voice.rampStepB = deltaB * perFrame;
    if (deltaA != 0.0f || deltaB != 0.0f) {
        voice.rampFramesLeft = rampFrames;
    }
}

// Ping-pong: the position has run `overshoot` past the loop end (moving forward) or the loop
// start (moving backward). Reflects it back into [start, end) as often as needed; a step
// larger than the loop bounces several times within one frame. Each reflection at the end lands
// 2^-32 short of it, as the mirror of the half-open loop.
void Bounce(Fixed& position, bool& backward, Fixed overshoot, Fixed loopStart, Fixed loopEnd) {
    const Fixed length = loopEnd - loopStart;
    // A round trip (end, then start) shortens the overshoot by exactly twice the loop.
    const bool canFold = length <= (std::numeric_limits<Fixed>::max() >> 2);
    if (backward) {
        if (overshoot == 0) {
            // Exactly on the loop start: the mirror image is the start itself. (Reflecting to
            // start − 2^-32 would turn back again to the same place for ever.)
            position = loopStart;
            backward = false;
            return;
        }
        if (canFold && overshoot > 2 * length) {
            overshoot = (overshoot - 1) % (2 * length) + 1;
        }
    } else if (canFold && overshoot >= 2 * length) {
        overshoot %= 2 * length;
    }
    for (;;) {
        if (!backward) {
            // Past the end by `overshoot`: mirror to end − 2^-32 − overshoot, moving backward.
            if (overshoot + Epsilon <= length) {
                position = loopEnd - Epsilon - overshoot;
                backward = true;
                return;
            }
            overshoot = overshoot + Epsilon - length;  // now below the start by this much
            backward = true;
        } else {
            // Below the start by `overshoot` (≥ 2^-32): mirror to start + overshoot − 2^-32.
            if (overshoot - Epsilon < length) {
                position = loopStart + overshoot - Epsilon;
                backward = false;
                return;
            }
            overshoot = overshoot - Epsilon - length;  // now past the end by this much
            backward = false;
        }
    }
}

void MixVoice(Voice& voice, std::int32_t rampFrames, float* block, std::int32_t frameCount) {
    assert(voice.sample != nullptr);  // MixVoices skips idle voices
    const Sample& sample = *voice.sample;
    const std::uint64_t endSample =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(sample.loopStart) + sample.loopLength,
                                std::numeric_limits<std::uint32_t>::max());
    const Fixed loopStart = static_cast<Fixed>(std::min<std::uint64_t>(sample.loopStart, endSample))
                            << 32;
    const Fixed loopEnd = endSample << 32;
    const Fixed step = ToFixed(voice.step, voice.stepFraction);
    const bool looped =
        (sample.loopMode == LoopForward || sample.loopMode == LoopPingPong) && loopEnd > loopStart;
    Fixed position = ToFixed(voice.position, voice.positionFraction);
    // Only a ping-pong loop ever plays backward.
    bool backward = sample.loopMode == LoopPingPong && voice.direction == DirectionBackward;

    std::int32_t done = 0;
    while (done < frameCount) {
        std::int32_t frames = frameCount - done;
        std::uint64_t toEnd = FramesToEnd(position, step, backward, loopStart, loopEnd);
        if (toEnd <= static_cast<std::uint64_t>(frames)) {
            frames = static_cast<std::int32_t>(toEnd);
        }
        StartRampIfTargetsChanged(voice, rampFrames);
        const bool ramping = voice.rampFramesLeft != 0;
        if (ramping) {
            frames = std::min(frames, voice.rampFramesLeft);
        }
        const bool endReached = static_cast<std::uint64_t>(frames) == toEnd;

        float* out = block + 2 * static_cast<std::ptrdiff_t>(done);
        // The run reads the samples at and after each of its positions, which stay between the
        // loop's ends: both ends of the run, and the sample after, lie in the data and its tail.
        assert(frames == 0 || ((position >> 32) + 1 < sample.length + std::uint64_t{SampleTail} &&
                               ((backward ? position - step * static_cast<Fixed>(frames - 1)
                                          : position + step * static_cast<Fixed>(frames - 1)) >>
                                32) + 1 <
                                   sample.length + std::uint64_t{SampleTail}));
        if (frames > 0) {
            if (ramping) {
                float gainA = voice.currentGainA / 255.0f;
                float gainB = voice.currentGainB / 255.0f;
                position = backward ? MixRamp<true>(sample.data, position, step, gainA, gainB,
                                                    voice.rampStepA, voice.rampStepB, out, frames)
                                    : MixRamp<false>(sample.data, position, step, gainA, gainB,
                                                     voice.rampStepA, voice.rampStepB, out, frames);
                voice.currentGainA = gainA * 255.0f;
                voice.currentGainB = gainB * 255.0f;
            } else if (voice.gainA == 0.0f && voice.gainB == 0.0f) {
                // A voice faded out by a new note keeps running silently until its sample ends;
                // adding zeros would change nothing, so only its position moves.
                const Fixed distance = step * static_cast<Fixed>(frames);
                position = backward ? position - distance : position + distance;
            } else {
                float gainA = voice.gainA / 255.0f;
                float gainB = voice.gainB / 255.0f;
                position =
                    backward
                        ? MixSteady<true>(sample.data, position, step, gainA, gainB, out, frames)
                        : MixSteady<false>(sample.data, position, step, gainA, gainB, out, frames);
            }
        }
        if (ramping) {
            voice.rampFramesLeft -= frames;
            if (voice.rampFramesLeft == 0) {
                voice.rampStepA = 0.0f;
                voice.rampStepB = 0.0f;
                voice.currentGainA = voice.gainA;
                voice.currentGainB = voice.gainB;
            }
        }
        done += frames;

        if (!endReached) {
            continue;
        }
        if (!looped) {
            // An unlooped sample has ended (or a voice on EmptySample): the voice goes idle and
            // stays silent for the rest of the stretch.
            voice.position = 0;
            voice.positionFraction = 0;
            voice.sample = nullptr;
            return;
        }
        if (sample.loopMode == LoopForward) {
            position = loopStart + (position - loopEnd) % (loopEnd - loopStart);
        } else if (backward) {
            Bounce(position, backward, loopStart - position, loopStart, loopEnd);
        } else {
            Bounce(position, backward, position - loopEnd, loopStart, loopEnd);
        }
    }
    voice.position = static_cast<std::uint32_t>(position >> 32);
    voice.positionFraction = static_cast<std::uint32_t>(position);
    voice.direction = backward ? DirectionBackward : DirectionForward;
}

}  // namespace

void MixVoices(std::span<Voice> voices, std::int32_t rampFrames, float* block,
               std::int32_t frameCount) {
    if (frameCount < 1) {
        return;
    }
    rampFrames = std::max(rampFrames, 1);
    for (Voice& voice : voices) {
        if (voice.sample != nullptr) {
            MixVoice(voice, rampFrames, block, frameCount);
        }
    }
}

void ConvertBlock(std::int16_t* destination, const float* source, std::int32_t frameCount) {
    // Adding and removing 1.5 × 2^23 rounds to nearest with ties to even (the FPU's default
    // mode) for everything in the clamped range, and lets the loop vectorise.
    constexpr float RoundingBias = 12582912.0f;
    const std::int32_t count = 2 * std::max(frameCount, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        float clamped = std::clamp(source[i], -32768.0f, 32767.0f);
        float rounded = (clamped + RoundingBias) - RoundingBias;
        destination[i] = static_cast<std::int16_t>(rounded);
    }
}

}  // namespace vesk::music

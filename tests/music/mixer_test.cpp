/*
 * Tests MixVoices and ConvertBlock. Each test builds voices directly, either already at their
 * gains or with a new gain target waiting, and mixes them into an interleaved stereo float block.
 * The tests then check the sample values read and the position, direction and idle state left in
 * the voice, the linear gain ramp of R frames, and the rounding and clamping of floats to 16-bit
 * output. TestSample lays out sample data with the padding the mixer reads past the loop end, and
 * SteadyVoice encodes the step as 32.32 fixed point. Mix feeds MixVoices in chunks, so a result
 * can be compared across different cut points.
 */
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "music/song.h"

namespace vesk::music {
namespace {

// Ramp length passed to every MixVoices call; the ramp tests expect a gain to reach its target
// exactly R frames after the target changes.
constexpr std::int32_t R = 128;  // ramp frames at 44100 Hz

// A sample as the loader leaves it: 8 padding samples, the one after the loop holding the
// sample that follows in playback order.
struct TestSample {
    // Owns the padded storage that sample.data points into, so a copy of a TestSample would still
    // point at the original's buffer.
    std::vector<std::int16_t> data;
    Sample sample;

    TestSample(std::vector<std::int16_t> values, std::uint8_t loopMode, std::uint32_t loopStart = 0,
               std::uint32_t loopLength = 0) {
        data = values;
        // Eight zero samples follow the real values and lie outside sample.length, so
        // interpolation past the last value reads zero.
        data.resize(values.size() + 8, 0);
        sample.length = static_cast<std::uint32_t>(values.size());
        sample.loopMode = loopMode;
        // An unlooped sample gets a loop covering the whole sample from 0, whatever loop arguments
        // were passed.
        if (loopMode == LoopNone) {
            loopStart = 0;
            loopLength = sample.length;
        } else if (loopMode == LoopForward) {
            // For a forward loop, the sample just past the loop end repeats the loop's first
            // sample. Example: with loop 2..3 over {100, 200, 300, 400}, data[3] = data[2] = 300.
            data[loopStart + loopLength] = data[loopStart];
        } else {
            // For a ping-pong loop, the sample past the end repeats the loop's last sample,
            // because playback turns back there.
            data[loopStart + loopLength] = data[loopStart + loopLength - 1];
        }
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        sample.data = data.data();
    }
};

// A voice already at its gains (no ramp running) at 32.32 step `step`.
Voice SteadyVoice(const Sample& sample, double step, float gainA, float gainB) {
    Voice voice;
    voice.sample = &sample;
    voice.direction = DirectionForward;
    // Example: step 2.5 becomes 0x2'80000000, so step holds 2 and stepFraction holds 0x80000000.
    auto fixed = static_cast<std::uint64_t>(std::llround(step * 4294967296.0));
    voice.step = static_cast<std::uint32_t>(fixed >> 32);
    voice.stepFraction = static_cast<std::uint32_t>(fixed);
    // Each gain equals its ramp target and its current gain, so no ramp starts and the mix uses
    // these gains from frame 0.
    voice.gainA = voice.rampTargetA = gainA;
    voice.gainB = voice.rampTargetB = gainB;
    voice.currentGainA = gainA;
    voice.currentGainB = gainB;
    return voice;
}

// Mixes `frames` stereo frames into a zeroed block in calls of `chunk` frames, or in one call when
// chunk is 0; the last call takes the remainder. Example: 300 frames in chunks of 7 make 42 calls
// of 7 and one call of 6.
std::vector<float> Mix(Voice& voice, std::int32_t frames, std::int32_t chunk = 0) {
    std::vector<float> block(2 * static_cast<std::size_t>(frames), 0.0f);
    if (chunk == 0) {
        chunk = frames;
    }
    for (std::int32_t at = 0; at < frames; at += chunk) {
        // The block is interleaved left/right, so frame `at` starts at float 2 * at.
        MixVoices({&voice, 1}, R, block.data() + 2 * at, std::min(chunk, frames - at));
    }
    return block;
}

double Position(const Voice& voice) {
    // Joins the integer position and its 32-bit fraction into one double so tests can compare
    // fractional positions.
    return voice.position + voice.positionFraction / 4294967296.0;
}

TEST(MixVoices, VoiceOnTheEmptySampleMixesNothingAndIdlesAtOnce) {
    Voice voice = SteadyVoice(EmptySample, 1.0, 127, 127);
    std::vector<float> block = Mix(voice, 16);
    // A voice on the empty sample goes idle, with sample set to null, in the same call and adds
    // nothing.
    EXPECT_EQ(voice.sample, nullptr);
    for (float value : block) {
        EXPECT_EQ(value, 0.0f);
    }
}

TEST(MixVoices, StepOfOneReproducesTheSampleExactly) {
    TestSample sample({-32768, -1, 0, 1, 12345, 32767, -20000, 7}, LoopNone);
    Voice voice = SteadyVoice(sample.sample, 1.0, 255, 255);
    std::vector<float> block = Mix(voice, 8);
    for (int i = 0; i < 8; ++i) {
        // At step 1 and gain 255 both channels carry the raw sample values, so gain 255 acts as
        // unity.
        EXPECT_EQ(block[2 * i], sample.data[i]) << i;
        EXPECT_EQ(block[2 * i + 1], sample.data[i]) << i;
    }
}

TEST(MixVoices, UnloopedSampleEndsWithOneStepTowardZeroAndGoesIdle) {
    TestSample sample({1000, 2000}, LoopNone);
    Voice voice = SteadyVoice(sample.sample, 0.5, 255, 0);
    std::vector<float> block = Mix(voice, 8);
    // Step 0.5 visits positions 0, 0.5, 1 and 1.5, giving 1000, 1500 and 2000, then halfway
    // between 2000 and the zero padding, which is 1000. After that the voice is idle and adds 0.
    const float expected[] = {1000, 1500, 2000, 1000, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(block[2 * i], expected[i]) << i;
    }
    EXPECT_EQ(voice.sample, nullptr);
    EXPECT_EQ(voice.position, 0u);
}

TEST(MixVoices, ForwardLoopOfOneSampleAtStepTwoAndAHalfStaysOnTheLoopSample) {
    TestSample sample({100, 200, 300, 400}, LoopForward, 2, 1);
    Voice voice = SteadyVoice(sample.sample, 2.5, 255, 255);
    // The first frame at position 0 reads 100. Every later position wraps into the one-sample loop
    // [2, 3), where both interpolation points hold 300. Example: 2.5 reads 300, and 5.0 wraps to
    // 2.0.
    std::vector<float> block = Mix(voice, 12);
    EXPECT_EQ(block[0], 100.0f);
    for (int i = 1; i < 12; ++i) {
        EXPECT_EQ(block[2 * i], 300.0f) << i;
    }
    EXPECT_NE(voice.sample, nullptr);
    EXPECT_GE(Position(voice), 2.0);
    EXPECT_LT(Position(voice), 3.0);
}

TEST(MixVoices, PingPongLoopShorterThanTheStepBouncesSeveralTimesInOneFrame) {
    // Loop [2, 4), step 3.25, starting forward at 2.0.
    TestSample sample({0, 1000, 2000, 3000, 4000, 5000}, LoopPingPong, 2, 2);
    constexpr double Epsilon = 1.0 / 4294967296.0;
    struct Expected {
        float value;      // mixed at the start of the frame
        double position;  // after the frame
        std::int32_t direction;
    };
    // Each row gives the value mixed at the frame's start, the position after the frame and the
    // direction after the frame. Positions after a backward frame are expected one fixed-point
    // unit, 2^-32, below the exact reflection.
    const Expected frames[] = {
        {2000.0f, 2.75 - Epsilon, DirectionBackward},  // past the end by 1.25: one bounce
        {2750.0f, 3.5 - Epsilon, DirectionBackward},   // below the start by 2.5: two bounces
        {3000.0f, 3.75, DirectionForward},             // below the start by 1.75: one bounce
    };
    Voice voice = SteadyVoice(sample.sample, 3.25, 255, 0);
    voice.position = 2;
    for (const Expected& frame : frames) {
        std::vector<float> block = Mix(voice, 1);
        EXPECT_NEAR(block[0], frame.value, 0.01f);
        EXPECT_DOUBLE_EQ(Position(voice), frame.position);
        EXPECT_EQ(voice.direction, frame.direction);
    }
}

TEST(MixVoices, BackwardVoiceExactlyOnTheLoopStartTurnsForwardThere) {
    TestSample sample({0, 1000, 2000, 3000, 4000}, LoopPingPong, 2, 2);
    Voice voice = SteadyVoice(sample.sample, 1.0, 255, 0);
    voice.position = 2;
    voice.direction = DirectionBackward;
    // At position 2.0, moving backward onto the loop start, the voice reads 2000, reflects about 2
    // and ends at 3.0 moving forward.
    std::vector<float> block = Mix(voice, 1);
    EXPECT_EQ(block[0], 2000.0f);
    EXPECT_EQ(voice.direction, DirectionForward);
    EXPECT_EQ(Position(voice), 3.0);
}

TEST(MixVoices, LoopsGiveTheSameSoundWhereverTheStretchesAreCut) {
    TestSample pingPong({0, 3000, -7000, 12000, 5, -300, 9000, 100}, LoopPingPong, 2, 5);
    TestSample forward({0, 3000, -7000, 12000, 5, -300, 9000, 100}, LoopForward, 3, 4);
    // Chunks of 7 must give floats and positions identical to one whole call. The steps tested are
    // below 1, exactly 1, and 11.3, which crosses the loops of length 5 and 4 more than once per
    // frame.
    for (const Sample* sample : {&pingPong.sample, &forward.sample}) {
        for (double step : {0.37, 1.0, 2.9, 11.3}) {
            Voice whole = SteadyVoice(*sample, step, 100, 30);
            Voice pieces = whole;
            std::vector<float> once = Mix(whole, 300);
            std::vector<float> cut = Mix(pieces, 300, 7);
            EXPECT_EQ(once, cut) << "step " << step;
            EXPECT_EQ(whole.position, pieces.position);
            EXPECT_EQ(whole.positionFraction, pieces.positionFraction);
        }
    }
}

TEST(MixVoices, SilentVoiceMovesThroughItsSampleExactlyAsAnAudibleOne) {
    TestSample pingPong({0, 3000, -7000, 12000, 5, -300, 9000, 100}, LoopPingPong, 2, 5);
    TestSample forward({0, 3000, -7000, 12000, 5, -300, 9000, 100}, LoopForward, 3, 4);
    TestSample once({0, 3000, -7000, 12000, 5, -300, 9000, 100}, LoopNone);
    // Voices at gain 0 must still advance exactly like audible ones through loops, and the
    // unlooped sample must run out in both, leaving their sample pointers equal. The silent voices
    // must add only zeros.
    for (const Sample* sample : {&pingPong.sample, &forward.sample, &once.sample}) {
        for (std::int32_t frames : {1, 5, 300}) {
            Voice audible = SteadyVoice(*sample, 0.77, 100, 30);
            Voice silent = SteadyVoice(*sample, 0.77, 0, 0);
            Mix(audible, frames, 3);
            std::vector<float> block = Mix(silent, frames, 3);
            EXPECT_EQ(silent.sample, audible.sample);
            EXPECT_EQ(silent.position, audible.position);
            EXPECT_EQ(silent.positionFraction, audible.positionFraction);
            EXPECT_EQ(silent.direction, audible.direction);
            EXPECT_EQ(block, std::vector<float>(block.size(), 0.0f));
        }
    }
}

TEST(MixVoices, GainRampRisesLinearlyOverRampFramesThenHoldsExactly) {
    TestSample sample(std::vector<std::int16_t>(64, 10000), LoopForward, 0, 64);
    Voice voice = SteadyVoice(sample.sample, 1.0, 0, 0);
    // The target changes to 127 while currentGainA stays 0, so an R-frame ramp starts.
    voice.gainA = 127;  // new target; the current gain is still 0
    std::vector<float> block = Mix(voice, R + 64);
    // Example: 10000 × 127/255 ≈ 4980.4.
    const float full = 10000.0f * (127.0f / 255.0f);
    EXPECT_EQ(block[0], 0.0f);
    for (int i = 1; i < R; ++i) {
        // Frame i of the ramp is at i/R of the target. Example: frame 64 ≈ 2490.2.
        EXPECT_NEAR(block[2 * i], full * i / R, 0.05f) << i;
    }
    for (int i = R; i < R + 64; ++i) {
        EXPECT_EQ(block[2 * i], full) << i;
        // The right channel's target and current gain are both 0, so it stays exactly silent
        // throughout.
        EXPECT_EQ(block[2 * i + 1], 0.0f) << i;
    }
    EXPECT_EQ(voice.currentGainA, 127.0f);
    EXPECT_EQ(voice.rampFramesLeft, 0);
}

TEST(MixVoices, RampCutByAStretchBoundaryContinuesInTheNextCall) {
    TestSample sample(std::vector<std::int16_t>(64, 10000), LoopForward, 0, 64);
    Voice whole = SteadyVoice(sample.sample, 1.0, 0, 0);
    whole.gainA = 127;
    whole.gainB = 60;
    Voice cut = whole;
    std::vector<float> once = Mix(whole, R + 32);
    // The ramp's progress must persist in the voice between calls; the tolerance allows for
    // rounding differences between the two ways of mixing.
    std::vector<float> pieces = Mix(cut, R + 32, 50);  // cut at frames 50 and 100
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_NEAR(pieces[i], once[i], 0.5f) << i;
    }
    // The ramp ends at frame R, not R frames after a cut.
    EXPECT_EQ(pieces[2 * R], 10000.0f * (127.0f / 255.0f));
    EXPECT_EQ(pieces[2 * R + 1], 10000.0f * (60.0f / 255.0f));
    // Frame R - 1 is still below full gain, so the ramp has not ended early at a cut.
    EXPECT_LT(pieces[2 * (R - 1)], pieces[2 * R]);
}

TEST(MixVoices, ChangedTargetStartsANewRampFromTheCurrentGain) {
    TestSample sample(std::vector<std::int16_t>(64, 10000), LoopForward, 0, 64);
    Voice voice = SteadyVoice(sample.sample, 1.0, 0, 0);
    voice.gainA = 127;
    // After half the ramp, currentGainA is about 63.5.
    Mix(voice, R / 2);
    const float halfway = voice.currentGainA;
    EXPECT_NEAR(halfway, 127.0f / 2, 1.0f);
    voice.gainA = 0;
    // The new target of 0 starts a fresh R-frame ramp down from about 63.5. Frame 0 of this call
    // still uses the halfway gain, and frame R reaches exactly 0.
    std::vector<float> block = Mix(voice, R + 1);
    EXPECT_NEAR(block[0], 10000.0f * halfway / 255.0f, 0.5f);
    EXPECT_EQ(block[2 * R], 0.0f);
    EXPECT_EQ(voice.currentGainA, 0.0f);
}

TEST(MixVoices, PanningPutsAVoiceInOneChannelAndVoicesAddUp) {
    TestSample sample(std::vector<std::int16_t>(32, 5100), LoopForward, 0, 32);
    struct Case {
        // gainA feeds the left channel and gainB the right.
        std::int32_t gainA, gainB;  // as panning 0 and 255 at volume 127 give them
        float left, right;
    };
    const Case cases[] = {{127, 0, 5100.0f * 127 / 255, 0.0f}, {0, 127, 0.0f, 5100.0f * 127 / 255}};
    for (const Case& c : cases) {
        Voice voice = SteadyVoice(sample.sample, 1.0, c.gainA, c.gainB);
        std::vector<float> block = Mix(voice, 4);
        EXPECT_FLOAT_EQ(block[6], c.left);
        EXPECT_EQ(block[7], c.right);
    }
    Voice voices[2] = {SteadyVoice(sample.sample, 1.0, 127, 0),
                       SteadyVoice(sample.sample, 1.0, 0, 127)};
    std::vector<float> block(8, 0.0f);
    // Both voices are mixed in one call and add into the same block, the first giving the left
    // channel and the second the right.
    MixVoices(voices, R, block.data(), 4);
    EXPECT_FLOAT_EQ(block[6], 5100.0f * 127 / 255);
    EXPECT_FLOAT_EQ(block[7], 5100.0f * 127 / 255);
}

TEST(ConvertBlock, RoundsHalfToEvenAndClampsToSixteenBits) {
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {{0.5f, 0},         {1.5f, 2},         {2.5f, 2},           {-0.5f, 0},
                 {-1.5f, -2},       {1234.4f, 1234},   {-1234.6f, -1235},   {32767.4f, 32767},
                 {32767.5f, 32767}, {40000.0f, 32767}, {-32768.5f, -32768}, {-1e9f, -32768}};
    std::vector<float> source;
    for (const auto& c : cases) {
        source.push_back(c.in);
    }
    std::vector<std::int16_t> destination(source.size(), 99);
    // The count is in stereo frames, so the 12 floats are passed as 6 frames and every float is
    // converted.
    ConvertBlock(destination.data(), source.data(), static_cast<std::int32_t>(source.size() / 2));
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(destination[i], cases[i].out) << cases[i].in;
    }
}

}  // namespace
}  // namespace vesk::music

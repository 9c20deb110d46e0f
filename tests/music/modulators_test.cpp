/*
 * Tests the per-tick modulators that act on a Channel. It covers volume envelopes with sustain and
 * loop points, stepped and repositioned, instrument fade-out after key release, vibrato, tremolo
 * and tremor with their waveforms and position wrapping, auto-vibrato with its sweep, tone
 * portamento, and ResetChannelFromSample. Each step function reads settings from the channel and
 * sometimes an instrument. It writes results such as an envelope output, periodDelta, volumeDelta,
 * period or fadeOutVolume into the channel, and sets updateBits to flag what changed. FreshChannel
 * resets a channel from EmptySample so that envelopes start at point 0 and are not finished.
 */
#include "music/modulators.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace vesk::music {
namespace {

// Builds an instrument whose volume envelope holds the given (tick, value) points in order. The
// point count is the list length, and the type flags and sustain and loop point indexes are set as
// passed.
Instrument VolumeEnvelope(std::initializer_list<std::pair<int, int>> points, std::uint8_t type,
                          int sustain = 0, int loopStart = 0, int loopEnd = 0) {
    Instrument instrument;
    int n = 0;
    for (auto [x, y] : points) {
        instrument.volumeEnvelope[n++] = {static_cast<std::uint16_t>(x),
                                          static_cast<std::uint16_t>(y)};
    }
    instrument.volumePointCount = static_cast<std::uint8_t>(n);
    instrument.volumeEnvelopeType = type;
    instrument.volumeSustainPoint = static_cast<std::uint8_t>(sustain);
    instrument.volumeLoopStartPoint = static_cast<std::uint8_t>(loopStart);
    instrument.volumeLoopEndPoint = static_cast<std::uint8_t>(loopEnd);
    return instrument;
}

// Steps the volume envelope the way the replay does (not once finished) and collects outputs.
std::vector<int> StepVolumeEnvelope(Channel& channel, const Instrument& instrument, int ticks) {
    std::vector<int> outputs;
    for (int i = 0; i < ticks; ++i) {
        // updateBits is cleared each tick, so the check shows that this tick's step set
        // UpdateVolume.
        channel.updateBits = 0;
        // A finished envelope is not stepped any further, and its last output repeats.
        if (!channel.volumeEnvelope.finished) {
            StepEnvelope(channel, instrument, EnvelopeKind::Volume);
            EXPECT_TRUE(channel.updateBits & UpdateVolume);
        }
        outputs.push_back(channel.volumeEnvelope.output);
    }
    return outputs;
}

Channel FreshChannel() {
    Channel channel;
    ResetChannelFromSample(channel, EmptySample);
    return channel;
}

TEST(Envelope, HoldsAtTheSustainPointUntilTheKeyIsReleased) {
    const Instrument instrument =
        VolumeEnvelope({{0, 64}, {4, 32}, {8, 0}}, EnvelopeOn | EnvelopeSustain, 1);
    Channel channel = FreshChannel();
    // Between (0, 64) and (4, 32) the output falls 8 per tick: 64, 56, 48, 40, 32. It then holds
    // at sustain point 1 while the key stays down.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 8),
              (std::vector<int>{64, 56, 48, 40, 32, 32, 32, 32}));
    channel.keyReleased = 1;
    // After release the output continues from 32 toward the last point, (8, 0), falling 8 per
    // tick. It then holds at 0 and is marked finished.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 6), (std::vector<int>{32, 24, 16, 8, 0, 0}));
    EXPECT_EQ(channel.volumeEnvelope.finished, 1);
}

TEST(Envelope, LoopsBetweenItsLoopPoints) {
    const Instrument instrument =
        VolumeEnvelope({{0, 0}, {2, 64}, {4, 0}}, EnvelopeOn | EnvelopeLoop, 0, 0, 2);
    Channel channel = FreshChannel();
    // The output rises 32 per tick to 64 at tick 2 and falls back to 0 at the loop end, tick 4.
    // From there it jumps back to the loop start, repeating every 4 ticks, and never finishes.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 10),
              (std::vector<int>{0, 32, 64, 32, 0, 32, 64, 32, 0, 32}));
    EXPECT_EQ(channel.volumeEnvelope.finished, 0);
}

TEST(Envelope, ALoopOfOnePointHoldsOnlyOnTheLastPoint) {
    // Loop start = loop end = the last point: the envelope stays there.
    Instrument instrument =
        VolumeEnvelope({{0, 64}, {2, 32}, {4, 48}}, EnvelopeOn | EnvelopeLoop, 0, 2, 2);
    Channel channel = FreshChannel();
    // With the loop on the last point, the output runs 64, 48, 32, 40, 48 and then holds at 48
    // with the envelope finished.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 7),
              (std::vector<int>{64, 48, 32, 40, 48, 48, 48}));
    EXPECT_EQ(channel.volumeEnvelope.finished, 1);
    // The same loop on the middle point is passed through.
    instrument.volumeLoopStartPoint = instrument.volumeLoopEndPoint = 1;
    channel = FreshChannel();
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 7),
              (std::vector<int>{64, 48, 32, 40, 48, 48, 48}));
}

TEST(Envelope, KeyOffInsideASustainedLoopLeavesTheLoopOnlyPastItsEnd) {
    // Sustain on point 1 inside the loop 0..2: held at 1, released into the loop again.
    const Instrument instrument = VolumeEnvelope(
        {{0, 0}, {2, 64}, {4, 0}}, EnvelopeOn | EnvelopeSustain | EnvelopeLoop, 1, 0, 2);
    Channel channel = FreshChannel();
    // The output rises to 64 at point 1 and is held there by the sustain.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 4), (std::vector<int>{0, 32, 64, 64}));
    channel.keyReleased = 1;
    // After release the output descends to 0 at point 2, the loop end, and then continues from the
    // loop start instead of finishing.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 4), (std::vector<int>{64, 32, 0, 32}));
}

TEST(Envelope, SetPositionPlacesTheEnvelopeInsideASegmentOrAtItsEnd) {
    const Instrument instrument = VolumeEnvelope({{0, 64}, {10, 32}, {20, 0}}, EnvelopeOn);
    struct Case {
        int tick;
        int output, pointIndex, finished;
    };
    // Example: tick 5 is halfway from 64 to 32, giving 48 with pointIndex 1, the next point. Tick
    // 15 gives 32 + (0 − 32) × 5/10 = 16 with pointIndex 2. Ticks past the last point's tick 20
    // give its value 0 and are finished; tick 20 itself is not finished.
    for (const Case c :
         {Case{0, 64, 1, 0}, Case{5, 48, 1, 0}, Case{10, 32, 1, 0}, Case{15, 16, 2, 0},
          Case{20, 0, 2, 0}, Case{25, 0, 2, 1}, Case{255, 0, 2, 1}}) {
        Channel channel = FreshChannel();
        // Every channel starts finished, so these cases show that SetEnvelopePosition sets the
        // flag from the tick alone.
        channel.volumeEnvelope.finished = 1;
        SetEnvelopePosition(channel, instrument, c.tick);
        EXPECT_EQ(channel.volumeEnvelope.output, c.output) << c.tick;
        EXPECT_EQ(channel.volumeEnvelope.pointIndex, c.pointIndex) << c.tick;
        EXPECT_EQ(channel.volumeEnvelope.finished, c.finished) << c.tick;
    }
    // From the new position the envelope runs on at the segment's slope. The position already
    // holds the value of its tick, so the next point's value is reached one step early and
    // given twice.
    Channel channel = FreshChannel();
    SetEnvelopePosition(channel, instrument, 5);
    EXPECT_EQ(channel.volumeEnvelope.tick, 5);
    // Starting from 48 at tick 5, the outputs run down the first segment, repeat 32, and then
    // continue down the second segment.
    EXPECT_EQ(StepVolumeEnvelope(channel, instrument, 7),
              (std::vector<int>{44, 41, 38, 35, 32, 32, 28}));
}

TEST(FadeOut, StartsAtKeyReleaseAndStopsAtSilence) {
    Instrument instrument;
    instrument.fadeOut = 30000;
    Channel channel = FreshChannel();
    FadeOutStep(channel, instrument);
    // Before release, fade-out leaves the volume at 65536.
    EXPECT_EQ(channel.fadeOutVolume, 65536);
    channel.keyReleased = 1;
    std::vector<int> volumes;
    for (int i = 0; i < 4; ++i) {
        channel.updateBits = 0;
        FadeOutStep(channel, instrument);
        EXPECT_TRUE(channel.updateBits & UpdateVolume);
        volumes.push_back(channel.fadeOutVolume);
    }
    // Each released tick subtracts fadeOut: 65536 → 35536 → 5536, then stops at 0 rather than
    // going negative and stays there.
    EXPECT_EQ(volumes, (std::vector<int>{35536, 5536, 0, 0}));
}

TEST(Waveforms, SineRampAndSquareOverTheirPeriod) {
    struct Case {
        int waveform, position, value;
    };
    // Waveform 0 is a rectified sine over 32 positions each way: 0 at 0, 255 at ±16, with negative
    // positions mirroring positive ones. Waveform 1 is a ramp: 248 at 31, 7 at -1, 255 at -32.
    // Waveforms 2 and 3 give 255 at the positions shown.
    for (const Case c :
         {Case{0, 0, 0}, Case{0, 1, 25}, Case{0, 8, 181}, Case{0, 16, 255}, Case{0, 24, 181},
          Case{0, 31, 25}, Case{0, -8, 181}, Case{0, -16, 255}, Case{0, -32, 0}, Case{1, 0, 0},
          Case{1, 31, 248}, Case{1, -1, 7}, Case{1, -32, 255}, Case{2, 5, 255}, Case{3, -5, 255}}) {
        EXPECT_EQ(WaveformValue(c.waveform, c.position), c.value)
            << c.waveform << " at " << c.position;
    }
}

TEST(Vibrato, DeltaFollowsTheWaveformAndDepthWithTheLowBitsCleared) {
    struct Case {
        std::uint8_t waveformControl;
        std::int8_t position;
        std::uint8_t depth;
        int delta;
    };
    // Positive positions give a negative delta and negative positions a positive one, with the
    // magnitude growing with waveform value and depth. A depth of 1 at position 1 gives 0, because
    // the low bits are cleared.
    for (const Case c : {Case{0, 16, 8, -60}, Case{0, -16, 8, 60}, Case{0, 1, 1, 0},
                         Case{1, -32, 15, 116}, Case{2, 3, 15, -116}, Case{0x14, 8, 4, -20}}) {
        Channel channel;
        channel.waveformControl = c.waveformControl;
        channel.vibratoPosition = c.position;
        channel.vibratoDepth = c.depth;
        VibratoStep(channel);
        EXPECT_EQ(channel.periodDelta, c.delta) << int{c.position};
        EXPECT_EQ(channel.vibratoPosition, c.position);  // the step alone does not move on
        EXPECT_TRUE(channel.updateBits & UpdateFrequency);
    }
    Channel channel;
    channel.vibratoPosition = 30;
    channel.vibratoSpeed = 4;
    VibratoAndAdvance(channel);
    // VibratoAndAdvance also moves the position by the speed: 30 + 4 = 34 is past 31 and wraps by
    // 64 to -30.
    EXPECT_EQ(channel.vibratoPosition, -30);
}

// Positions run from -32 to 31: one that lands on 31 stays there, one past it wraps by 64.
TEST(Vibrato, AndTremoloPositionsWrapOnlyPast31) {
    struct Case {
        std::int8_t position;
        std::uint8_t speed;
        int next;
    };
    // Examples: 27 + 4 = 31 stays at 31, 28 + 4 = 32 wraps to -32, -32 + 63 = 31, and 16 + 63 = 79
    // wraps to 15. Vibrato and tremolo follow the same rule.
    for (const Case c : {Case{30, 1, 31}, Case{31, 1, -32}, Case{27, 4, 31}, Case{28, 4, -32},
                         Case{31, 0, 31}, Case{-32, 63, 31}, Case{0, 32, -32}, Case{16, 63, 15}}) {
        Channel vibrato;
        vibrato.vibratoPosition = c.position;
        vibrato.vibratoSpeed = c.speed;
        VibratoAndAdvance(vibrato);
        EXPECT_EQ(vibrato.vibratoPosition, c.next) << int{c.position} << " + " << int{c.speed};
        Channel tremolo;
        tremolo.tremoloPosition = c.position;
        tremolo.tremoloSpeed = c.speed;
        TremoloStep(tremolo);
        EXPECT_EQ(tremolo.tremoloPosition, c.next) << int{c.position} << " + " << int{c.speed};
    }
}

// The high nibble of waveformControl picks the tremolo waveform. Volume plus delta stays within
// 0..64: at volume 60 the delta is only +4, and at volume 10 it is -10. The position always moves
// on by the speed of 16, wrapping past 31.
TEST(Tremolo, DeltaStaysInsideTheVolumeRangeAndThePositionMovesOn) {
    struct Case {
        std::uint8_t waveformControl;
        std::int8_t position;
        int volume;
        int delta;
        int nextPosition;
    };
    // Depth 8, speed 16. Waveform 3 is a sine for the tremolo.
    for (const Case c :
         {Case{0x00, 16, 32, 31, -32}, Case{0x00, 16, 60, 4, -32}, Case{0x00, -16, 40, -31, 0},
          Case{0x00, -16, 10, -10, 0}, Case{0x10, -32, 40, -31, -16}, Case{0x20, 0, 0, 31, 16},
          Case{0x30, 0, 32, 0, 16}}) {
        Channel channel;
        channel.waveformControl = c.waveformControl;
        channel.tremoloPosition = c.position;
        channel.tremoloDepth = 8;
        channel.tremoloSpeed = 16;
        channel.volume = c.volume;
        TremoloStep(channel);
        EXPECT_EQ(channel.volumeDelta, c.delta) << int{c.waveformControl} << " " << int{c.position};
        EXPECT_EQ(channel.tremoloPosition, c.nextPosition);
        EXPECT_TRUE(channel.updateBits & UpdateVolume);
    }
}

TEST(Tremor, OnTwoOffOneSilencesEveryThirdTick) {
    Channel channel;
    channel.volume = 40;
    channel.tremorOnTicks = 2;
    channel.tremorOffTicks = 1;
    std::vector<int> deltas;
    for (int i = 0; i < 7; ++i) {
        channel.volumeDelta = 0;
        TremorStep(channel);
        deltas.push_back(channel.volumeDelta);
    }
    // The channel is on for two ticks and off for one; each off tick's delta cancels the whole
    // volume of 40.
    EXPECT_EQ(deltas, (std::vector<int>{0, 0, -40, 0, 0, -40, 0}));
}

TEST(AutoVibrato, SweepsInFromNothingAfterAReset) {
    Instrument instrument;
    instrument.autoVibratoType = 0;
    instrument.autoVibratoSweep = 4;
    instrument.autoVibratoDepth = 8;
    instrument.autoVibratoRate = 64;
    Channel channel = FreshChannel();
    std::vector<int> deltas;
    for (int i = 0; i < 7; ++i) {
        channel.periodDelta = 0;
        // The rate of 64 moves the position 0, 64, 128, 192, 0 and so on, one step per tick.
        AutoVibratoStep(channel, instrument);
        deltas.push_back(channel.periodDelta);
    }
    // Sine 0, 63, 0, -63 at positions 0, 64, 128, 192, scaled by 0/4, 1/4, 2/4 ... of the depth.
    EXPECT_EQ(deltas, (std::vector<int>{0, 1, 0, -6, 0, 7, 0}));
    // After seven ticks the channel's sweep count stands at the instrument's sweep of 4.
    EXPECT_EQ(channel.autoVibratoSweep, 4);
}

TEST(AutoVibrato, WaveformsWithoutSweep) {
    struct Case {
        std::uint8_t type;
        int position;
        int delta;  // depth 64: the waveform value itself
    };
    // Depth 64 passes the waveform value through. Type 0 gives ±63, type 1 ±64, types 2 and 3 give
    // ramps of opposite direction, and type 7 gives 0. The result is added to the existing
    // periodDelta of 5, and the position advances by the rate of 200, modulo 256.
    for (const Case c :
         {Case{0, 64, 63}, Case{0, 192, -63}, Case{1, 0, 64}, Case{1, 128, -64}, Case{2, 0, 0},
          Case{2, 64, -32}, Case{2, 128, 64}, Case{3, 64, 32}, Case{3, 192, -32}, Case{7, 64, 0}}) {
        Instrument instrument;
        instrument.autoVibratoType = c.type;
        instrument.autoVibratoDepth = 64;
        instrument.autoVibratoRate = 200;
        Channel channel;
        channel.autoVibratoPosition = c.position;
        channel.periodDelta = 5;
        AutoVibratoStep(channel, instrument);
        EXPECT_EQ(channel.periodDelta, 5 + c.delta) << int{c.type} << " at " << c.position;
        EXPECT_EQ(channel.autoVibratoPosition, (c.position + 200) % 256);
    }
}

TEST(TonePortamento, MovesToTheTargetWithoutPassingIt) {
    // Speed 10 moves the period 40 per tick toward the target and stops exactly on it. Example:
    // 1000 → 960 → 920 → 900, never 880. Starting at 880, within 40 of 900, the period lands on
    // the target at once.
    for (const auto& [start, target, expected] :
         {std::tuple{1000, 900, std::vector<int>{960, 920, 900, 900}},
          std::tuple{880, 900, std::vector<int>{900, 900, 900, 900}},
          std::tuple{800, 900, std::vector<int>{840, 880, 900, 900}}}) {
        Channel channel;
        channel.period = start;
        channel.tonePortamentoTarget = target;
        channel.tonePortamentoSpeed = 10;
        std::vector<int> periods;
        for (int i = 0; i < 4; ++i) {
            TonePortamentoStep(channel);
            periods.push_back(channel.period);
        }
        EXPECT_EQ(periods, expected) << start;
    }
}

TEST(ResetChannelFromSample, RestoresSampleSettingsAndKeepsPositionsTheWaveformAsksToKeep) {
    Sample sample;
    sample.volume = 50;
    sample.panning = 200;
    Channel channel;
    channel.keyReleased = 1;
    channel.fadeOutVolume = 7;
    channel.volumeEnvelope.finished = 1;
    channel.volumeEnvelope.pointIndex = 3;
    channel.panningEnvelope.tick = 40;
    channel.autoVibratoPosition = 99;
    channel.tremorCounter = 2;
    channel.vibratoPosition = 12;
    channel.tremoloPosition = -7;
    // Bit 0x04 keeps the vibrato position; the tremolo's keep bit is clear, so its position resets
    // to 0.
    channel.waveformControl = 0x04;  // keep the vibrato position, not the tremolo position
    ResetChannelFromSample(channel, sample);
    EXPECT_EQ(channel.volume, 50);
    EXPECT_EQ(channel.panning, 200);
    EXPECT_EQ(channel.volumeEnvelope.output, 64);
    EXPECT_EQ(channel.panningEnvelope.output, 32);
    EXPECT_EQ(channel.volumeEnvelope.finished, 0);
    EXPECT_EQ(channel.volumeEnvelope.pointIndex, 0);
    EXPECT_EQ(channel.panningEnvelope.tick, 0);
    EXPECT_EQ(channel.keyReleased, 0);
    EXPECT_EQ(channel.fadeOutVolume, 65536);
    EXPECT_EQ(channel.autoVibratoPosition, 0);
    EXPECT_EQ(channel.tremorCounter, 0);
    EXPECT_EQ(channel.vibratoPosition, 12);
    EXPECT_EQ(channel.tremoloPosition, 0);
    // Exactly the volume and panning bits are set, with no others.
    EXPECT_EQ(channel.updateBits, UpdateVolume | UpdatePanning);
}

}  // namespace
}  // namespace vesk::music

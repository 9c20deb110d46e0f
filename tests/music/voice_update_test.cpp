/*
 * Checks how UpdateVoice turns a channel's state into what its voice plays, one update bit per
 * case: volume, panning, frequency, trigger and restart. A small Fixture binds channel 0 to voice
 * 0 over a hand-made looped sample, and Update sets the bits and calls UpdateVoice. The last test
 * plays a row through the replay fixture and MixVoices, then checks the measured levels against
 * the volume formula.
 */
#include "music/voice_update.h"

#include "music/mixer.h"
#include "music/modulators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "tests/music/replay_fixture.h"

namespace vesk::music {
namespace {

// A replay with channel 0 on voice 0, playing a looped sample at full volume in the centre.
struct Fixture {
    // Members initialise in declaration order, so replay must stay above channel, which refers
    // into it.
    std::unique_ptr<ReplayState> replay = std::make_unique<ReplayState>();
    Song song;
    Sample sample;
    Channel& channel = replay->channels[0];

    Fixture() {
        ResetVoices(*replay, 44100);
        ResetChannels(*replay, 1);
        // Table bit 1 selects linear periods, where 4608 plays at 8363 Hz; 0 selects the Amiga
        // table, where 1712 plays at 8362 Hz.
        song.frequencyTableBits = 1;
        song.globalVolume = 64;
        sample.length = 1000;
        sample.loopStart = 200;
        sample.loopLength = 600;
        sample.loopMode = LoopForward;
        ResetChannelFromSample(channel, sample);
        channel.volume = 64;
        channel.panning = 128;
        channel.period = 4608;
    }
    void Update(std::uint8_t bits) {
        channel.updateBits = bits;
        UpdateVoice(*replay, channel, sample, song);
    }
};

TEST(UpdateVoice, VolumeFormulaScalesFullVolumeTo127AndAHalfAndSplitsItByPanning) {
    struct Case {
        int volume, delta, envelope, fadeOut, global;
        float voiceVolume;  // the formula's exact value: no step is lost to truncation
    };
    // The expected volume is 127.5 × (volume + delta) / 64 × envelope / 64 × fadeOut / 65536 ×
    // global / 64. So 40 − 8 halves it to 63.75, and three factors of 1 give 127.5 / 64³ = 255 ×
    // 2⁻¹⁹. Volume 80 is not clipped and gives 159.375.
    for (const Case c :
         {Case{64, 0, 64, 65536, 64, 127.5f}, Case{32, 0, 64, 65536, 64, 63.75f},
          Case{40, -8, 64, 65536, 64, 63.75f}, Case{64, 0, 32, 65536, 64, 63.75f},
          Case{64, 0, 64, 32768, 64, 63.75f}, Case{64, 0, 64, 65536, 16, 31.875f},
          Case{1, 0, 64, 65536, 64, 127.5f / 64}, Case{1, 0, 1, 65536, 1, 0x1p-19f * 255},
          Case{80, 0, 64, 65536, 64, 159.375f}, Case{0, 0, 64, 65536, 64, 0.0f}}) {
        Fixture f;
        f.channel.volume = c.volume;
        f.channel.volumeDelta = c.delta;
        f.channel.volumeEnvelope.output = c.envelope;
        f.channel.fadeOutVolume = c.fadeOut;
        f.song.globalVolume = c.global;
        // With panning 64 the sides differ: gain A gets 191 / 255 of the volume and gain B gets 64
        // / 255.
        f.channel.voice->panning = 64;
        f.Update(UpdateVolume);
        const Voice& voice = *f.channel.voice;
        EXPECT_FLOAT_EQ(voice.volume, c.voiceVolume) << c.volume << " " << c.global;
        EXPECT_FLOAT_EQ(voice.gainA, (255 - 64) * c.voiceVolume / 255);
        EXPECT_FLOAT_EQ(voice.gainB, c.voiceVolume * 64 / 255);
    }
}

TEST(UpdateVoice, PanningEnvelopeSwingsWithinTheReachOfTheNearerEdge) {
    struct Case {
        int panning, envelope, final;
    };
    // Envelope 32 leaves the panning alone, while 0 and 64 swing it down or up no further than the
    // nearer edge allows. So 96 reaches 0 and 144, 128 reaches both ends, and 0 cannot move.
    // Panning outside 0 to 255 comes out clamped: 300 to 255 and −20 to 0.
    for (const Case c : {Case{128, 64, 255}, Case{128, 0, 0}, Case{128, 32, 128}, Case{0, 64, 0},
                         Case{255, 0, 255}, Case{96, 0, 0}, Case{96, 48, 144}, Case{200, 40, 208},
                         Case{300, 32, 255}, Case{-20, 32, 0}}) {
        Fixture f;
        f.channel.panning = c.panning;
        f.channel.panningEnvelope.output = c.envelope;
        f.channel.voice->volume = 100;
        f.Update(UpdatePanning);
        const Voice& voice = *f.channel.voice;
        EXPECT_EQ(voice.panning, c.final) << c.panning << " with " << c.envelope;
        EXPECT_FLOAT_EQ(voice.gainA, (255 - c.final) * 100.0f / 255);
        EXPECT_FLOAT_EQ(voice.gainB, 100.0f * c.final / 255);
    }
}

// step and stepFraction are a 32.32 fixed-point count of sample frames per output frame: 8363 /
// 44100 × 2³² ≈ 814485521, and the 100 Hz floor gives 2³² / 441 ≈ 9739154.
TEST(UpdateVoice, FrequencyBecomesA32Dot32StepWithA100HzFloor) {
    struct Case {
        std::uint16_t table;
        std::int32_t period, delta;
        std::uint32_t step, stepFraction;
    };
    for (const Case c : {
             // 4608 − 768 × 3 is three octaves up, 8363 × 8 = 66904 Hz, which is more than one
             // sample frame per output frame, so step is 1. On the Amiga table, 1712 − 1712 − 1 =
             // −1 plays at the floor.
             Case{1, 4608, 0, 0, 814485521},             // 8363 Hz
             Case{1, 4608 - 768 * 3, 0, 1, 2220916875},  // 66904 Hz
             Case{1, 30000, 0, 0, 9739154},              // far below 100 Hz
             Case{0, 1712, 0, 0, 814388129},             // 8362 Hz
             Case{0, 1712, -1712 - 1, 0, 9739154},       // a negative period plays at the floor
         }) {
        Fixture f;
        f.song.frequencyTableBits = c.table;
        f.channel.period = c.period;
        f.channel.periodDelta = c.delta;
        f.Update(UpdateFrequency);
        EXPECT_EQ(f.channel.voice->step, c.step) << c.period;
        EXPECT_EQ(f.channel.voice->stepFraction, c.stepFraction) << c.period;
    }
}

TEST(UpdateVoice, PeriodPlusDeltaOfZeroLeavesThePitchAlone) {
    for (const std::uint16_t table : {0, 1}) {
        Fixture f;
        f.song.frequencyTableBits = table;
        // Step 3 and fraction 77 stand for a pitch set earlier; with 100 − 100 = 0 they must
        // survive on either table.
        f.channel.voice->step = 3;
        f.channel.voice->stepFraction = 77;
        f.channel.period = 100;
        f.channel.periodDelta = -100;
        f.Update(UpdateFrequency);
        EXPECT_EQ(f.channel.voice->step, 3u);
        EXPECT_EQ(f.channel.voice->stepFraction, 77u);
        EXPECT_EQ(f.channel.updateBits & UpdateFrequency, 0);
    }
}

TEST(UpdateVoice, NotesAlternateBetweenTwinVoicesWhileTheOldOneStillSounds) {
    Fixture f;
    Voice& first = f.replay->voices[0];
    Voice& twin = f.replay->voices[32];
    // The voice is idle: the note starts on it.
    f.Update(UpdateTrigger | UpdateVolume);
    EXPECT_EQ(f.channel.voice, &first);
    EXPECT_EQ(first.sample, &f.sample);
    EXPECT_EQ(first.volume, 127.5f);

    // It sounds: the next note moves to the twin, the old voice fades out on its own sample.
    first.position = 500;
    // Position 500 and current gain 50 × 256 make voice 0 busy. After the switch both stay as they
    // were, and only its target volume and gains go to 0.
    first.currentGainA = 50 * 256;
    f.Update(UpdateTrigger | UpdateVolume);
    EXPECT_EQ(f.channel.voice, &twin);
    EXPECT_EQ(twin.index, 32);
    EXPECT_EQ(twin.sample, &f.sample);
    EXPECT_EQ(twin.position, 0u);
    EXPECT_EQ(twin.currentGainA, 0);
    EXPECT_EQ(twin.volume, 127.5f);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.sample, &f.sample);
    EXPECT_EQ(first.position, 500u);
    EXPECT_EQ(first.currentGainA, 50 * 256);
    EXPECT_EQ(first.volume, 0);
    EXPECT_EQ(first.gainA, 0);
    EXPECT_EQ(first.gainB, 0);

    // And back again.
    f.Update(UpdateTrigger | UpdateVolume);
    EXPECT_EQ(f.channel.voice, &first);
    EXPECT_EQ(first.volume, 127.5f);
    EXPECT_EQ(twin.volume, 0);

    // Once the mixer has idled the voice, the next note stays on it.
    first.sample = nullptr;
    f.Update(UpdateTrigger);
    EXPECT_EQ(f.channel.voice, &first);
}

// The loop ends at 200 + 600 = 800, and that, not the length 1000, is the limit: 799 is kept,
// while 800 and 5000 start at 0. The trigger resets the offset, fraction, direction and ramp
// counter in every case.
TEST(UpdateVoice, StartOffsetIsUsedOnceAndDroppedBeyondTheSampleEnd) {
    struct Case {
        std::uint32_t offset, position;
    };
    for (const Case c : {Case{256, 256}, Case{799, 799}, Case{800, 0}, Case{5000, 0}}) {
        Fixture f;
        f.channel.voice->startOffset = c.offset;
        f.channel.voice->direction = DirectionBackward;
        f.channel.voice->positionFraction = 123;
        f.channel.voice->rampFramesLeft = 9;
        f.Update(UpdateTrigger);
        const Voice& voice = *f.channel.voice;
        EXPECT_EQ(voice.position, c.position) << c.offset;
        EXPECT_EQ(voice.positionFraction, 0u);
        EXPECT_EQ(voice.startOffset, 0u);
        EXPECT_EQ(voice.direction, DirectionForward);
        EXPECT_EQ(voice.rampFramesLeft, 0);
    }
}

// The restart is handed a different Sample, yet the voice keeps the one its trigger set and only
// rewinds.
TEST(UpdateVoice, RestartRewindsTheVoiceAndKeepsItsSample) {
    Fixture f;
    f.Update(UpdateTrigger);
    Voice& voice = *f.channel.voice;
    voice.position = 700;
    voice.positionFraction = 5;
    voice.direction = DirectionBackward;
    voice.startOffset = 30;
    Sample other;
    f.channel.updateBits = UpdateRestart;
    UpdateVoice(*f.replay, f.channel, other, f.song);
    EXPECT_EQ(f.channel.voice, &voice);
    EXPECT_EQ(voice.sample, &f.sample);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(voice.positionFraction, 0u);
    EXPECT_EQ(voice.startOffset, 0u);
    EXPECT_EQ(voice.direction, DirectionForward);
}

// The song's first row played through the replay and the mixer: RMS of the left and right
// channel over the row's last `ticks` ticks (after the note's gain ramp), in dB.
struct RowLevels {
    double left, right;
};
// The first Speed − ticks ticks are mixed into a scratch buffer and dropped, so the note's gain
// ramp runs out before measuring. mix holds interleaved left and right frames, so even indices sum
// to the left side and odd ones to the right.
RowLevels PlayRow(const test::XmCell& cell, int ticks = 4) {
    constexpr int Speed = 6;
    testing::ReplayFixture f(
        testing::ModuleWith(1, Speed, {testing::PatternOf(2, 1, {{0, 0, cell}})}));
    std::vector<float> mix;
    for (int tick = 0; tick < Speed; ++tick) {
        f.Tick();
        const std::size_t frames = static_cast<std::size_t>(f.song().samplesPerTick);
        if (tick < Speed - ticks) {
            std::vector<float> discard(2 * frames);
            MixVoices(f.replay().voices, RampFramesForRate(44100), discard.data(), frames);
            continue;
        }
        const std::size_t at = mix.size();
        mix.resize(at + 2 * frames, 0.0f);
        MixVoices(f.replay().voices, RampFramesForRate(44100), mix.data() + at, frames);
    }
    double sums[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < mix.size(); ++i) {
        sums[i % 2] += static_cast<double>(mix[i]) * mix[i];
    }
    // Mean square per side over the measured frames; 1e-30 keeps log10 finite when a side is
    // silent.
    auto db = [&](double sum) { return 10.0 * std::log10(sum / (mix.size() / 2) + 1e-30); };
    return {db(sums[0]), db(sums[1])};
}

TEST(UpdateVoice, QuietNotesAndTheQuietSideOfAPannedNoteKeepTheFormulasLevel) {
    // Reference: full volume hard left, gain A = 127.5 (a factor of one half).
    const double full = PlayRow({49, 1, 0x50, 8, 0}).left;
    struct Case {
        std::uint8_t volumeByte;  // 0x10 + volume
        std::uint8_t panning;     // effect 8
    };
    // Truncated to whole steps, volume 1 was silent, 2 and 3 were 5.8 and 3.3 dB low and the
    // quiet sides here were silent.
    for (const Case c :
         {Case{0x11, 128}, Case{0x12, 128}, Case{0x13, 128}, Case{0x17, 128}, Case{0x14, 8},
          Case{0x18, 8}, Case{0x14, 247}, Case{0x12, 255}, Case{0x50, 1}}) {
        const RowLevels levels = PlayRow({49, 1, c.volumeByte, 8, c.panning});
        // Predictions add 20 log10 of volume / 64 × side / 255 to the reference. For example,
        // volume 4 at panning 8 on the right is 20 log10(4 / 64 × 8 / 255) ≈ −54.15 dB.
        const double volume = (c.volumeByte - 0x10) / 64.0;
        const double left = full + 20.0 * std::log10(volume * (255 - c.panning) / 255.0 + 1e-15);
        const double right = full + 20.0 * std::log10(volume * c.panning / 255.0 + 1e-15);
        char what[48];
        std::snprintf(what, sizeof what, "volume %d, panning %d", c.volumeByte - 0x10, c.panning);
        // At panning 255 the left gain is 0. The measured floor, set by 1e-30, and the prediction,
        // set by 1e-15 below the reference, need not agree, so only the right side is checked.
        if (c.panning != 255) {
            EXPECT_NEAR(levels.left, left, 0.1) << what;
        }
        EXPECT_NEAR(levels.right, right, 0.1) << what;
    }
}

}  // namespace
}  // namespace vesk::music

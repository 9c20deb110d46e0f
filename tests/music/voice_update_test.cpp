#include "music/voice_update.h"

#include "music/modulators.h"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::music {
namespace {

// A replay with channel 0 on voice 0, playing a looped sample at full volume in the centre.
struct Fixture {
    std::unique_ptr<ReplayState> replay = std::make_unique<ReplayState>();
    Song song;
    Sample sample;
    Channel& channel = replay->channels[0];

    Fixture() {
        ResetVoices(*replay, 44100);
        ResetChannels(*replay, 1);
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

TEST(UpdateVoice, VolumeFormulaScalesFullVolumeTo127AndSplitsItByPanning) {
    struct Case {
        int volume, delta, envelope, fadeOut, global;
        std::int32_t voiceVolume;
    };
    for (const Case c : {Case{64, 0, 64, 65536, 64, 127}, Case{32, 0, 64, 65536, 64, 63},
                         Case{40, -8, 64, 65536, 64, 63}, Case{64, 0, 32, 65536, 64, 63},
                         Case{64, 0, 64, 32768, 64, 63}, Case{64, 0, 64, 65536, 16, 31},
                         Case{1, 0, 1, 65536, 1, 0}, Case{80, 0, 64, 65536, 64, 159},
                         Case{0, 0, 64, 65536, 64, 0}}) {
        Fixture f;
        f.channel.volume = c.volume;
        f.channel.volumeDelta = c.delta;
        f.channel.volumeEnvelope.output = c.envelope;
        f.channel.fadeOutVolume = c.fadeOut;
        f.song.globalVolume = c.global;
        f.channel.voice->panning = 64;
        f.Update(UpdateVolume);
        const Voice& voice = *f.channel.voice;
        EXPECT_EQ(voice.volume, c.voiceVolume) << c.volume << " " << c.global;
        EXPECT_EQ(voice.gainA, (255 - 64) * c.voiceVolume / 255);
        EXPECT_EQ(voice.gainB, c.voiceVolume * 64 / 255);
    }
}

TEST(UpdateVoice, PanningEnvelopeSwingsWithinTheReachOfTheNearerEdge) {
    struct Case {
        int panning, envelope, final;
    };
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
        EXPECT_EQ(voice.gainA, (255 - c.final) * 100 / 255);
        EXPECT_EQ(voice.gainB, 100 * c.final / 255);
    }
}

TEST(UpdateVoice, FrequencyBecomesA32Dot32StepWithA100HzFloor) {
    struct Case {
        std::uint16_t table;
        std::int32_t period, delta;
        std::uint32_t step, stepFraction;
    };
    for (const Case c : {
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
    EXPECT_EQ(first.volume, 127);

    // It sounds: the next note moves to the twin, the old voice fades out on its own sample.
    first.position = 500;
    first.currentGainA = 50 * 256;
    f.Update(UpdateTrigger | UpdateVolume);
    EXPECT_EQ(f.channel.voice, &twin);
    EXPECT_EQ(twin.index, 32);
    EXPECT_EQ(twin.sample, &f.sample);
    EXPECT_EQ(twin.position, 0u);
    EXPECT_EQ(twin.currentGainA, 0);
    EXPECT_EQ(twin.volume, 127);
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
    EXPECT_EQ(first.volume, 127);
    EXPECT_EQ(twin.volume, 0);

    // Once the mixer has idled the voice, the next note stays on it.
    first.sample = nullptr;
    f.Update(UpdateTrigger);
    EXPECT_EQ(f.channel.voice, &first);
}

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

}  // namespace
}  // namespace vesk::music

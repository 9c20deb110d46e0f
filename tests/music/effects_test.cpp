// Effects and volume-column commands, driven tick by tick through SongTick on modules built in
// code. Note 49 is C-4: real note 48, linear period 4608.
#include "music/effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "music/periods.h"
#include "tests/music/replay_fixture.h"

namespace vesk::music {
namespace {

using test::XmCell;
using test::XmModule;
using testing::LoopedSample;
using testing::ModuleWith;
using testing::PatternOf;
using testing::PlacedCell;
using testing::ReplayFixture;

// Note 49 is real note 48 and note 51 real note 50; on the linear table each semitone is 64 period
// units, so C-4 is 4608 and D-4 is 4480.
constexpr std::uint8_t C4 = 49;
constexpr std::uint8_t D4 = 51;

// Runs `ticks` ticks and records a value after each.
template <typename F>
auto Record(ReplayFixture& f, int ticks, F value) {
    // The element type is whatever the lambda returns, so the same helper records ints and floats.
    std::vector<decltype(value())> values;
    for (int i = 0; i < ticks; ++i) {
        // The value is taken after each tick, so element 0 is the state at the end of the row's
        // first tick.
        f.Tick();
        values.push_back(value());
    }
    return values;
}

TEST(Effects, NoteCutAndNoteDelay) {
    struct Case {
        const char* name;
        std::uint8_t parameter;
        std::vector<float> volumes;  // voice volume after each tick of the row, -1 while idle
    };
    // At speed 5 the row has ticks 0 to 4; full channel volume 64 shows as voice volume 127.5, and
    // ED7 waits past tick 4, so that note never starts.
    const Case cases[] = {
        {"EC0 never cuts", 0xC0, {127.5f, 127.5f, 127.5f, 127.5f, 127.5f}},
        {"EC2 cuts on tick 2", 0xC2, {127.5f, 127.5f, 0, 0, 0}},
        {"ED0 keeps the note from starting", 0xD0, {-1, -1, -1, -1, -1}},
        {"ED2 starts it on tick 2", 0xD2, {-1, -1, 127.5f, 127.5f, 127.5f}},
        {"ED7 waits beyond the row", 0xD7, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ReplayFixture f(
            ModuleWith(1, 5, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 0xE, c.parameter}}})}));
        const std::vector<float> volumes =
            Record(f, 5, [&] { return f.voice(0).sample == nullptr ? -1.0f : f.voice(0).volume; });
        EXPECT_EQ(volumes, c.volumes) << c.name;
    }
}

TEST(Effects, NoteDelayStartsTheNoteWithItsVolumeByteAndPitch) {
    ReplayFixture f(ModuleWith(1, 5, {PatternOf(4, 1, {{0, 0, {C4, 1, 0x30, 0xE, 0xD3}}})}));
    // Ticks 0 to 2 of ED3 leave the channel silent and its volume untouched; the note begins on
    // the fourth tick.
    f.Tick(3);
    EXPECT_EQ(f.voice(0).sample, nullptr);
    EXPECT_EQ(f.channel(0).volume, 0);
    f.Tick();
    EXPECT_EQ(f.voice(0).sample, &f.firstSample());
    // Volume byte 0x30 sets 32, which is 63.75 on the voice.
    EXPECT_EQ(f.channel(0).volume, 32);
    EXPECT_EQ(f.channel(0).period, 4608);
    EXPECT_EQ(f.voice(0).volume, 63.75f);
}

TEST(Effects, SampleOffsetWithinAndBeyondAShortSample) {
    struct Case {
        int length;
        std::uint8_t parameter;
        bool newNote;
        std::uint32_t position;
    };
    // Offset 256 starts a note of 300 or 257 there; at or beyond the end (256 of a sample of
    // 256, 512 of 300) there is no new note and the old voice starts over (xmp and openmpt123
    // cut the old voice there instead).
    for (const Case c : {Case{300, 0x01, true, 256}, Case{300, 0x02, false, 0},
                         Case{257, 0x01, true, 256}, Case{256, 0x01, false, 0}}) {
        XmModule module = ModuleWith(1, 2,
                                     {PatternOf(4, 1,
                                                {{0, 0, {C4, 1, 0, 0, 0}},
                                                 {1, 0, {C4, 1, 0, 0x9, c.parameter}},
                                                 {2, 0, {C4, 1, 0, 0x9, 0x00}}})});
        module.instruments[0] = test::SimpleInstrument(LoopedSample(c.length));
        ReplayFixture f(module);
        // Row 0 at speed 2 takes two ticks; the position is then set to 123 so a restart shows as
        // a changed position.
        f.Tick(2);
        Voice& first = f.voice(0);
        first.position = 123;
        f.Tick();
        const std::string what = std::to_string(c.length) + " " + std::to_string(c.parameter);
        // A new note moves the channel to another voice; with no new note it keeps the first
        // voice, whose position 123 is reset to 0.
        EXPECT_EQ(f.channel(0).voice != &first, c.newNote) << what;
        EXPECT_EQ(f.voice(0).position, c.position) << what;
        EXPECT_EQ(f.voice(0).sample, &f.firstSample());
        // A zero parameter repeats the offset.
        f.Tick(2);
        EXPECT_EQ(f.voice(0).position, c.position) << what;
    }
}

TEST(Effects, TheLastTremoloOffsetStaysWhenTheTremoloEnds) {
    struct Case {
        std::uint8_t nextEffect, nextParameter;
        int volume;
    };
    // Tremolo speed 8, depth 4 on volume 32 leaves an offset of +15 after three ticks.
    for (const Case c : {Case{0, 0, 47}, Case{0x7, 0x00, 32}, Case{0xA, 0x00, 47}}) {
        ReplayFixture f(
            ModuleWith(1, 4,
                       {PatternOf(4, 1,
                                  {{0, 0, {C4, 1, 0x30, 0x7, 0x84}},
                                   {1, 0, {0, 0, 0, c.nextEffect, c.nextParameter}}})}));
        // Speed 4: the tremolo offset is 0 on ticks 0 and 1, then 11 and 15.
        EXPECT_EQ(Record(f, 4, [&] { return f.channel(0).volumeDelta; }),
                  (std::vector<int>{0, 0, 11, 15}));
        f.Tick();
        EXPECT_EQ(f.channel(0).volume, c.volume) << int{c.nextEffect};
    }
}

TEST(Effects, InstrumentWithoutNoteResetsVolumeAndEnvelopesWithoutRetriggering) {
    ReplayFixture f(ModuleWith(1, 2,
                               {PatternOf(4, 1,
                                          {{0, 0, {C4, 1, 0x30, 0, 0}},
                                           {1, 0, {0, 0, 0, 0x14, 0}},  // K: key off
                                           {2, 0, {0, 1, 0, 0, 0}},
                                           {3, 0, {0, 1, 0, 0x3, 0x10}}})}));
    // Row 0 plays the note; the position is then set to 77 to show whether a later row restarts
    // it.
    f.Tick(2);
    Voice& voice = f.voice(0);
    voice.position = 77;
    // Row 1's K00 releases the key; with no volume envelope that zeroes the channel volume.
    f.Tick(2);
    EXPECT_EQ(f.channel(0).keyReleased, 1);
    EXPECT_EQ(f.channel(0).volume, 0);  // no volume envelope: the key-off zeroes the volume
    EXPECT_EQ(voice.volume, 0.0f);
    // An instrument without a note brings back the sample's volume 64, clears the release and
    // resets the envelope, but keeps the same voice at the same position.
    f.Tick();
    EXPECT_EQ(f.channel(0).volume, 64);
    EXPECT_EQ(f.channel(0).keyReleased, 0);
    EXPECT_EQ(f.channel(0).volumeEnvelope.output, 64);
    EXPECT_EQ(f.channel(0).voice, &voice);
    EXPECT_EQ(voice.position, 77u);
    EXPECT_EQ(voice.volume, 127.5f);
    // With tone portamento too.
    f.channel(0).volume = 10;
    f.Tick(2);
    EXPECT_EQ(f.channel(0).volume, 64);
    EXPECT_EQ(f.channel(0).voice, &voice);
}

TEST(Effects, ArpeggioOnBothFrequencyTables) {
    // Flags 1 select the linear table and flags 0 the Amiga table.
    for (const std::uint16_t flags : {1, 0}) {
        // Speed 7 runs the arpeggio through 0, +3 and +7 semitones twice and starts a third round
        // on the seventh tick.
        XmModule module = ModuleWith(1, 7, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 0x0, 0x37}}})});
        module.flags = flags;
        ReplayFixture f(module);
        const std::vector<int> deltas = Record(f, 7, [&] { return f.channel(0).periodDelta; });
        std::vector<int> expected;
        if (flags & 1) {
            // 3 and 7 semitones at 64 period units each: 192 and 448.
            expected = {0, 192, 448, 0, 192, 448, 0};
        } else {
            const int base = AmigaPeriod(48, 0);
            const int up3 = AmigaPeriod(51, 0) - base;
            const int up7 = AmigaPeriod(55, 0) - base;
            EXPECT_LT(up7, up3);  // in the Amiga table a higher note has a smaller period
            expected = {0, up3, up7, 0, up3, up7, 0};
            EXPECT_EQ(f.channel(0).period, 1712);
        }
        EXPECT_EQ(deltas, expected) << flags;
    }
}

TEST(Effects, TonePortamentoByEffectGlidesWithoutRetriggering) {
    ReplayFixture f(ModuleWith(1, 4,
                               {PatternOf(4, 1,
                                          {{0, 0, {C4, 1, 0, 0, 0}},
                                           {1, 0, {D4, 1, 0, 0x3, 0x10}},
                                           {2, 0, {0, 0, 0, 0x3, 0x00}}})}));
    // Row 0 at speed 4, then the recorded ticks are row 1.
    f.Tick(4);
    Voice& voice = f.voice(0);
    // Parameter 0x10 moves 16 × 4 = 64 units per tick from tick 1 on: 4608, 4544, then 4480, where
    // it stops at the target and stays through row 2's memory.
    EXPECT_EQ(Record(f, 4, [&] { return f.channel(0).period; }),
              (std::vector<int>{4608, 4544, 4480, 4480}));
    EXPECT_EQ(f.channel(0).voice, &voice);
    EXPECT_EQ(f.channel(0).tonePortamentoTarget, 4480);
    EXPECT_EQ(f.channel(0).note, C4 - 1);  // the portamento note does not become the note
    EXPECT_EQ(voice.volume, 127.5f);       // the instrument still reset the volume
}

TEST(Effects, TonePortamentoByVolumeColumn) {
    // A note with it takes its period at once, without retriggering.
    {
        ReplayFixture f(ModuleWith(
            1, 4, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 0, 0}}, {1, 0, {D4, 0, 0xF1, 0, 0}}})}));
        f.Tick(4);
        Voice& voice = f.voice(0);
        f.Tick();
        // Volume byte 0xF1 is tone portamento speed 1 × 16 = 16.
        EXPECT_EQ(f.channel(0).period, 4480);
        EXPECT_EQ(f.channel(0).voice, &voice);
        EXPECT_EQ(f.channel(0).tonePortamentoSpeed, 16);
    }
    // Without a note it glides back to the last note, 4 x 16 x 2 per tick.
    {
        ReplayFixture f(ModuleWith(1, 4,
                                   {PatternOf(4, 1,
                                              {{0, 0, {C4, 1, 0, 0, 0}},
                                               {1, 0, {0, 0, 0, 0x2, 0x20}},
                                               {2, 0, {0, 0, 0xF2, 0, 0}}})}));
        // Row 1's portamento down 0x20 adds 32 × 4 = 128 on ticks 1 to 3, so 3 × 128 above 4608.
        f.Tick(8);
        EXPECT_EQ(f.channel(0).period, 4608 + 3 * 128);
        // 0xF2 glides 128 per tick back from 4992 to C-4's 4608, reaching it on tick 3.
        EXPECT_EQ(Record(f, 4, [&] { return f.channel(0).period; }),
                  (std::vector<int>{4992, 4864, 4736, 4608}));
    }
}

TEST(Effects, VibratoFollowsTheChosenWaveform) {
    struct Case {
        std::uint8_t waveform;  // E4x
        std::vector<int> deltas;
    };
    // Waveform 0 swings like a sine to −60, waveform 1 falls by 8 each tick, and waveform 2 sits
    // at −60 from the row's first tick.
    for (const Case& c : {Case{0, {0, 0, -24, -44, -56, -60}}, Case{1, {0, 0, -8, -16, -24, -32}},
                          Case{2, {-60, -60, -60, -60, -60, -60}}}) {
        // E4x on row 0 picks the waveform before row 1's note; 448 is speed 4 and depth 8.
        ReplayFixture f(
            ModuleWith(1, 6,
                       {PatternOf(4, 1,
                                  {{0, 0, {0, 0, 0, 0xE, std::uint8_t(0x40 | c.waveform)}},
                                   {1, 0, {C4, 1, 0, 0x4, 0x48}}})}));
        f.Tick(6);
        EXPECT_EQ(Record(f, 6, [&] { return f.channel(0).periodDelta; }), c.deltas)
            << int{c.waveform};
    }
}

TEST(Effects, TremorOnTwoOffOneSilencesEveryThirdTick) {
    // Effect 29 with 0x10: on for 1 + 1 ticks and off for 0 + 1, so ticks 2 and 5 are silent.
    ReplayFixture f(ModuleWith(1, 6, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 29, 0x10}}})}));
    EXPECT_EQ(Record(f, 6, [&] { return f.voice(0).volume; }),
              (std::vector<float>{127.5f, 127.5f, 0, 127.5f, 127.5f, 0}));
}

TEST(Effects, MultiRetriggerVolumeChanges) {
    // Indexed by the high nibble: 1..5 subtract 1, 2, 4, 8 and 16, 6 and 7 take two thirds and a
    // half, 9..D add 1, 2, 4, 8 and 16, E and F take three halves and double; 0 and 8 leave 32.
    const int after[16] = {32, 31, 30, 28, 24, 16, 21, 16, 32, 33, 34, 36, 40, 48, 48, 64};
    for (int x = 0; x < 16; ++x) {
        // Parameter x << 4 | 2 retriggers every 2 ticks at speed 3, so only tick 2 retriggers.
        ReplayFixture f(ModuleWith(
            1, 3, {PatternOf(4, 1, {{0, 0, {C4, 1, 0x30, 27, std::uint8_t(x << 4 | 2)}}})}));
        f.Tick();
        Voice& first = f.voice(0);
        f.Tick();
        EXPECT_EQ(f.channel(0).volume, 32) << x;  // tick 1 is not a multiple of 2
        EXPECT_EQ(f.channel(0).voice, &first);
        f.Tick();
        EXPECT_EQ(f.channel(0).volume, after[x]) << x;
        EXPECT_NE(f.channel(0).voice, &first) << x;  // retriggered on the twin
    }
    // The change is clamped to 0..64.
    for (const auto& [volumeByte, x, volume] :
         {std::tuple{0x50, 15, 64}, std::tuple{0x50, 13, 64}, std::tuple{0x12, 5, 0}}) {
        ReplayFixture f(ModuleWith(
            1, 2,
            {PatternOf(
                4, 1, {{0, 0, {C4, 1, std::uint8_t(volumeByte), 27, std::uint8_t(x << 4 | 1)}}})}));
        // At speed 2 with interval 1, the second tick retriggers and applies the change.
        f.Tick(2);
        EXPECT_EQ(f.channel(0).volume, volume) << x;
    }
}

TEST(Effects, RetriggerCountsTicksOfTheRow) {
    // E93 retriggers every 3 ticks: at speed 7, ticks 0, 3 and 6.
    ReplayFixture f(ModuleWith(1, 7, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 0xE, 0x93}}})}));
    const std::vector<int> triggers =
        Record(f, 7, [&] { return (f.channel(0).updateBits & UpdateTrigger) ? 1 : 0; });
    EXPECT_EQ(triggers, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
}

// A measured channel or song value after two rows of effects at speed 4, on a note started
// with volume 32, panning 128 and period 4608.
struct SlideCase {
    const char* name;
    XmCell first;
    XmCell second;
    std::function<int(ReplayFixture&)> measure;
    int expected;
};

int Volume(ReplayFixture& f) {
    return f.channel(0).volume;
}
int Period(ReplayFixture& f) {
    return f.channel(0).period;
}
int Panning(ReplayFixture& f) {
    return f.channel(0).panning;
}
int GlobalVolume(ReplayFixture& f) {
    return f.song().globalVolume;
}

XmCell Fx(std::uint8_t effect, std::uint8_t parameter) {
    // Cell fields are note, instrument, volume byte, effect and parameter.
    return {0, 0, 0, effect, parameter};
}
XmCell Vol(std::uint8_t volumeByte) {
    return {0, 0, volumeByte, 0, 0};
}

TEST(Effects, SlidesAndTheirMemories) {
    // At speed 4 effect slides step on ticks 1 to 3 of a row: A20 then A00 is 32 + 3 × 2 + 3 × 2 =
    // 44, 110 moves 64 units on six ticks, and E12 moves 2 × 4 once per row.
    const SlideCase cases[] = {
        {"volume slide up with memory", Fx(0xA, 0x20), Fx(0xA, 0x00), Volume, 44},
        {"volume slide down", Fx(0xA, 0x03), Fx(0, 0), Volume, 23},
        {"volume slide stops at 0", Fx(0xA, 0x0F), Fx(0xA, 0), Volume, 0},
        {"volume slide stops at 64", Fx(0xA, 0xF0), Fx(0xA, 0), Volume, 64},
        {"fine volume up, shared memory", Fx(0xE, 0xA2), Fx(0xE, 0xB0), Volume, 32},
        {"fine volume down", Fx(0xE, 0xB3), Fx(0xE, 0xB0), Volume, 26},
        {"set volume is not limited", Fx(0xC, 0x50), Fx(0, 0), Volume, 80},
        {"portamento up with memory", Fx(0x1, 0x10), Fx(0x1, 0x00), Period, 4608 - 6 * 64},
        {"portamento up stops at 56", Fx(0x1, 0xFF), Fx(0x1, 0x00), Period, 56},
        {"portamento down", Fx(0x2, 0x04), Fx(0x2, 0x00), Period, 4608 + 6 * 16},
        {"fine portamento up", Fx(0xE, 0x12), Fx(0xE, 0x10), Period, 4608 - 16},
        {"fine portamento down", Fx(0xE, 0x23), Fx(0xE, 0x20), Period, 4608 + 24},
        {"extra fine up", Fx(33, 0x13), Fx(33, 0x10), Period, 4608 - 6},
        {"extra fine down", Fx(33, 0x22), Fx(33, 0x20), Period, 4608 + 4},
        {"set panning", Fx(0x8, 0x40), Fx(0, 0), Panning, 0x40},
        {"coarse panning", Fx(0xE, 0x83), Fx(0, 0), Panning, 48},
        {"panning slide right with memory", Fx(25, 0x20), Fx(25, 0x00), Panning, 140},
        {"panning slide left", Fx(25, 0x03), Fx(0, 0), Panning, 119},
        {"panning slide stops at 255", Fx(0x8, 0xF0), Fx(25, 0xF0), Panning, 255},
        {"global volume", Fx(16, 0x20), Fx(0, 0), GlobalVolume, 32},
        {"global volume at most 64", Fx(16, 0x50), Fx(0, 0), GlobalVolume, 64},
        {"global volume slide with memory", Fx(17, 0x02), Fx(17, 0x00), GlobalVolume, 52},
        {"volume column set volume", Vol(0x10), Vol(0x50), Volume, 64},
        {"volume column slide down", Vol(0x65), Vol(0), Volume, 12},
        {"volume column slide up", Vol(0x75), Vol(0), Volume, 52},
        {"volume column fine down", Vol(0x85), Vol(0x81), Volume, 26},
        {"volume column fine up", Vol(0x95), Vol(0x91), Volume, 38},
        {"volume column set panning", Vol(0xC4), Vol(0), Panning, 64},
        {"volume column panning left, unlimited", Vol(0xC0), Vol(0xD2), Panning, -8},
        {"volume column panning right", Vol(0xE2), Vol(0), Panning, 136},
        {"volume bytes 0x51 and 0x01 do nothing", Vol(0x51), Vol(0x01), Volume, 32},
        // Both nibbles set: the upward slide, as the format has it.
        {"volume slide with both nibbles slides up", Fx(0, 0), Fx(0xA, 0x23), Volume, 38},
        {"tone portamento and volume slide, both nibbles", Fx(0, 0), Fx(0x5, 0x23), Volume, 38},
        {"vibrato and volume slide, both nibbles", Fx(0, 0), Fx(0x6, 0x23), Volume, 38},
        {"global volume slide with both nibbles slides up", Fx(16, 0x20), Fx(17, 0x23),
         GlobalVolume, 38},
        {"panning slide with both nibbles slides right", Fx(0, 0), Fx(25, 0x23), Panning, 134},
    };
    for (const SlideCase& c : cases) {
        // Row 0 starts C-4 at volume 32; rows 1 and 2 hold the two cells under test.
        ReplayFixture f(ModuleWith(
            1, 4,
            {PatternOf(4, 1, {{0, 0, {C4, 1, 0x30, 0, 0}}, {1, 0, c.first}, {2, 0, c.second}})}));
        // Twelve ticks play rows 0 to 2 in full at speed 4.
        f.Tick(12);
        EXPECT_EQ(c.measure(f), c.expected) << c.name;
    }
}

TEST(Effects, VolumeColumnVibrato) {
    ReplayFixture f(ModuleWith(
        1, 6, {PatternOf(4, 1, {{0, 0, {C4, 1, 0xA4, 0, 0}}, {1, 0, {0, 0, 0xB8, 0, 0}}})}));
    // Row 0 at speed 6; volume bytes 0xA4 and 0xB8 set vibrato speed 4 and depth 8, matching
    // effect 448 on waveform 0.
    f.Tick(6);
    EXPECT_EQ(Record(f, 6, [&] { return f.channel(0).periodDelta; }),
              (std::vector<int>{0, 0, -24, -44, -56, -60}));
}

TEST(Effects, GlobalVolumeReachesEveryVoiceAtTheNextRow) {
    ReplayFixture f(ModuleWith(
        2, 2, {PatternOf(4, 2, {{0, 0, {C4, 1, 0, 0, 0}}, {1, 1, {0, 0, 0, 16, 0x20}}})}));
    // Rows 0 and the first tick of row 1: channel 0 has already been updated when channel 1's G20
    // runs.
    f.Tick(3);
    EXPECT_EQ(f.voice(0).volume, 127.5f);  // channel 0 ran before the G on channel 1
    // Row 1's second tick and row 2's first: global volume 32 of 64 halves the voice to 63.75.
    f.Tick(2);
    EXPECT_EQ(f.voice(0).volume, 63.75f);
}

TEST(Effects, EnvelopePositionOnlyWithAVolumeEnvelope) {
    for (const bool envelopeOn : {true, false}) {
        XmModule module = ModuleWith(
            1, 2, {PatternOf(4, 1, {{0, 0, {C4, 1, 0, 0, 0}}, {1, 0, {0, 0, 0, 21, 5}}})});
        module.instruments[0].volumeEnvelope.points = {{0, 64}, {10, 0}};
        module.instruments[0].volumeEnvelope.type = envelopeOn ? EnvelopeOn : 0;
        ReplayFixture f(module);
        f.Tick(3);
        EXPECT_EQ(f.channel(0).volumeEnvelope.output, envelopeOn ? 32 : 64);
    }
}

TEST(Effects, KeyOffReleasesTheSustainAndStartsTheFadeOut) {
    XmModule module =
        ModuleWith(1, 3, {PatternOf(8, 1, {{0, 0, {C4, 1, 0, 0, 0}}, {2, 0, {97, 0, 0, 0, 0}}})});
    test::XmInstrument& instrument = module.instruments[0];
    instrument.volumeEnvelope.points = {{0, 64}, {2, 48}, {6, 0}};
    instrument.volumeEnvelope.sustainPoint = 1;
    instrument.volumeEnvelope.type = EnvelopeOn | EnvelopeSustain;
    instrument.fadeOut = 5000;  // 10000 per tick once doubled
    ReplayFixture f(module);
    const std::vector<int> envelope =
        Record(f, 10, [&] { return f.channel(0).volumeEnvelope.output; });
    // The envelope climbs down to 48 at its sustain point and holds there; after the key-off on
    // tick 6 it falls 12 per tick toward 0 at x 6.
    EXPECT_EQ(envelope, (std::vector<int>{64, 56, 48, 48, 48, 48, 48, 36, 24, 12}));
    // Fading starts on the key-off tick: ticks 6 to 9 each take 10000 off 65536.
    EXPECT_EQ(f.channel(0).fadeOutVolume, 65536 - 4 * 10000);
}

// The fixture's module with a second instrument: the same sample under a volume envelope that
// holds 64 at its sustain point and, once the key is off, falls to 0 over two ticks.
XmModule WithSustainedInstrument(XmModule module) {
    test::XmInstrument sustained = module.instruments[0];
    // Sustain point 1 holds 64; once released, the slope from x 1 to x 3 takes 32 per tick.
    sustained.volumeEnvelope.points = {{0, 64}, {1, 64}, {3, 0}};
    sustained.volumeEnvelope.sustainPoint = 1;
    sustained.volumeEnvelope.type = EnvelopeOn | EnvelopeSustain;
    module.instruments.push_back(sustained);
    return module;
}

TEST(Effects, DelayedKeyOffGoesOffWhenTheRowsTickCounterReachesItsParameter) {
    struct Case {
        int speed;
        int delayRows;  // EEy on channel 1: the row lasts speed x (1 + y) ticks
        std::uint8_t parameter;
        int releaseTick;  // -1: the key stays on
    };
    // The key goes off on the tick equal to the parameter only while that is below the row's tick
    // count: at speed 3 with one delayed row (6 ticks) K05 fires on tick 5 and K06 never.
    const Case cases[] = {{6, 0, 1, 1},  {6, 0, 3, 3},  {6, 0, 5, 5},    {6, 0, 6, -1},
                          {6, 0, 9, -1}, {3, 0, 2, 2},  {3, 0, 3, -1},   {3, 1, 4, 4},
                          {3, 1, 5, 5},  {3, 1, 6, -1}, {4, 0, 0x10, -1}};
    for (const Case& c : cases) {
        // Instrument 1 has no volume envelope, instrument 2 the sustained one.
        for (const std::uint8_t instrument : {1, 2}) {
            const std::vector<PlacedCell> cells = {
                {0, 0, {C4, instrument, 0, 20, c.parameter}},
                {0, 1, {0, 0, 0, 0xE, static_cast<std::uint8_t>(0xE0 | c.delayRows)}}};
            ReplayFixture f(
                WithSustainedInstrument(ModuleWith(2, c.speed, {PatternOf(4, 2, cells)})));
            const int rowTicks = c.speed * (1 + c.delayRows);
            int released = -1;
            std::vector<float> volumes;
            std::vector<int> envelope;
            // Two rows' worth of ticks are played, and the first tick showing a released key is
            // recorded.
            for (int tick = 0; tick < 2 * rowTicks; ++tick) {
                f.Tick();
                if (released < 0 && f.channel(0).keyReleased) {
                    released = tick;
                }
                volumes.push_back(f.voice(0).volume);
                envelope.push_back(f.channel(0).volumeEnvelope.output);
            }
            char what[64];
            std::snprintf(what, sizeof what, "K%02X at speed %d, delay %d, instrument %d",
                          c.parameter, c.speed, c.delayRows, instrument);
            ASSERT_EQ(released, c.releaseTick) << what;
            if (released < 0) {
                EXPECT_EQ(volumes.back(), 127.5f) << what;
            } else if (instrument == 1) {
                // Nothing to release without an envelope: the volume drops at that tick.
                EXPECT_EQ(volumes[released - 1], 127.5f) << what;
                EXPECT_EQ(volumes[released], 0.0f) << what;
            } else {
                // The envelope leaves its sustain on the release tick itself.
                EXPECT_EQ(envelope[released - 1], 64) << what;
                EXPECT_EQ(envelope[released + 1], 32) << what;
            }
        }
    }
}

TEST(Effects, KeyOffThenTheCellsVolumeOrInstrument) {
    struct Case {
        const char* name;
        std::uint8_t instrument;  // of the note: 1 without a volume envelope, 2 with one
        XmCell keyOff;            // the next row's cell
        std::int32_t volume;      // channel volume after that row
        float voiceVolume;
    };
    // Speed 3; after row 1 the sustained envelope has fallen from 64 to 0 in two ticks, so
    // instrument 2 sounds at 0 even with channel volume 32 or 64.
    const Case cases[] = {
        {"key-off and volume 32 sounds on at 32", 1, {97, 0, 0x30, 0, 0}, 32, 63.75f},
        {"K00 and volume 32 likewise", 1, {0, 0, 0x30, 20, 0}, 32, 63.75f},
        {"a key-off alone silences", 1, {97, 0, 0, 0, 0}, 0, 0.0f},
        {"key-off and instrument: the sample's volume", 1, {97, 1, 0, 0, 0}, 64, 127.5f},
        {"with an envelope the release ends the note", 2, {97, 0, 0x30, 0, 0}, 32, 0.0f},
        {"an instrument does not undo the release", 2, {97, 2, 0, 0, 0}, 64, 0.0f},
    };
    for (const Case& c : cases) {
        // Row 0 starts C-4 on the chosen instrument; row 1 holds the key-off variant.
        const std::vector<PlacedCell> cells = {{0, 0, {C4, c.instrument, 0, 0, 0}},
                                               {1, 0, c.keyOff}};
        ReplayFixture f(WithSustainedInstrument(ModuleWith(1, 3, {PatternOf(4, 1, cells)})));
        f.Tick(6);
        EXPECT_EQ(f.channel(0).keyReleased, 1) << c.name;
        EXPECT_EQ(f.channel(0).volume, c.volume) << c.name;
        EXPECT_EQ(f.voice(0).volume, c.voiceVolume) << c.name;
        // In every case the voice keeps its sample, even at volume 0.
        EXPECT_NE(f.voice(0).sample, nullptr) << c.name;
    }
}

TEST(Effects, K00BesideANoteIsAKeyOffAndTheNoteDoesNotStart) {
    const std::vector<PlacedCell> cells = {{0, 0, {C4, 2, 0, 0, 0}}, {1, 0, {D4, 2, 0, 20, 0}}};
    ReplayFixture f(WithSustainedInstrument(ModuleWith(1, 3, {PatternOf(4, 1, cells)})));
    // Row 0 at speed 3; the position is then set to 77 so a restart would show.
    f.Tick(3);
    Voice& voice = f.voice(0);
    voice.position = 77;
    f.Tick(3);
    EXPECT_EQ(f.channel(0).voice, &voice);
    EXPECT_EQ(voice.position, 77u);  // not restarted
    EXPECT_EQ(f.channel(0).note, C4 - 1);
    EXPECT_EQ(f.channel(0).keyReleased, 1);
    // Three ticks after the release the sustained envelope has reached 0.
    EXPECT_EQ(f.channel(0).volumeEnvelope.output, 0);
}

}  // namespace
}  // namespace vesk::music

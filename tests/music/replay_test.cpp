// Row and order sequencing of the replay, driven tick by tick on modules built in code.
#include "music/replay.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/music/replay_fixture.h"

namespace vesk::music {
namespace {

using test::XmCell;
using test::XmPattern;
using testing::ModuleWith;
using testing::PatternOf;
using testing::ReplayFixture;

// Effect numbers of the command column: B jumps to an order, D breaks to a row of the next order,
// E holds the pattern loop (E6x) and the pattern delay (EEx), and F sets speed or tempo.
constexpr std::uint8_t B = 0xB;
constexpr std::uint8_t D = 0xD;
constexpr std::uint8_t E = 0xE;
constexpr std::uint8_t F = 0xF;

using Position = std::pair<int, int>;  // order index, row

Position Where(ReplayFixture& f) {
    return {f.song().orderIndex, f.song().row};
}

// The tick length is rate × 5 / 2 / BPM, truncated: 110250 / 130 = 848.07 gives 848, and at 48000
// Hz, 120000 / 125 = 960.
TEST(SetTempo, TickLengthIsTwoAndAHalfSecondsOverTheBpm) {
    Song song;
    SetTempo(song, 130);
    EXPECT_EQ(song.samplesPerTick, 848);
    EXPECT_EQ(song.bpm, 130);
    SetTempo(song, 125);
    EXPECT_EQ(song.samplesPerTick, 882);
    for (int bpm = 32; bpm <= 255; ++bpm) {
        SetTempo(song, bpm);
        EXPECT_EQ(song.samplesPerTick, 44100 * 5 / 2 / bpm) << bpm;
    }
    SetTempo(song, 125, 48000);
    EXPECT_EQ(song.samplesPerTick, 960);
    // A header's 0 BPM must not stop the clock: the longest tick instead.
    SetTempo(song, 0);
    EXPECT_EQ(song.samplesPerTick, 110250);
}

// tickRoutine takes only the song, so it drives the global ShowReplay: the note reaches
// ShowReplay's channel 0 and not the fixture's replay. ShowReplay's voices and channels are reset
// before the tick to bind them, and after it so that no voice keeps this test's sample.
TEST(Replay, ALoadedSongTicksTheShowsReplay) {
    ReplayFixture f(ModuleWith(1, 3, {PatternOf(4, 1, {{0, 0, {49, 1, 0, 0, 0}}})}));
    ASSERT_EQ(f.song().tickRoutine, static_cast<void (*)(Song&)>(SongTick));
    ResetVoices(ShowReplay, DefaultOutputRate);
    ResetChannels(ShowReplay, f.song().channelCount);
    f.song().tickRoutine(f.song());
    EXPECT_EQ(ShowReplay.channels[0].voice->sample, &f.firstSample());
    EXPECT_EQ(f.replay().channels[0].voice->sample, nullptr);
    ResetVoices(ShowReplay, DefaultOutputRate);
}

// defaultBpm changes only after loading, so 848 frames per tick shows that ResetReplay reads the
// song's field, not the header it was loaded from or what 200 ticks left behind.
TEST(Replay, ResetStartsAtTheFirstRowWithTheHeaderTempo) {
    ReplayFixture f(ModuleWith(1, 3, {XmPattern{}}, {0, 0, 0}));
    f.song().defaultBpm = 130;
    f.Tick(200);
    f.song().globalVolume = 10;
    f.song().speed = 9;
    ResetReplay(f.song());
    EXPECT_EQ(Where(f), Position(0, 0));
    EXPECT_EQ(f.song().speed, 3);
    EXPECT_EQ(f.song().samplesPerTick, 848);
    EXPECT_EQ(f.song().globalVolume, 64);
    EXPECT_EQ(f.song().tickCounter, 0);
    EXPECT_EQ(f.song().nextRow, -1);
    EXPECT_EQ(f.song().nextOrder, -1);
}

// Pattern 1, with the effects on row 0, sits at order patternOrder of seven orders at one tick per
// row; the second tick shows where the effects led.
TEST(Replay, JumpsAndBreaksTakeEffectAtTheNextRow) {
    struct Case {
        const char* name;
        int patternOrder;             // where the row with the effects plays
        std::vector<XmCell> effects;  // channel 0, 1
        Position next;
    };
    // Traced: D00 then B05 keeps order 5 and row 0, and D12 is decimal row 12. A break on the last
    // order 6 wraps to order 2, where the default settings go on, while a jump to order 7 or
    // beyond lands on order 0.
    const Case cases[] = {
        {"break then jump", 0, {{0, 0, 0, D, 0x00}, {0, 0, 0, B, 5}}, {5, 0}},
        {"jump then break", 0, {{0, 0, 0, B, 5}, {0, 0, 0, D, 0x10}}, {5, 10}},
        {"break", 0, {{0, 0, 0, D, 0x12}}, {1, 12}},
        {"break to the last row", 0, {{0, 0, 0, D, 0x63}}, {1, 63}},
        {"break beyond 63", 0, {{0, 0, 0, D, 0x64}}, {1, 0}},
        // The digits are read as tens and units even above 9, as xmp and openmpt123 do:
        // 1F is 1 × 10 + 15, 5A is 60, 5F is 65 and beyond the last row.
        {"break with a units digit above 9", 0, {{0, 0, 0, D, 0x1F}}, {1, 25}},
        {"break with a units digit above 9 to row 60", 0, {{0, 0, 0, D, 0x5A}}, {1, 60}},
        {"break with a units digit above 9 beyond 63", 0, {{0, 0, 0, D, 0x5F}}, {1, 0}},
        {"break with a tens digit above 9", 0, {{0, 0, 0, D, 0xA0}}, {1, 0}},
        {"jump to the song length", 0, {{0, 0, 0, B, 7}}, {0, 0}},
        {"jump beyond the song", 0, {{0, 0, 0, B, 0x20}}, {0, 0}},
        {"last jump wins", 0, {{0, 0, 0, B, 2}, {0, 0, 0, B, 4}}, {4, 0}},
        {"break on the last order", 6, {{0, 0, 0, D, 0x03}}, {2, 3}},
        {"jump on the last order", 6, {{0, 0, 0, B, 1}}, {1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<testing::PlacedCell> cells;
        for (int channel = 0; channel < static_cast<int>(c.effects.size()); ++channel) {
            cells.push_back({0, channel, c.effects[channel]});
        }
        std::vector<std::uint8_t> orders(7, 0);
        orders[c.patternOrder] = 1;
        ReplayFixture f(ModuleWith(2, 1, {XmPattern{}, PatternOf(64, 2, cells)}, orders));
        f.song().orderIndex = c.patternOrder;
        f.Tick();
        EXPECT_EQ(Where(f), Position(c.patternOrder, 0)) << c.name;  // not yet
        f.Tick();
        EXPECT_EQ(Where(f), c.next) << c.name;
    }
}

// Plays a song of 16 orders of two-row patterns at one tick per row and lists the rows.
std::vector<Position> Rows(ReplaySettings settings, int count) {
    // Sixteen orders of one two-row pattern at speed 1: each tick moves one row, so the list is
    // the (order, row) sequence.
    ReplayFixture f(ModuleWith(1, 1, {PatternOf(2, 1, {})}, std::vector<std::uint8_t>(16, 0)),
                    settings);
    std::vector<Position> rows;
    for (int i = 0; i < count; ++i) {
        f.Tick();
        rows.push_back(Where(f));
    }
    return rows;
}

// These orders hold no jump or break, yet the default settings loop: row 0 of order 15, then order
// 2 from row 1.
TEST(Replay, TheShowsSongPlaysTheFirstRowOfOrder15AndGoesOnAtOrder2Row1) {
    std::vector<Position> expected;
    for (int order = 0; order <= 14; ++order) {
        expected.push_back({order, 0});
        expected.push_back({order, 1});
    }
    expected.push_back({15, 0});
    for (int pass = 0; pass < 2; ++pass) {
        expected.push_back({2, 1});
        for (int order = 3; order <= 14; ++order) {
            expected.push_back({order, 0});
            expected.push_back({order, 1});
        }
        expected.push_back({15, 0});
    }
    EXPECT_EQ(Rows(ReplaySettings{}, static_cast<int>(expected.size())), expected);
}

// 16 orders × 2 rows put order 15 at list entries 30 and 31, and entry 32 starts the restart
// order.
TEST(Replay, AForeignSongPlaysItsWholeOrderTableThenItsOwnRestart) {
    for (const int restart : {0, 5}) {
        const std::vector<Position> rows =
            Rows(ReplaySettings{.restartOrder = restart, .loopEndOrder = NoLoopEndOrder}, 35);
        EXPECT_EQ(rows[30], Position(15, 0));
        EXPECT_EQ(rows[31], Position(15, 1));
        EXPECT_EQ(rows[32], Position(restart, 0));
        EXPECT_EQ(rows[33], Position(restart, 1));
    }
}

// Order 0 plays once; then order 2, past the song length of one, repeats its two rows.
TEST(Replay, ASongShorterThanTheRestartOrderLoopsOnTheOrderTableEntryThere) {
    // Order entries past the song length still name patterns; the loader provides them.
    ReplayFixture f(ModuleWith(1, 1, {PatternOf(2, 1, {})}, {0}));
    std::vector<Position> rows;
    for (int i = 0; i < 7; ++i) {
        f.Tick();
        rows.push_back(Where(f));
    }
    EXPECT_EQ(rows,
              (std::vector<Position>{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {2, 0}}));
}

// Pattern 1 has 16 rows. D20 and D16 ask for rows past its last row 15, so it starts at row 0,
// while D15 and D05 land on rows 15 and 5.
TEST(Replay, ABreakBeyondAShorterPatternStartsItFromItsFirstRow) {
    for (const auto& [parameter, row] :
         {std::pair{0x20, 0}, std::pair{0x16, 0}, std::pair{0x15, 15}, std::pair{0x05, 5}}) {
        ReplayFixture f(ModuleWith(
            1, 1,
            {PatternOf(64, 1, {{0, 0, {0, 0, 0, D, static_cast<std::uint8_t>(parameter)}}}),
             PatternOf(16, 1, {})},
            {0, 1}));
        f.Tick(2);
        EXPECT_EQ(Where(f), Position(1, row)) << parameter;
    }
}

// Speed 2 gives each row two ticks. E60 on row 1 marks the loop start and E62 on row 3 jumps back
// twice, so rows 1 to 3 play three times.
TEST(Replay, PatternLoopRepeatsFromTheLoopRowAndKeepsTheCurrentRowMeanwhile) {
    ReplayFixture f(ModuleWith(
        1, 2, {PatternOf(8, 1, {{1, 0, {0, 0, 0, E, 0x60}}, {3, 0, {0, 0, 0, E, 0x62}}})}));
    std::vector<int> rows;
    for (int i = 0; i < 12; ++i) {
        f.Tick();
        rows.push_back(f.song().row);
        f.Tick();
        rows.push_back(f.song().row);  // the second tick of the row reports the same row
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 1, 1, 2, 2,
                                      3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
}

// Channel 0 loops from row 1 back to row 0. Channel 1's volume command on row 1 must still be read
// from row 1, and the third tick returns to row 0.
TEST(Replay, PatternLoopFromRowZeroReadsOnlyRowsOfThePattern) {
    // Loop start on row 0: the loop must not make later channels read a row before it.
    ReplayFixture f(ModuleWith(2, 1,
                               {PatternOf(4, 2,
                                          {{0, 0, {0, 0, 0, E, 0x60}},
                                           {1, 0, {0, 0, 0, E, 0x61}},
                                           {1, 1, {0, 0, 0, 0xC, 0x20}}})}));
    f.Tick(2);
    EXPECT_EQ(f.channel(1).volume, 0x20);  // channel 1 read its own cell of row 1
    f.Tick();
    EXPECT_EQ(Where(f), Position(0, 0));
}

// EE2 plays row 0 three times at speed 5, 15 ticks in all, without resetting the tick counter. The
// arpeggio therefore keeps its three-tick cycle: 0, 4 × 64 = 256 and 7 × 64 = 448.
TEST(Replay, PatternDelayAddsRowsOfTicksAndTickCountsRunOn) {
    // Row 0: EE2 on channel 0, a note with arpeggio 047 on channel 1.
    ReplayFixture f(ModuleWith(
        2, 5, {PatternOf(4, 2, {{0, 0, {0, 0, 0, E, 0xE2}}, {0, 1, {49, 1, 0, 0x0, 0x47}}})}));
    std::vector<int> deltas;
    for (int i = 0; i < 15; ++i) {
        f.Tick();
        deltas.push_back(f.channel(1).periodDelta);
        if (i < 14) {
            EXPECT_NE(f.song().tickCounter, 0) << i;
        }
    }
    EXPECT_EQ(f.song().tickCounter, 0);
    EXPECT_EQ(deltas,
              (std::vector<int>{0, 256, 448, 0, 256, 448, 0, 256, 448, 0, 256, 448, 0, 256, 448}));
    EXPECT_EQ(f.TicksToNextRow(), 5);  // the delay lasts one row only
}

// Below 0x20 the parameter sets the speed; from 0x20 up it sets the BPM, so 0x20 gives 110250 / 32
// = 3445 frames per tick and 0xFF gives 432. F00 stores speed 0, yet the next row still lasts one
// tick.
TEST(Replay, SpeedAndTempoEffect) {
    struct Case {
        std::uint8_t parameter;
        int speed, bpm, samplesPerTick, ticksOfTheNextRow;
    };
    for (const Case c :
         {Case{0x01, 1, 125, 882, 1}, Case{0x1F, 31, 125, 882, 31}, Case{0x20, 3, 32, 3445, 3},
          Case{0xFF, 3, 255, 432, 3}, Case{0x00, 0, 125, 882, 1}}) {
        ReplayFixture f(ModuleWith(1, 3, {PatternOf(4, 1, {{0, 0, {0, 0, 0, F, c.parameter}}})}));
        f.Tick();
        EXPECT_EQ(f.song().speed, c.speed) << int{c.parameter};
        EXPECT_EQ(f.song().bpm, c.bpm) << int{c.parameter};
        EXPECT_EQ(f.song().samplesPerTick, c.samplesPerTick) << int{c.parameter};
        // Finishes the effect's row so that the next row is measured whole.
        while (f.song().tickCounter != 0) {
            f.Tick();
        }
        EXPECT_EQ(f.TicksToNextRow(), c.ticksOfTheNextRow) << int{c.parameter};
    }
}

}  // namespace
}  // namespace vesk::music

// LoadSong on valid modules built by the XM writer: the header and order table, cells packed
// and unpacked, missing patterns, instruments located by their header size, envelopes, and
// samples widened, delta-decoded and given their loop fix-up sample.
#include "music/xm_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "music/stream_operations.h"
#include "tests/support/song_loading.h"
#include "tests/support/xm_writer.h"

namespace vesk::music {
namespace {

using test::LoadSongFromBytes;
using test::SimpleInstrument;
using test::WriteXm;
using test::XmCell;
using test::XmInstrument;
using test::XmLoop;
using test::XmModule;
using test::XmPattern;
using test::XmSample;

// The given bytes are the pattern's packed cell data, so a test controls exactly what the loader
// decodes. With rows 4 and {0x81, 10, 0x81, 11}, only the first two cells are filled.
XmPattern RawPattern(int rows, std::vector<std::uint8_t> data) {
    XmPattern pattern;
    pattern.rows = rows;
    pattern.rawData = std::move(data);
    return pattern;
}

// Each value is an 8-bit sample value, and the loader widens it by 256. Sample8({1, 2, 3}) loads
// as {256, 512, 768}.
XmSample Sample8(std::vector<std::int16_t> values) {
    XmSample sample;
    sample.values = std::move(values);
    return sample;
}

// The one sample of a module whose only instrument holds it.
const Sample& OnlySample(const Song& song) {
    // This needs at least one instrument. If that instrument has no samples, slot 0 points at the
    // shared EmptySample, whose data is null.
    return *song.instruments[0].samples[0];
}

// The count may go past sample.length so that a test can read the loop fix-up slot and the zeroed
// values after it. An example is Data(got, 6) on a 5-value sample. This must not be called on a
// sample whose data is null.
std::vector<std::int16_t> Data(const Sample& sample, std::size_t count) {
    return std::vector<std::int16_t>(sample.data, sample.data + count);
}

TEST(XmLoader, ChecksAllSeventeenSignatureBytes) {
    const struct {
        std::string signature;
        bool loads;
    } cases[] =
        {
            {"Extended Module: ", true},   {"Extended module: ", false},
            {"Extended Module:\t", false}, {"extended Module: ", false},
            {"Extended Module", false},  // written zero-padded to 17 bytes
        };
    // Only the exact 17 bytes load. A change of case, a tab in place of the space, or a missing
    // character is enough to reject the module.
    for (const auto& c : cases) {
        XmModule module;
        module.signature = c.signature;
        EXPECT_EQ(LoadSongFromBytes(WriteXm(module)) != nullptr, c.loads) << c.signature;
    }
    // Empty input returns null rather than reading past the end.
    EXPECT_EQ(LoadSongFromBytes({}), nullptr);
    // Keeping 16 bytes cuts the signature one byte short, and that must also be rejected.
    const auto full = WriteXm(XmModule{});
    EXPECT_EQ(LoadSongFromBytes(std::vector<std::uint8_t>(full.begin(), full.begin() + 16)),
              nullptr);
}

TEST(XmLoader, ReadsTheHeaderAndOrderTable) {
    XmModule module;
    module.channels = 22;
    module.restartPosition = 7;
    module.flags = 1;
    module.defaultSpeed = 5;
    module.defaultBpm = 130;
    module.orders = {0, 1, 3, 1, 0};
    module.patterns.resize(2);
    module.instruments.resize(3);
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->songLength, 5);
    // The restart position is not taken from the file, so the 7 written above never shows up in
    // the loaded song.
    EXPECT_EQ(song->restartPosition, 2);  // overwritten whatever the file says
    EXPECT_EQ(song->channelCount, 22);
    EXPECT_EQ(song->instrumentCount, 3);
    EXPECT_EQ(song->frequencyTableBits, 1);
    EXPECT_EQ(song->defaultSpeed, 5);
    EXPECT_EQ(song->defaultBpm, 130);
    // The initial global volume is not a header field here; it is always 64 on load.
    EXPECT_EQ(song->initialGlobalVolume, 64);
    // Six entries are read from a song of length 5. Entries past songLength come back as 0.
    EXPECT_EQ(std::vector<std::uint8_t>(song->orderTable, song->orderTable + 6),
              (std::vector<std::uint8_t>{0, 1, 3, 1, 0, 0}));
    // The highest order named is 3, so 3 + 1 = 4 patterns are referenced. This count ignores that
    // the file holds only 2.
    EXPECT_EQ(song->referencedPatternCount, 4);
    EXPECT_EQ(song->patternArrayCount, 4);
    // Replay fields start at zero.
    EXPECT_EQ(song->samplesPerTick, 0);
    // These replay fields are meant to start at zero after loading.
    EXPECT_EQ(song->speed, 0);
    EXPECT_EQ(song->nextOrder, 0);
}

TEST(XmLoader, HonoursTheHeaderSizeWhenLocatingPatterns) {
    XmModule module;
    module.channels = 1;
    // The header size counts from offset 60, so patterns normally begin at 60 + 276 = 336. The
    // extra 20 bytes must be skipped, or padding would be read as the pattern header.
    module.headerSize = 276 + 20;
    XmPattern pattern;
    pattern.rows = 1;
    pattern.Set(0, 0, 1, {12, 0, 0, 0, 0});
    module.patterns.push_back(pattern);
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->patterns[0].rows, 1);
    EXPECT_EQ(song->patterns[0].cells[0].note, 12);
}

// Other trackers write pattern headers longer than their 9 bytes of fields and pad the packed
// cells; the header length and the packed size say where the cells and the next pattern are.
TEST(XmLoader, PatternsAreLocatedByTheirHeaderLengthAndPackedSize) {
    // Each case uses a different header length and padding. Two patterns and a following sample
    // check that each one is found at the offset the sizes give.
    const struct {
        const char* what;
        std::uint32_t headerLength;
        std::vector<std::uint8_t> padding;
    } cases[] = {
        {"the usual 9-byte header", 9, {}},
        {"a 10-byte header", 10, {}},
        {"a 40-byte header", 40, {}},
        {"a header length below its fields' 9 bytes", 0, {}},
        {"padding after the cells", 9, {0xFF, 0xFF, 0xFF}},
        {"padding that reads as a cell, after a longer header", 12, {0x81, 0x30, 0x81, 0x31}},
    };
    // Two patterns are used because a wrong skip shows up as wrong notes in the second pattern or
    // a wrong sample after it.
    for (const auto& c : cases) {
        XmModule module;
        module.channels = 2;
        for (int p = 0; p < 2; ++p) {
            XmPattern pattern;
            pattern.rows = 2 + p;
            pattern.Set(0, 0, 2, {static_cast<std::uint8_t>(10 + p), 1, 0, 0, 0});
            // This puts a note in row 1 + p, channel 1. In pattern 1 that is the last row, cell
            // index (1 + 1) * 2 + 1 = 5.
            pattern.Set(1 + p, 1, 2, {static_cast<std::uint8_t>(20 + p), 0, 0x40, 0x0C, 0x20});
            pattern.headerLength = c.headerLength;
            pattern.padding = c.padding;
            module.patterns.push_back(pattern);
        }
        module.orders = {0, 1};
        module.instruments.push_back(SimpleInstrument(Sample8({1, 2, 3})));
        const auto song = LoadSongFromBytes(WriteXm(module));
        ASSERT_NE(song, nullptr) << c.what;
        for (int p = 0; p < 2; ++p) {
            const Pattern& pattern = song->patterns[p];
            ASSERT_EQ(pattern.rows, 2 + p) << c.what;
            for (int i = 0; i < pattern.rows * 2; ++i) {
                // The expected note for each cell index. Index 0 is row 0, channel 0. Index (1 +
                // p) * 2 + 1 is row 1 + p, channel 1. Every other cell is 0. For p = 0 the filled
                // cells are 0 and 3.
                const int note = i == 0 ? 10 + p : i == (1 + p) * 2 + 1 ? 20 + p : 0;
                EXPECT_EQ(pattern.cells[i].note, note) << c.what << ", pattern " << p;
            }
            EXPECT_EQ(pattern.cells[(1 + p) * 2 + 1].parameter, 0x20) << c.what;
        }
        // The sample after both patterns loads as {1, 2, 3} only if every pattern was skipped by
        // exactly its header length plus its packed size.
        EXPECT_EQ(OnlySample(*song).length, 3u) << c.what;
        EXPECT_EQ(Data(OnlySample(*song), 3), (std::vector<std::int16_t>{256, 512, 768})) << c.what;
    }
}

// Packed data may end before the last cell: the rest of the pattern is empty, and nothing is
// read from the next pattern.
TEST(XmLoader, CellsThePackedDataEndsBeforeAreEmpty) {
    XmModule module;
    module.channels = 1;
    // Four rows, but packed data for only two cells. If decoding ran past the packed size, it
    // would take pattern 1's {0x81, 12} as row 2.
    module.patterns.push_back(RawPattern(4, {0x81, 10, 0x81, 11}));
    module.patterns.push_back(RawPattern(2, {0x81, 12, 0x81, 13}));
    module.orders = {0, 1};
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Cell* first = song->patterns[0].cells;
    EXPECT_EQ(first[0].note, 10);
    EXPECT_EQ(first[1].note, 11);
    // Rows 2 and 3 must come back with every field cleared.
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(first[i].note, 0) << i;
        EXPECT_EQ(first[i].instrument, 0) << i;
        EXPECT_EQ(first[i].volume, 0) << i;
    }
    // Pattern 1 decodes from its own start, so its notes 12 and 13 land in rows 0 and 1.
    EXPECT_EQ(song->patterns[1].cells[0].note, 12);
    EXPECT_EQ(song->patterns[1].cells[1].note, 13);
}

TEST(XmLoader, DecodesPackedAndUnpackedCells) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Cell expected;
    };
    // A first byte with bit 7 set is a packing mask, and bits 0 to 4 select note, instrument,
    // volume, effect and parameter. Otherwise, five plain bytes follow. Notes 98 to 254 become
    // none, 97 and 255 become key off, and instruments above 128 become none.
    const Case cases[] = {
        {"0x80: no fields", {0x80}, {0, 0, 0, 0, 0}},
        {"note only", {0x81, 49}, {49, 0, 0, 0, 0}},
        {"instrument only", {0x82, 3}, {0, 3, 0, 0, 0}},
        {"volume only", {0x84, 0x40}, {0, 0, 0x40, 0, 0}},
        {"effect only", {0x88, 0x0F}, {0, 0, 0, 0x0F, 0}},
        {"parameter only", {0x90, 0x20}, {0, 0, 0, 0, 0x20}},
        {"all five packed", {0x9F, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"effect and parameter", {0x98, 0x0A, 0x0F}, {0, 0, 0, 0x0A, 0x0F}},
        {"unpacked", {25, 4, 0x30, 0x01, 0x10}, {25, 4, 0x30, 1, 0x10}},
        {"unpacked note 0 still has four bytes", {0, 7, 0x20, 0x0C, 0x08}, {0, 7, 0x20, 0x0C, 8}},
        {"key off 97 packed", {0x81, 97}, {KeyOffNote, 0, 0, 0, 0}},
        {"key off 97 unpacked", {97, 0, 0, 0, 0}, {KeyOffNote, 0, 0, 0, 0}},
        {"instrument 129 is none", {0x82, 129}, {0, 0, 0, 0, 0}},
        {"instrument 128 stays", {0x82, 128}, {0, 128, 0, 0, 0}},
        {"instrument 255 is none", {0x83, 10, 255}, {10, 0, 0, 0, 0}},
        {"note 96 stays", {0x81, 96}, {96, 0, 0, 0, 0}},
        {"note 98 is none", {0x81, 98}, {0, 0, 0, 0, 0}},
        {"note 254 is none", {0x81, 254}, {0, 0, 0, 0, 0}},
        {"note 255 is key off", {0x81, 255}, {KeyOffNote, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The cell under test, then a marker cell that shows the stream ended where it should.
        std::vector<std::uint8_t> data = c.bytes;
        // This marker is the cell for channel 1. It reads as note 60 only if the cell under test
        // consumed exactly its own bytes.
        data.insert(data.end(), {0x81, 60});
        XmModule module;
        module.channels = 2;
        module.patterns.push_back(RawPattern(1, data));
        // Pattern 1 holds note 61 in channel 0 and an empty 0x80 cell in channel 1. This shows
        // that nothing of pattern 0 spilled into it.
        module.patterns.push_back(RawPattern(1, {0x81, 61, 0x80}));
        module.orders = {0, 1};
        const auto song = LoadSongFromBytes(WriteXm(module));
        ASSERT_NE(song, nullptr) << c.what;
        const Cell& got = song->patterns[0].cells[0];
        EXPECT_EQ(got.note, c.expected.note) << c.what;
        EXPECT_EQ(got.instrument, c.expected.instrument) << c.what;
        EXPECT_EQ(got.volume, c.expected.volume) << c.what;
        EXPECT_EQ(got.effect, c.expected.effect) << c.what;
        EXPECT_EQ(got.parameter, c.expected.parameter) << c.what;
        // Checking the neighbours catches a decoder that read too many or too few bytes for the
        // case's cell.
        EXPECT_EQ(song->patterns[0].cells[1].note, 60) << c.what;
        EXPECT_EQ(song->patterns[1].cells[0].note, 61) << c.what;
    }
}

TEST(XmLoader, LaysCellsOutRowByRowChannelZeroFirst) {
    XmModule module;
    module.channels = 3;
    XmPattern pattern;
    pattern.rows = 4;
    pattern.packing = test::XmPacking::Unpacked;
    pattern.Set(2, 1, 3, {30, 2, 0x18, 0x0E, 0xC3});
    pattern.Set(3, 2, 3, {1, 1, 1, 1, 1});
    module.patterns.push_back(pattern);
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Cell* cells = song->patterns[0].cells;
    // Cells are stored at row * channels + channel. Row 2, channel 1 of 3 channels is index 7.
    EXPECT_EQ(cells[2 * 3 + 1].note, 30);
    EXPECT_EQ(cells[2 * 3 + 1].parameter, 0xC3);
    EXPECT_EQ(cells[3 * 3 + 2].effect, 1);
    // The unset neighbour in channel 2 of the same row stays empty.
    EXPECT_EQ(cells[2 * 3 + 2].note, 0);
}

TEST(XmLoader, PacksizeZeroAndMissingPatternsAreEmpty) {
    XmModule module;
    module.channels = 2;
    XmPattern empty;
    empty.rows = 32;  // all cells empty: written with packed size 0
    module.patterns.push_back(empty);
    module.patterns.push_back(RawPattern(1, {0x81, 5, 0x81, 6}));
    // Order 4 names a pattern that is not in the file, so the array grows to 5. Patterns 2 and 3,
    // neither stored nor named, are filled in too.
    module.orders = {0, 1, 4};  // pattern 4 is not in the file
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->referencedPatternCount, 5);
    ASSERT_EQ(song->patternArrayCount, 5);
    EXPECT_EQ(song->patterns[0].rows, 32);
    for (int i = 0; i < 32 * 2; ++i) {
        EXPECT_EQ(song->patterns[0].cells[i].note, 0);
    }
    // The empty pattern consumed no data: the next one reads from the right place.
    EXPECT_EQ(song->patterns[1].cells[1].note, 6);
    // Each missing pattern gets 64 rows of fully cleared cells. The cells pointer is non-null, so
    // the replay can read them like any stored pattern.
    for (int p = 2; p < 5; ++p) {
        ASSERT_EQ(song->patterns[p].rows, 64) << p;
        ASSERT_NE(song->patterns[p].cells, nullptr);
        const Cell* cells = song->patterns[p].cells;
        EXPECT_TRUE(std::all_of(cells, cells + 64 * 2, [](const Cell& c) {
            return c.note == 0 && c.instrument == 0 && c.volume == 0 && c.effect == 0 &&
                   c.parameter == 0;
        }));
    }
}

// The array count is the larger of the patterns stored and the highest order plus one. {0, 9, 2}
// with 2 stored gives max(2, 10) = 10.
TEST(XmLoader, PatternArrayCoversWhatTheFileHoldsAndTheOrdersName) {
    const struct {
        std::vector<std::uint8_t> orders;
        int filePatterns;
        int referenced;
        int arrayCount;
    } cases[] = {
        {{0, 1, 2}, 5, 3, 5},    // more patterns in the file than named
        {{0, 9, 2}, 2, 10, 10},  // named beyond the file
        {{}, 2, 0, 2},           // song length 0
        {{0}, 1, 1, 1},
    };
    // Each case writes its orders with songLength taken from their count, so an empty list gives
    // length 0 and no referenced patterns.
    for (const auto& c : cases) {
        XmModule module;
        module.orders = c.orders;
        module.patterns.resize(c.filePatterns);
        const auto song = LoadSongFromBytes(WriteXm(module));
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->referencedPatternCount, c.referenced);
        EXPECT_EQ(song->patternArrayCount, c.arrayCount);
    }
}

TEST(XmLoader, ReadsInstrumentFieldsEnvelopesAndDoublesTheFadeOut) {
    XmInstrument instrument = SimpleInstrument(Sample8({1, 2}));
    instrument.samples.push_back(Sample8({3}));
    instrument.keyMap[0] = 1;
    instrument.keyMap[95] = 1;
    // The fields are points, sustain point 1, loop start 0, loop end 1 and type 7. The type keeps
    // all three bits because three points make the sustain and loop indices valid.
    instrument.volumeEnvelope = {{{0, 64}, {10, 32}, {40, 0}}, 1, 0, 1, 1 | 2 | 4, {}};
    instrument.panningEnvelope = {{{0, 32}}, 0, 0, 0, 1, {}};  // one point: type forced to 0
    instrument.autoVibratoType = 2;
    instrument.autoVibratoSweep = 3;
    instrument.autoVibratoDepth = 4;
    instrument.autoVibratoRate = 5;
    instrument.fadeOut = 0x0FFF;
    XmModule module;
    module.instruments.push_back(instrument);
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Instrument& got = song->instruments[0];
    EXPECT_EQ(got.sampleCount, 2);
    EXPECT_EQ(got.keyMap[0], 1);
    // Key map entries that were not set read as sample 0.
    EXPECT_EQ(got.keyMap[1], 0);
    EXPECT_EQ(got.keyMap[95], 1);
    EXPECT_EQ(got.volumePointCount, 3);
    EXPECT_EQ(got.volumeEnvelope[1].x, 10);
    EXPECT_EQ(got.volumeEnvelope[1].y, 32);
    EXPECT_EQ(got.volumeEnvelope[2].x, 40);
    EXPECT_EQ(got.volumeSustainPoint, 1);
    EXPECT_EQ(got.volumeLoopStartPoint, 0);
    EXPECT_EQ(got.volumeLoopEndPoint, 1);
    EXPECT_EQ(got.volumeEnvelopeType, 7);
    EXPECT_EQ(got.panningPointCount, 1);
    EXPECT_EQ(got.panningEnvelope[0].y, 32);
    EXPECT_EQ(got.panningEnvelopeType, 0);
    EXPECT_EQ(got.autoVibratoType, 2);
    EXPECT_EQ(got.autoVibratoSweep, 3);
    EXPECT_EQ(got.autoVibratoDepth, 4);
    EXPECT_EQ(got.autoVibratoRate, 5);
    // The fade-out is doubled on load: 0x0FFF becomes 0x1FFE.
    EXPECT_EQ(got.fadeOut, 0x1FFE);
    EXPECT_EQ(got.samples[1]->length, 1u);
    // Slots past the instrument's sample count point at the shared EmptySample, never at null.
    for (int slot = 2; slot < 16; ++slot) {
        EXPECT_EQ(got.samples[slot], &EmptySample) << slot;
    }
}

TEST(XmLoader, InstrumentsAreLocatedByTheirHeaderSize) {
    XmModule module;
    // An instrument with no samples still declares a 263-byte header. The next instrument is found
    // only if all 263 bytes are skipped rather than just the 29 it uses.
    XmInstrument silent;  // no samples, but a header of 263 bytes (more than the 29 it uses)
    silent.headerSize = 263;
    module.instruments.push_back(silent);
    XmInstrument padded = SimpleInstrument(Sample8({9}));
    // Thirty-seven bytes beyond the usual 263 must be skipped before this instrument's sample
    // headers.
    padded.headerSize = 300;
    padded.fadeOut = 100;
    module.instruments.push_back(padded);
    module.instruments.push_back(SimpleInstrument(Sample8({-7})));
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->instruments[0].sampleCount, 0);
    for (Sample* slot : song->instruments[0].samples) {
        EXPECT_EQ(slot, &EmptySample);
    }
    // The fade-out of 100 doubled to 200 shows that the padded instrument's fields were read from
    // its own header.
    EXPECT_EQ(song->instruments[1].fadeOut, 200);
    EXPECT_EQ(song->instruments[1].samples[0]->data[0], 9 * 256);
    // -7 * 256 = -1792 shows the third instrument was found right after the padded one's sample
    // data.
    EXPECT_EQ(song->instruments[2].samples[0]->data[0], -7 * 256);
}

TEST(XmLoader, ReadsSampleFields) {
    XmSample sample = Sample8({0, 0, 0, 0});
    sample.volume = 48;
    sample.finetune = -16;
    sample.panning = 200;
    sample.relativeNote = -12;
    XmModule module;
    module.instruments.push_back(SimpleInstrument(sample));
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Sample& got = OnlySample(*song);
    EXPECT_EQ(got.length, 4u);
    EXPECT_EQ(got.volume, 48);
    EXPECT_EQ(got.finetune, -16);
    EXPECT_EQ(got.panning, 200);
    EXPECT_EQ(got.relativeNote, -12);
    // 8-bit source data is widened on load, so every loaded sample reports 16 bits.
    EXPECT_EQ(got.bitsPerSample, 16);
}

TEST(XmLoader, WidensEightBitSamplesBeforeDeltaDecoding) {
    XmSample sample;
    // These are raw delta bytes, so the test sets the exact bytes rather than values for the
    // writer to encode.
    sample.rawData = std::vector<std::uint8_t>{0x10, 0xF0, 0x7F, 0x02, 0x80};
    XmModule module;
    module.instruments.push_back(SimpleInstrument(sample));
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Sample& got = OnlySample(*song);
    // One value per stored byte. The sixth value read is the fix-up slot, which is zero because
    // there is no loop.
    ASSERT_EQ(got.length, 5u);
    // Running sums 0x10, 0x00, 0x7F, 0x81, 0x01 in 8 bits, times 256.
    EXPECT_EQ(Data(got, 6),
              (std::vector<std::int16_t>{0x1000, 0x0000, 0x7F00, -0x7F00, 0x0100, 0}));
}

TEST(XmLoader, DecodesSixteenBitSamplesAndHalvesTheirSizes) {
    XmSample sample;
    sample.sixteenBit = true;
    sample.values = {1000, -1000, 32767, -32768, 5};
    sample.loop = XmLoop::Forward;
    sample.loopStart = 1;
    sample.loopLength = 3;
    XmModule module;
    module.instruments.push_back(SimpleInstrument(sample));
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Sample& got = OnlySample(*song);
    // Lengths and loop fields are stored in bytes for 16-bit samples, and the loader halves them.
    // The 10 stored bytes give 5 samples.
    EXPECT_EQ(got.length, 5u);
    EXPECT_EQ(got.loopStart, 1u);
    EXPECT_EQ(got.loopLength, 3u);
    EXPECT_EQ(got.loopMode, LoopForward);
    // data[4] is the sample's own last value: the fix-up goes to loop start + loop length.
    EXPECT_EQ(Data(got, 5), (std::vector<std::int16_t>{1000, -1000, 32767, -32768, -1000}));
}

TEST(XmLoader, SixteenBitSampleWithOddByteLengthLosesItsLastByteOnly) {
    XmSample odd;
    odd.sixteenBit = true;
    // The bytes are two little-endian deltas, 0x1234 and 0x0001, and then a lone 0x77 that forms
    // no whole sample.
    odd.rawData = std::vector<std::uint8_t>{0x34, 0x12, 0x01, 0x00, 0x77};
    XmInstrument instrument = SimpleInstrument(odd);
    instrument.samples.push_back(Sample8({5, 6}));
    XmModule module;
    module.instruments.push_back(instrument);
    module.instruments.push_back(SimpleInstrument(Sample8({-3})));
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    const Sample& got = OnlySample(*song);
    ASSERT_EQ(got.length, 2u);
    // 0x1234 + 0x0001 = 0x1235. The third value is the zeroed fix-up slot, not the odd byte.
    EXPECT_EQ(Data(got, 3), (std::vector<std::int16_t>{0x1234, 0x1235, 0}));
    // What follows is read where it lies.
    EXPECT_EQ(Data(*song->instruments[0].samples[1], 2),
              (std::vector<std::int16_t>{5 * 256, 6 * 256}));
    // The next sample and instrument read correctly only if the odd fifth byte was skipped in the
    // file.
    EXPECT_EQ(song->instruments[1].samples[0]->data[0], -3 * 256);
}

TEST(XmLoader, LoopModesAndFixUpSamples) {
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint32_t loopStart, loopLength;  // in samples, as written
        std::uint8_t mode;
        std::uint32_t gotStart, gotLength;
        std::int16_t fixUp;  // data[gotStart + gotLength], in 8-bit units
    };
    // Values 10, 20, 30, 40, 50, 60.
    const Case cases[] = {
        {"no loop: spans the sample, zero after it", 0, 2, 3, LoopNone, 0, 6, 0},
        {"forward: loop start follows loop end", 1, 1, 3, LoopForward, 1, 3, 20},
        {"ping-pong: last loop sample repeated", 2, 1, 3, LoopPingPong, 1, 3, 40},
        {"both bits: ping-pong wins", 3, 2, 4, LoopPingPong, 2, 4, 60},
        {"forward to the very end", 1, 0, 6, LoopForward, 0, 6, 10},
        {"loop length 0: plays once to its end", 1, 2, 0, LoopNone, 0, 6, 0},
        {"ping-pong length 0: plays once", 2, 4, 0, LoopNone, 0, 6, 0},
        {"other type bits are no loop", 0x04, 1, 1, LoopNone, 0, 6, 0},
    };
    // Each case puts a different type byte and loop on the same six values. The check then reads
    // the value at loop start plus loop length, where the loader writes its fix-up.
    for (const Case& c : cases) {
        XmSample sample = Sample8({10, 20, 30, 40, 50, 60});
        sample.typeByte = c.type;
        sample.loopStart = c.loopStart;
        sample.loopLength = c.loopLength;
        XmModule module;
        module.instruments.push_back(SimpleInstrument(sample));
        const auto song = LoadSongFromBytes(WriteXm(module));
        ASSERT_NE(song, nullptr) << c.what;
        const Sample& got = OnlySample(*song);
        EXPECT_EQ(got.loopMode, c.mode) << c.what;
        EXPECT_EQ(got.loopStart, c.gotStart) << c.what;
        EXPECT_EQ(got.loopLength, c.gotLength) << c.what;
        // The fix-up overwrites data[start + length] even inside the sample. For forward 1 + 3,
        // data[4] becomes data[1] = 20 in place of 50. For ping-pong it becomes data[3] = 40.
        // Without a loop, index 6 stays 0.
        EXPECT_EQ(got.data[c.gotStart + c.gotLength], c.fixUp * 256) << c.what;
        // The rest of the 8 extra samples stay zero.
        for (std::uint32_t i = 7; i < 6 + 8; ++i) {
            EXPECT_EQ(got.data[i], 0) << c.what << " extra " << i;
        }
    }
}

TEST(XmLoader, EmptySamplesHaveNoData) {
    XmInstrument instrument = SimpleInstrument(XmSample{});
    instrument.samples[0].loop = XmLoop::Forward;
    instrument.samples[0].loopLengthField = 4;
    instrument.samples.push_back(Sample8({1}));
    XmModule module;
    module.instruments.push_back(instrument);
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    // The first sample's loop length field is 4, yet it loads with no data and its loop fields at
    // zero.
    const Sample& empty = *song->instruments[0].samples[0];
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.loopStart + empty.loopLength, 0u);
    // The next sample still loads as 256, so the empty sample consumed no bytes.
    EXPECT_EQ(song->instruments[0].samples[1]->data[0], 256);
}

TEST(XmLoader, FreeSongRunsTheStopHookOnceThenFrees) {
    // The counters are static so the capture-free hook can reach them. They are reset because a
    // static keeps its value across runs of the test.
    static int calls = 0;
    static Song* seen = nullptr;
    calls = 0;
    SetFreeSongStopHook([](Song& song) {
        ++calls;
        seen = &song;
    });
    // A null song returns false without calling the hook.
    EXPECT_FALSE(FreeSong(nullptr));
    EXPECT_EQ(calls, 0);
    // A module that fails to load never played: its partial song is freed without the hook.
    XmModule broken;
    broken.instruments.push_back(SimpleInstrument(Sample8({1})));
    broken.instruments[0].sampleCountField = 17;
    // A sample count of 17 fails the load. The partial song is freed, and calls stays 0.
    EXPECT_EQ(LoadSongFromBytes(WriteXm(broken)), nullptr);
    EXPECT_EQ(calls, 0);

    XmModule module;
    module.instruments.push_back(SimpleInstrument(Sample8({1})));
    auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    // The pointer is released so that FreeSong alone frees the song and the unique_ptr does not
    // free it again.
    Song* raw = song.release();
    EXPECT_TRUE(FreeSong(raw));
    EXPECT_EQ(calls, 1);
    // The hook received the exact song being freed.
    EXPECT_EQ(seen, raw);
    // The hook is cleared so that later tests freeing songs do not call into these statics.
    SetFreeSongStopHook(nullptr);
}

TEST(XmLoader, FailsWithoutRegisteredStreamOperations) {
    const auto bytes = WriteXm(XmModule{});
    // First this confirms that the module loads, so the later failure comes from the emptied
    // operations.
    ASSERT_NE(LoadSongFromBytes(bytes), nullptr);
    RegisterStreamOperations(StreamOperations{});
    // After empty StreamOperations are registered, LoadSong returns null instead of trying to
    // read.
    EXPECT_EQ(LoadSong(nullptr), nullptr);
}

}  // namespace
}  // namespace vesk::music

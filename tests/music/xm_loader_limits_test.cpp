// LoadSong on modules outside what the replay and mixer can play: each is either rejected
// (null, nothing leaks) or brought inside the limits; a module cut short before its sample data
// is rejected, one cut inside it loads what it holds.
#include "music/xm_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/song_loading.h"
#include "tests/support/xm_writer.h"

namespace vesk::music {
namespace {

using test::LoadSongFromBytes;
using test::SimpleInstrument;
using test::WriteXm;
using test::XmInstrument;
using test::XmLoop;
using test::XmModule;
using test::XmPattern;
using test::XmSample;

XmSample Sample8(std::vector<std::int16_t> values) {
    XmSample sample;
    sample.values = std::move(values);
    return sample;
}

XmModule OneInstrument(XmInstrument instrument) {
    XmModule module;
    module.instruments.push_back(std::move(instrument));
    return module;
}

TEST(XmLoaderLimits, RejectsWhatCannotBePlayed) {
    const struct {
        const char* what;
        std::function<void(XmModule&)> change;
    } cases[] = {
        {"33 channels", [](XmModule& m) { m.channels = 33; }},
        {"257 patterns", [](XmModule& m) { m.patternCountField = 257; }},
        {"65535 patterns", [](XmModule& m) { m.patternCountField = 65535; }},
        {"a pattern of 257 rows",
         [](XmModule& m) {
             m.patterns.resize(2);
             m.patterns[1].rows = 257;
         }},
        {"17 samples in an instrument",
         [](XmModule& m) {
             m.instruments.push_back(SimpleInstrument(Sample8({1, 2})));
             m.instruments.push_back(SimpleInstrument(Sample8({1, 2})));
             m.instruments[1].sampleCountField = 17;
         }},
    };
    for (const auto& c : cases) {
        XmModule module;
        c.change(module);
        EXPECT_EQ(LoadSongFromBytes(WriteXm(module)), nullptr) << c.what;
    }
    // The limits themselves still load.
    XmModule edge;
    edge.channels = 32;
    edge.patterns.resize(256);
    edge.patterns[0].rows = 256;
    XmInstrument full;
    for (int i = 0; i < 16; ++i) {
        full.samples.push_back(Sample8({static_cast<std::int16_t>(i)}));
    }
    edge.instruments.push_back(full);
    const auto song = LoadSongFromBytes(WriteXm(edge));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->patternArrayCount, 256);
    EXPECT_EQ(song->patterns[0].rows, 256);
    EXPECT_EQ(song->instruments[0].samples[15]->data[0], 15 * 256);
}

TEST(XmLoaderLimits, ClampsTheHeader) {
    XmModule module;
    module.songLength = 300;  // the order table holds 256
    module.orders.assign(256, 0);
    module.orders[255] = 1;
    module.patterns.resize(2);
    // Cells reach instruments 1..128 only. The file holds one; the others are missing after its
    // sample data, which loads as a module cut short there.
    module.instrumentCountField = 200;
    module.instruments.push_back(SimpleInstrument(Sample8({1, 2})));
    module.defaultBpm = 0;
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->songLength, 256);
    EXPECT_EQ(song->referencedPatternCount, 2);
    EXPECT_EQ(song->instrumentCount, 128);
    EXPECT_EQ(song->defaultBpm, 32);

    module.defaultBpm = 31;
    EXPECT_EQ(LoadSongFromBytes(WriteXm(module))->defaultBpm, 32);
    module.defaultBpm = 32;
    EXPECT_EQ(LoadSongFromBytes(WriteXm(module))->defaultBpm, 32);
    module.defaultBpm = 999;
    EXPECT_EQ(LoadSongFromBytes(WriteXm(module))->defaultBpm, 999);
}

TEST(XmLoaderLimits, OrdersTheReplayAlwaysReachesNameExistingPatterns) {
    // After the last order the replay goes on at order 2, even in a song of length 1; order 0
    // is where it starts even in a song of length 0.
    const struct {
        std::uint16_t songLength;
        std::vector<std::uint8_t> orders;
        int arrayCount;
    } cases[] = {
        {1, {0, 0, 7}, 8},
        {0, {3}, 4},
        {2, {0, 9, 0}, 10},
        {4, {0, 0, 0, 0, 200}, 1},  // entries past the song are never reached
    };
    for (const auto& c : cases) {
        XmModule module;
        module.patterns.resize(1);
        module.orders = c.orders;
        module.songLength = c.songLength;
        const auto song = LoadSongFromBytes(WriteXm(module));
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->patternArrayCount, c.arrayCount) << "song length " << c.songLength;
        EXPECT_NE(song->patterns[c.arrayCount - 1].cells, nullptr);
    }
}

TEST(XmLoaderLimits, APatternOfNoRowsPlaysAsAMissingOne) {
    XmModule module;
    module.channels = 2;
    module.patterns.resize(2);
    module.patterns[0].rows = 0;
    module.patterns[1].rows = 3;
    module.patterns[1].Set(0, 0, 2, {40, 0, 0, 0, 0});
    module.orders = {0, 1};
    const auto song = LoadSongFromBytes(WriteXm(module));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->patterns[0].rows, 64);
    EXPECT_EQ(song->patterns[0].cells[127].note, 0);
    EXPECT_EQ(song->patterns[1].rows, 3);
    EXPECT_EQ(song->patterns[1].cells[0].note, 40);
}

TEST(XmLoaderLimits, KeepsEnvelopesInsideWhatTheReplaySteps) {
    XmInstrument instrument = SimpleInstrument(Sample8({1}));
    auto& v = instrument.volumeEnvelope;
    v.points = {{0, 64}, {10, 80}, {5, 20}, {30, 0}};  // y above 64; x going back
    v.type = 1 | 4;
    v.loopStartPoint = 1;
    v.loopEndPoint = 3;
    auto& p = instrument.panningEnvelope;
    p.points = {{0, 32}, {4, 0}};
    p.pointCount = 14;  // more than the 12 the header holds
    p.type = 1 | 2 | 4;
    p.sustainPoint = 1;
    p.loopStartPoint = 12;  // a loop reaching past the points
    p.loopEndPoint = 1;
    const auto song = LoadSongFromBytes(WriteXm(OneInstrument(instrument)));
    ASSERT_NE(song, nullptr);
    const Instrument& got = song->instruments[0];
    EXPECT_EQ(got.volumePointCount, 4);
    EXPECT_EQ(got.volumeEnvelope[1].y, 64);
    EXPECT_EQ(got.volumeEnvelope[2].x, 10);
    EXPECT_EQ(got.volumeEnvelope[2].y, 20);
    EXPECT_EQ(got.volumeEnvelope[3].x, 30);
    EXPECT_EQ(got.volumeEnvelopeType, 1 | 4);  // a loop between existing points stays
    EXPECT_EQ(got.panningPointCount, 12);
    EXPECT_EQ(got.panningEnvelopeType, 1 | 2);
    EXPECT_EQ(got.panningSustainPoint, 1);

    v.loopEndPoint = 4;  // one past the last point
    const auto second = LoadSongFromBytes(WriteXm(OneInstrument(instrument)));
    EXPECT_EQ(second->instruments[0].volumeEnvelopeType, 1);
}

TEST(XmLoaderLimits, ClampsSampleVolumeAndFadeOut) {
    XmInstrument instrument = SimpleInstrument(Sample8({1}));
    instrument.samples[0].volume = 200;
    instrument.fadeOut = 0x9000;
    const auto song = LoadSongFromBytes(WriteXm(OneInstrument(instrument)));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->instruments[0].samples[0]->volume, 64);
    EXPECT_EQ(song->instruments[0].fadeOut, 0xFFFF);
}

TEST(XmLoaderLimits, KeepsLoopsInsideTheSample) {
    struct Case {
        const char* what;
        XmLoop loop;
        std::uint32_t loopStartField, loopLengthField;  // bytes, as stored
        bool sixteenBit;
        std::uint8_t mode;
        std::uint32_t loopStart, loopLength;
    };
    // Eight samples either way.
    const Case cases[] = {
        {"loop runs past the end: cut at it", XmLoop::Forward, 6, 10, false, LoopForward, 6, 2},
        {"loop starts at the end: no loop", XmLoop::PingPong, 8, 4, false, LoopNone, 0, 8},
        {"loop starts far beyond", XmLoop::Forward, 0xFFFFFFF0, 0x20, false, LoopNone, 0, 8},
        {"start + length overflow 32 bits", XmLoop::Forward, 2, 0xFFFFFFFF, false, LoopForward, 2,
         6},
        {"16-bit, past the end after halving", XmLoop::PingPong, 4, 20, true, LoopPingPong, 2, 6},
        {"exactly to the end stays", XmLoop::Forward, 3, 5, false, LoopForward, 3, 5},
    };
    for (const Case& c : cases) {
        XmSample sample;
        sample.sixteenBit = c.sixteenBit;
        sample.values = {1, 2, 3, 4, 5, 6, 7, 8};
        sample.loop = c.loop;
        sample.loopStartField = c.loopStartField;
        sample.loopLengthField = c.loopLengthField;
        const auto song = LoadSongFromBytes(WriteXm(OneInstrument(SimpleInstrument(sample))));
        ASSERT_NE(song, nullptr) << c.what;
        const Sample& got = *song->instruments[0].samples[0];
        EXPECT_EQ(got.length, 8u) << c.what;
        EXPECT_EQ(got.loopMode, c.mode) << c.what;
        EXPECT_EQ(got.loopStart, c.loopStart) << c.what;
        EXPECT_EQ(got.loopLength, c.loopLength) << c.what;
    }
}

// Two channels, a pattern of 4 unpacked rows, then two instruments of one 8-bit sample each:
// header 336 bytes, pattern 9 + 40, each instrument 263 + 40 before its data.
std::vector<std::uint8_t> TwoInstrumentModule() {
    XmModule module;
    module.channels = 2;
    XmPattern pattern;
    pattern.rows = 4;
    pattern.packing = test::XmPacking::Unpacked;
    for (int row = 0; row < 4; ++row) {
        pattern.Set(row, 0, 2, {static_cast<std::uint8_t>(10 + row), 1, 0, 0, 0});
    }
    module.patterns.push_back(pattern);
    XmInstrument instrument = SimpleInstrument(Sample8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    instrument.samples[0].loop = XmLoop::Forward;
    instrument.samples[0].loopStart = 4;
    instrument.samples[0].loopLength = 6;
    module.instruments.push_back(instrument);
    module.instruments.push_back(SimpleInstrument(Sample8({1, 2})));
    return WriteXm(module);
}

constexpr std::size_t PatternStart = 336;
constexpr std::size_t FirstInstrument = PatternStart + 9 + 40;
constexpr std::size_t FirstSampleData = FirstInstrument + 263 + 40;
constexpr std::size_t SecondInstrument = FirstSampleData + 10;

// Everything before the sample data must be there: a module cut short there is rejected, and
// the report names where it was cut.
TEST(XmLoaderLimits, AModuleCutBeforeItsSampleDataIsRejected) {
    const auto full = TwoInstrumentModule();
    ASSERT_EQ(full.size(), SecondInstrument + 263 + 40 + 2);
    const struct {
        const char* what;
        std::size_t size;
        LoadFault fault;
        int index;
    } cases[] = {
        {"the signature alone", 17, LoadFault::HeaderCut, 0},
        {"inside the header fields", 70, LoadFault::HeaderCut, 0},
        {"inside the order table", 60 + 20 + 100, LoadFault::HeaderCut, 0},
        {"one byte short of the order table's end", PatternStart - 1, LoadFault::HeaderCut, 0},
        {"before the pattern header", PatternStart, LoadFault::PatternCut, 0},
        {"inside the pattern header", PatternStart + 7, LoadFault::PatternCut, 0},
        {"inside the pattern's cells", PatternStart + 9 + 2 * 5 * 2, LoadFault::PatternCut, 0},
        {"before the first instrument", FirstInstrument, LoadFault::InstrumentCut, 0},
        {"inside the instrument's name", FirstInstrument + 20, LoadFault::InstrumentCut, 0},
        {"inside the envelopes", FirstInstrument + 200, LoadFault::InstrumentCut, 0},
        {"inside the sample header", FirstInstrument + 263 + 20, LoadFault::InstrumentCut, 0},
    };
    for (const auto& c : cases) {
        LoadReport report;
        const auto song = LoadSongFromBytes(
            std::vector<std::uint8_t>(full.begin(), full.begin() + c.size), &report);
        EXPECT_EQ(song, nullptr) << c.what;
        EXPECT_EQ(report.fault, c.fault) << c.what;
        EXPECT_EQ(report.index, c.index) << c.what;
        EXPECT_NE(DescribeLoad(report).find("cut short"), std::string::npos) << c.what;
    }
    LoadReport whole;
    ASSERT_NE(LoadSongFromBytes(full, &whole), nullptr);
    EXPECT_EQ(whole.fault, LoadFault::None);
    EXPECT_FALSE(whole.samplesCut);
    EXPECT_EQ(DescribeLoad(whole), "");
}

// Players play a module cut anywhere after its sample data began: the samples keep what is
// there, the instruments that are missing or cut are empty, and the report says it was cut
// short.
TEST(XmLoaderLimits, AModuleCutInsideItsSampleDataPlaysWhatIsThere) {
    const auto full = TwoInstrumentModule();
    const auto cut = [&](std::size_t size, LoadReport& report) {
        return LoadSongFromBytes(std::vector<std::uint8_t>(full.begin(), full.begin() + size),
                                 &report);
    };

    LoadReport report;
    const auto inSample = cut(SecondInstrument - 4, report);
    ASSERT_NE(inSample, nullptr);
    EXPECT_TRUE(report.samplesCut);
    EXPECT_EQ(DescribeLoad(report),
              "the module is cut short inside its sample data; it plays what is there");
    const Sample& kept = *inSample->instruments[0].samples[0];
    ASSERT_EQ(kept.length, 6u);
    EXPECT_EQ(kept.data[5], 6 * 256);
    EXPECT_EQ(kept.loopMode, LoopForward);
    EXPECT_EQ(kept.loopStart, 4u);
    EXPECT_EQ(kept.loopLength, 2u);
    EXPECT_EQ(kept.data[6], 5 * 256);  // the fix-up of the shortened loop
    EXPECT_EQ(inSample->patterns[0].cells[6].note, 13);
    // The second instrument's header is missing: it reads as one without samples.
    EXPECT_EQ(inSample->instruments[1].sampleCount, 0);
    EXPECT_EQ(inSample->instruments[1].samples[0], &EmptySample);

    const auto atInstrument = cut(SecondInstrument, report);
    ASSERT_NE(atInstrument, nullptr);
    EXPECT_TRUE(report.samplesCut);
    EXPECT_EQ(atInstrument->instruments[0].samples[0]->length, 10u);
    EXPECT_EQ(atInstrument->instruments[1].samples[15], &EmptySample);

    // Cut inside the second instrument's headers, after the first one's sample data: the first
    // plays whole, the second is empty, and the report says the module was cut.
    for (const std::size_t into :
         {std::size_t{2}, std::size_t{20}, std::size_t{100}, std::size_t{262},
          std::size_t{263 + 20}, std::size_t{263 + 39}}) {
        SCOPED_TRACE(into);
        const auto inHeader = cut(SecondInstrument + into, report);
        ASSERT_NE(inHeader, nullptr);
        EXPECT_EQ(report.fault, LoadFault::None);
        EXPECT_TRUE(report.samplesCut);
        EXPECT_NE(DescribeLoad(report).find("plays what is there"), std::string::npos);
        EXPECT_EQ(inHeader->instruments[0].samples[0]->length, 10u);
        EXPECT_EQ(inHeader->instruments[1].sampleCount, 0);
        for (const Sample* sample : inHeader->instruments[1].samples)
            EXPECT_EQ(sample, &EmptySample);
    }

    const auto lastSample = cut(full.size() - 1, report);
    ASSERT_NE(lastSample, nullptr);
    EXPECT_TRUE(report.samplesCut);
    EXPECT_EQ(lastSample->instruments[1].samples[0]->length, 1u);
}

TEST(XmLoaderLimits, HugeSizesReadNothingBeyondTheData) {
    // Headers whose size points past the end lose what follows them: rejected. A sample
    // longer than the file keeps what is there.
    const struct {
        const char* what;
        std::function<void(XmModule&)> change;
        bool loads;
    } cases[] = {
        {"header size 0xFFFFFFFF", [](XmModule& m) { m.headerSizeField = 0xFFFFFFFF; }, false},
        {"instrument header size 0xFFFFFFFF",
         [](XmModule& m) { m.instruments[0].headerSizeField = 0xFFFFFFFF; }, false},
        {"sample length 0xFFFFFFFF",
         [](XmModule& m) { m.instruments[0].samples[0].lengthField = 0xFFFFFFFF; }, true},
        {"16-bit sample length 0xFFFFFFFF",
         [](XmModule& m) {
             m.instruments[0].samples[0].sixteenBit = true;
             m.instruments[0].samples[0].lengthField = 0xFFFFFFFF;
         },
         true},
    };
    for (const auto& c : cases) {
        XmModule module;
        module.instrumentCountField = 128;
        XmInstrument instrument = SimpleInstrument(Sample8({1, 2, 3}));
        instrument.samples.push_back(Sample8({4}));
        module.instruments.push_back(instrument);
        c.change(module);
        const auto bytes = WriteXm(module);
        LoadReport report;
        const auto song = LoadSongFromBytes(bytes, &report);
        if (!c.loads) {
            EXPECT_EQ(song, nullptr) << c.what;
            EXPECT_EQ(report.fault, LoadFault::InstrumentCut) << c.what;
            continue;
        }
        ASSERT_NE(song, nullptr) << c.what;
        EXPECT_TRUE(report.samplesCut) << c.what;
        std::size_t total = 0;
        for (int i = 0; i < song->instrumentCount; ++i) {
            for (int s = 0; s < song->instruments[i].sampleCount; ++s) {
                total += song->instruments[i].samples[s]->length;
            }
        }
        EXPECT_LE(total, bytes.size()) << c.what;
    }
}

}  // namespace
}  // namespace vesk::music

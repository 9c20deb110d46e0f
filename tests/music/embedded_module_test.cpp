// The embedded tune has the shape the show and the replay rely on, read straight from its
// bytes: the header, every pattern, every instrument's one 8-bit sample, the order table, the
// hits under the picture flashes and the bridge row that closes the loop.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/embedded.h"
#include "music/song.h"
#include "tests/support/song_loading.h"

namespace {

// One note cell as the pattern data stores it; a zero field means that field was absent from the
// packed data. The defaulted equality lets the bridge test compare whole cells at once.
struct Cell {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
    bool operator==(const Cell&) const = default;
};

// Only the sample header fields the tests check; the rest of each 40-byte header is stepped over
// in Parse.
struct SampleHeader {
    std::uint32_t length = 0, loopStart = 0, loopLength = 0;
    std::uint8_t type = 0;
};

struct Module {
    std::string signature;
    std::uint16_t songLength = 0, channels = 0, patternCount = 0, instrumentCount = 0;
    std::uint16_t flags = 0, speed = 0, bpm = 0;
    std::array<std::uint8_t, 256> orders{};
    // Cells are stored row by row, so cell (row, channel) is at row * channels + channel, and row
    // 0 is the first channels entries.
    std::vector<std::vector<Cell>> patterns;  // rows × channels each
    std::vector<int> patternRows;
    std::vector<std::vector<SampleHeader>> samples;  // per instrument
    // Set when a read ran past the end, a seek landed beyond it, or bytes remain after the last
    // sample.
    bool truncated = false;
};

// A reader that notes running off the end instead of reading past it.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Past the end it returns 0 and sets the flag instead of failing, so Parse always finishes and
    // the tests report the damage.
    std::uint8_t U8() {
        if (at_ >= bytes_.size()) {
            overrun_ = true;
            return 0;
        }
        return bytes_[at_++];
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::uint32_t U32() { return U16() | static_cast<std::uint32_t>(U16()) << 16; }
    void Seek(std::size_t at) { at_ = at; }
    std::size_t Tell() const { return at_; }
    // A Seek beyond the end also counts as an overrun, even before any read fails there.
    bool Overrun() const { return overrun_ || at_ > bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool overrun_ = false;
};

// Walks the module in file order: fixed header, then each pattern, then each instrument with its
// sample headers and sample data. Pattern and instrument loops stop at the first overrun, so a
// damaged file yields fewer entries, and the size checks in the tests then fail.
Module Parse(std::span<const std::uint8_t> bytes) {
    Module m;
    Reader r(bytes);
    for (int i = 0; i < 17; ++i) {
        m.signature += static_cast<char>(r.U8());
    }
    // The header size is stored at offset 60 and counts from there, so the first pattern begins at
    // 60 + headerSize.
    r.Seek(60);
    const std::uint32_t headerSize = r.U32();
    m.songLength = r.U16();
    r.U16();  // restart position: the replay does not use it
    m.channels = r.U16();
    m.patternCount = r.U16();
    m.instrumentCount = r.U16();
    m.flags = r.U16();
    m.speed = r.U16();
    m.bpm = r.U16();
    // All 256 order slots are read, although only the first songLength are played.
    for (auto& order : m.orders) {
        order = r.U8();
    }
    r.Seek(60 + headerSize);
    for (int p = 0; p < m.patternCount && !r.Overrun(); ++p) {
        const std::size_t start = r.Tell();
        const std::uint32_t length = r.U32();
        r.U8();
        const int rows = r.U16();
        const std::uint16_t packed = r.U16();
        // The pattern header's own length is its first field, so the packed cells begin at start +
        // length.
        r.Seek(start + length);
        const std::size_t dataEnd = r.Tell() + packed;
        std::vector<Cell> cells(static_cast<std::size_t>(rows) * m.channels);
        // When packed is 0 no bytes are read and the pattern stays all empty cells, still rows ×
        // channels of them.
        for (std::size_t i = 0; packed != 0 && i < cells.size(); ++i) {
            Cell& c = cells[i];
            const std::uint8_t b = r.U8();
            // High bit set means b is a mask of the fields that follow. For example, 0x83 reads a
            // note and an instrument and leaves volume, effect and parameter at 0. Without the
            // high bit, b is the note itself and all four other fields follow.
            if (b & 0x80) {
                if (b & 1)
                    c.note = r.U8();
                if (b & 2)
                    c.instrument = r.U8();
                if (b & 4)
                    c.volume = r.U8();
                if (b & 8)
                    c.effect = r.U8();
                if (b & 16)
                    c.parameter = r.U8();
            } else {
                c = {b, r.U8(), r.U8(), r.U8(), r.U8()};
            }
        }
        // A mismatch means the cells used a different number of bytes than the header declares.
        // The seek below still moves to the declared end, so later patterns parse correctly.
        EXPECT_EQ(r.Tell(), dataEnd) << "pattern " << p << " packed size";
        r.Seek(dataEnd);
        m.patterns.push_back(std::move(cells));
        m.patternRows.push_back(rows);
    }
    for (int i = 0; i < m.instrumentCount && !r.Overrun(); ++i) {
        const std::size_t start = r.Tell();
        const std::uint32_t size = r.U32();
        // The sample count sits 27 bytes into the instrument header. The sample headers start
        // after the instrument header's full declared size.
        r.Seek(start + 27);
        const int count = r.U16();
        r.Seek(start + size);
        std::vector<SampleHeader> headers(static_cast<std::size_t>(count));
        for (SampleHeader& h : headers) {
            const std::size_t at = r.Tell();
            h.length = r.U32();
            h.loopStart = r.U32();
            h.loopLength = r.U32();
            r.U8();
            r.U8();
            h.type = r.U8();
            // Each sample header takes 40 bytes regardless of how many fields were read from it.
            r.Seek(at + 40);
        }
        // Sample data follows all of an instrument's headers in the same order and is skipped by
        // each length in bytes.
        for (const SampleHeader& h : headers) {
            r.Seek(r.Tell() + h.length);
        }
        m.samples.push_back(std::move(headers));
    }
    // Any trailing bytes also count as truncation, so the file has to end exactly after the last
    // sample.
    m.truncated = r.Overrun() || r.Tell() != bytes.size();
    return m;
}

// Parsed once on first use and shared by every test in this file. Parse's own EXPECT on packed
// sizes therefore fires only in the first test to call this.
const Module& EmbeddedModule() {
    static const Module module = Parse(vesk::data::FindEmbedded("music.xm"));
    return module;
}

// Both lookups use at(), so an order index past 255 or an order naming a pattern that does not
// exist throws rather than reading out of range.
const std::vector<Cell>& PatternAtOrder(const Module& m, int order) {
    return m.patterns.at(m.orders.at(static_cast<std::size_t>(order)));
}

TEST(EmbeddedModule, HeaderHasTheShapeTheReplayExpects) {
    ASSERT_FALSE(vesk::data::FindEmbedded("music.xm").empty());
    const Module& m = EmbeddedModule();
    EXPECT_EQ(m.signature, "Extended Module: ");
    EXPECT_FALSE(m.truncated) << "the file ends exactly after the last sample";
    EXPECT_EQ(m.channels, 22);
    EXPECT_EQ(m.patternCount, 14);
    EXPECT_EQ(m.instrumentCount, 20);
    EXPECT_EQ(m.songLength, 16);
    EXPECT_EQ(m.flags & 1, 1) << "linear frequency table";
    EXPECT_EQ(m.speed, 5);
    EXPECT_EQ(m.bpm, 130);
}

TEST(EmbeddedModule, OrderTableUsesEveryPatternOfSixtyFourRows) {
    const Module& m = EmbeddedModule();
    ASSERT_EQ(m.patterns.size(), 14u);
    for (std::size_t p = 0; p < m.patterns.size(); ++p) {
        EXPECT_EQ(m.patternRows[p], 64) << "pattern " << p;
    }
    // Orders 7 and 8 replay patterns 4 and 5, so 16 orders cover all 14 patterns.
    const std::array<std::uint8_t, 16> expected = {0, 1, 2, 3, 4,  5,  6,  4,
                                                   5, 7, 8, 9, 10, 11, 12, 13};
    std::array<bool, 14> used{};
    for (int order = 0; order < 16; ++order) {
        EXPECT_EQ(m.orders[order], expected[order]) << "order " << order;
        // Asserted before it is used as an index into used, which holds only 14 entries.
        ASSERT_LT(m.orders[order], 14) << "order " << order;
        used[m.orders[order]] = true;
    }
    for (std::size_t p = 0; p < used.size(); ++p) {
        EXPECT_TRUE(used[p]) << "pattern " << p << " is never played";
    }
}

TEST(EmbeddedModule, EveryInstrumentHasOneEightBitSampleWithItsLoopInside) {
    const Module& m = EmbeddedModule();
    ASSERT_EQ(m.samples.size(), 20u);
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        // Messages number instruments from 1, as the tracker does, while i counts from 0.
        ASSERT_EQ(m.samples[i].size(), 1u) << "instrument " << i + 1;
        const SampleHeader& s = m.samples[i][0];
        EXPECT_EQ(s.type & 0x10, 0) << "instrument " << i + 1 << " is 16-bit";
        EXPECT_GT(s.length, 0u) << "instrument " << i + 1;
        // Loop bounds are checked only when one of the low two type bits sets a loop.
        if (s.type & 3) {
            EXPECT_GT(s.loopLength, 0u) << "instrument " << i + 1;
            EXPECT_LE(s.loopStart + s.loopLength, s.length) << "instrument " << i + 1;
        }
    }
}

// What the player gets from the loader: the same shape, every sample present and playable.
TEST(EmbeddedModule, LoadsAsTheSongThePlayerPlays) {
    // Checks the same shape through the real loader, and also checks that every sample got data
    // and none was cut.
    const std::span<const std::uint8_t> bytes = vesk::data::FindEmbedded("music.xm");
    vesk::music::LoadReport report;
    const vesk::test::SongPtr song = vesk::test::LoadSongFromBytes(bytes, &report);
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(report.samplesCut);
    EXPECT_EQ(song->channelCount, 22);
    EXPECT_EQ(song->songLength, 16);
    EXPECT_EQ(song->referencedPatternCount, 14);
    EXPECT_EQ(song->patternArrayCount, 14);
    EXPECT_EQ(song->instrumentCount, 20);
    EXPECT_EQ(song->frequencyTableBits & 1, 1);
    EXPECT_EQ(song->defaultSpeed, 5);
    EXPECT_EQ(song->defaultBpm, 130);
    for (int p = 0; p < 14; ++p) {
        EXPECT_EQ(song->patterns[p].rows, 64) << "pattern " << p;
    }
    for (int i = 0; i < song->instrumentCount; ++i) {
        const vesk::music::Instrument& instrument = song->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1) << "instrument " << i + 1;
        const vesk::music::Sample& sample = *instrument.samples[0];
        EXPECT_NE(sample.data, nullptr) << "instrument " << i + 1;
        EXPECT_LE(sample.loopStart + sample.loopLength, sample.length) << "instrument " << i + 1;
    }
}

// The picture flashes fire on row 0 of orders 3, 5 and 7: each of those rows starts a crash.
TEST(EmbeddedModule, FlashRowsAreHits) {
    const Module& m = EmbeddedModule();
    constexpr std::uint8_t CrashInstrument = 6;
    for (int order : {3, 5, 7}) {
        const std::vector<Cell>& cells = PatternAtOrder(m, order);
        bool crash = false;
        for (int ch = 0; ch < m.channels; ++ch) {
            // Only the first channels cells are examined, that is, row 0 of the pattern.
            crash = crash || (cells[ch].note != 0 && cells[ch].instrument == CrashInstrument);
        }
        EXPECT_TRUE(crash) << "order " << order;
    }
}

// After row 0 of order 15 the replay goes on at order 2, row 1. The bridge row sets every
// channel up the way order 2's own row 0 does, so from row 1 on the two must be identical and
// no effect in the bridge row may jump elsewhere.
TEST(EmbeddedModule, BridgeRowLeadsIntoTheLoop) {
    const Module& m = EmbeddedModule();
    const std::vector<Cell>& bridge = PatternAtOrder(m, 15);
    const std::vector<Cell>& loop = PatternAtOrder(m, 2);
    // The jump effects are checked on every bridge channel, but equality with order 2 is required
    // only where order 2's row 0 plays a note.
    for (int ch = 0; ch < m.channels; ++ch) {
        const Cell& b = bridge[ch];
        const Cell& l = loop[ch];
        EXPECT_NE(b.effect, 0x0B) << "channel " << ch;
        EXPECT_NE(b.effect, 0x0D) << "channel " << ch;
        if (l.note != 0) {
            EXPECT_EQ(b, l) << "channel " << ch << " must start as order 2 starts it";
        }
    }
    // Starting at index channels skips row 0. With 22 channels, index 22 is row 1, channel 0.
    for (std::size_t i = m.channels; i < loop.size(); ++i) {
        EXPECT_EQ(bridge[i], loop[i]) << "row " << i / m.channels << " channel " << i % m.channels;
    }
}

}  // namespace

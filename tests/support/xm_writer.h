// Builds XM module bytes from a description in code, so a test carries exactly the module it
// needs. Defaults describe a small valid module; the override fields exist to write the odd
// and broken files that loader tests need (wrong sizes, raw pattern bytes, odd sample lengths).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

struct XmCell {
    std::uint8_t note = 0;  // 1..96, 97 key off
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

enum class XmPacking {
    Packed,    // each cell in its shortest form: full 5 bytes, or a flag byte with the fields set
    Unpacked,  // every cell as 5 plain bytes
};

struct XmPattern {
    int rows = 64;
    // rows × channels cells, row by row; missing cells at the end are empty.
    std::vector<XmCell> cells;
    XmPacking packing = XmPacking::Packed;
    // A pattern with only empty cells is written with packed size 0 and no data, as trackers do.
    bool omitWhenEmpty = true;
    // Written instead of the encoded cells when set (the packed size follows its length).
    std::optional<std::vector<std::uint8_t>> rawData;
    // What other trackers write: a header longer than its 9 bytes of fields (zeros after
    // them), and bytes after the cells, counted in the packed size.
    std::uint32_t headerLength = 9;
    std::vector<std::uint8_t> padding;

    // Sets one cell, growing the cell list as needed.
    XmPattern& Set(int row, int channel, int channelCount, XmCell cell);
};

struct XmEnvelope {
    std::vector<std::array<std::uint16_t, 2>> points;  // (x ticks, y 0..64), at most 12 written
    std::uint8_t sustainPoint = 0;
    std::uint8_t loopStartPoint = 0;
    std::uint8_t loopEndPoint = 0;
    std::uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
    // Written as the point count instead of points.size() when set.
    std::optional<std::uint8_t> pointCount;
};

enum class XmLoop : std::uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct XmSample {
    // Sample values, not deltas: -128..127 for 8-bit samples, -32768..32767 for 16-bit ones.
    std::vector<std::int16_t> values;
    bool sixteenBit = false;
    XmLoop loop = XmLoop::None;
    std::uint32_t loopStart = 0;   // in samples; the writer converts to bytes for 16-bit
    std::uint32_t loopLength = 0;  // in samples
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
    std::string name;
    // Raw overrides: the type byte, and the stored (delta-coded) bytes with the length field
    // taken from their size (in bytes, as the file counts).
    std::optional<std::uint8_t> typeByte;
    std::optional<std::vector<std::uint8_t>> rawData;
    // Written as the length / loop fields (in bytes) instead of the computed ones when set.
    std::optional<std::uint32_t> lengthField;
    std::optional<std::uint32_t> loopStartField;
    std::optional<std::uint32_t> loopLengthField;
};

struct XmInstrument {
    std::string name;
    std::array<std::uint8_t, 96> keyMap{};  // sample slot per note
    XmEnvelope volumeEnvelope;
    XmEnvelope panningEnvelope;
    std::uint8_t autoVibratoType = 0;
    std::uint8_t autoVibratoSweep = 0;
    std::uint8_t autoVibratoDepth = 0;
    std::uint8_t autoVibratoRate = 0;
    std::uint16_t fadeOut = 0;  // as stored in the file
    std::vector<XmSample> samples;
    // Header size written (and padded to); default 263 with samples, 29 without.
    std::optional<std::uint32_t> headerSize;
    // Written as the header size field without changing the bytes that follow (for sizes
    // that point anywhere).
    std::optional<std::uint32_t> headerSizeField;
    // Written as the sample count instead of samples.size() when set (only samples.size()
    // sample headers are written).
    std::optional<std::uint16_t> sampleCountField;
};

struct XmModule {
    std::string signature = "Extended Module: ";  // 17 bytes; change it to test the check
    std::string name = "test";
    std::string tracker = "vesk xm writer";
    std::uint16_t version = 0x0104;
    std::uint16_t channels = 4;
    std::uint16_t restartPosition = 0;
    std::uint16_t flags = 1;  // bit 0: linear frequency table
    std::uint16_t defaultSpeed = 6;
    std::uint16_t defaultBpm = 125;
    std::vector<std::uint8_t> orders = {0};
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // Written instead of the computed fields when set.
    std::optional<std::uint32_t> headerSize;       // default 276, the header padded to it
    std::optional<std::uint32_t> headerSizeField;  // written as is, nothing padded
    std::optional<std::uint16_t> songLength;       // default orders.size()
    std::optional<std::uint16_t> patternCountField;
    std::optional<std::uint16_t> instrumentCountField;
};

// The module as XM file bytes.
std::vector<std::uint8_t> WriteXm(const XmModule& module);

// A one-sample instrument mapping every note to it.
XmInstrument SimpleInstrument(XmSample sample);

}  // namespace vesk::test

// XM module bytes from a description in code. All multi-byte fields are little-endian.
#include "tests/support/xm_writer.h"

#include <algorithm>

namespace vesk::test {
namespace {

// The header size field (4 bytes), eight 16-bit fields (16 bytes) and the 256 order bytes add up
// to 276.
constexpr std::uint32_t ModuleHeaderSize = 276;  // from the header size field to the orders' end
// Header length 4, packing type 1, row count 2 and packed size 2 bytes.
constexpr std::uint32_t PatternHeaderSize = 9;
// Length, loop start and loop length (4 each), six single bytes, and a 22-byte name.
constexpr std::uint32_t SampleHeaderSize = 40;
// 4 + 22 + 1 + 2 = 29 bytes.
constexpr std::uint32_t InstrumentHeaderShort = 29;  // size, name, type, sample count
// The fields WriteInstrument writes after a non-zero count reach 241 bytes; resizing the header to
// 263 pads the last 22 with zeros.
constexpr std::uint32_t InstrumentHeaderFull = 263;  // as trackers write it with samples

// Appends little-endian values to a vector owned by the caller. It holds only a reference, so that
// vector must outlive it.
class Bytes {
  public:
    explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    // For example 0x12345678 is emitted as 78 56 34 12.
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    // Exactly `size` bytes: the text cut or padded with zeros.
    void Text(const std::string& text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
        }
    }
    void Append(const std::vector<std::uint8_t>& bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

  private:
    std::vector<std::uint8_t>& out_;
};

bool IsEmpty(const XmCell& c) {
    return c.note == 0 && c.instrument == 0 && c.volume == 0 && c.effect == 0 && c.parameter == 0;
}

std::vector<std::uint8_t> EncodeCells(const XmPattern& pattern, int channels) {
    std::vector<std::uint8_t> data;
    Bytes out(data);
    // Exactly rows × channels cells are encoded. Cells missing from the list count as empty, and
    // list entries past that count are ignored.
    const std::size_t count = static_cast<std::size_t>(pattern.rows) * channels;
    for (std::size_t i = 0; i < count; ++i) {
        const XmCell cell = i < pattern.cells.size() ? pattern.cells[i] : XmCell{};
        const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect,
                                        cell.parameter};
        // A cell with all five fields set is written as five plain bytes even in packed mode,
        // because the flag form would take six.
        const bool full = std::all_of(fields, fields + 5, [](std::uint8_t f) { return f != 0; });
        if (pattern.packing == XmPacking::Unpacked || full) {
            for (std::uint8_t f : fields) {
                out.U8(f);
            }
            continue;
        }
        // The high bit marks a packed cell, and bit n says field n (note, instrument, volume,
        // effect, parameter) follows. Note 49 with instrument 1 gives 0x83, 49, 1, and an empty
        // cell is the lone byte 0x80.
        std::uint8_t flags = 0x80;
        for (int bit = 0; bit < 5; ++bit) {
            if (fields[bit] != 0) {
                flags |= static_cast<std::uint8_t>(1 << bit);
            }
        }
        out.U8(flags);
        for (std::uint8_t f : fields) {
            if (f != 0) {
                out.U8(f);
            }
        }
    }
    return data;
}

void WritePattern(Bytes& out, const XmPattern& pattern, int channels) {
    std::vector<std::uint8_t> data;
    // rawData takes precedence over the cells. all_of is true on an empty cell list, so a default
    // pattern with no cells is written with packed size 0 and no cell bytes, only padding if any.
    if (pattern.rawData) {
        data = *pattern.rawData;
    } else if (!(pattern.omitWhenEmpty &&
                 std::all_of(pattern.cells.begin(), pattern.cells.end(), IsEmpty))) {
        data = EncodeCells(pattern, channels);
    }
    data.insert(data.end(), pattern.padding.begin(), pattern.padding.end());
    out.U32(pattern.headerLength);
    out.U8(0);  // packing type
    out.U16(static_cast<std::uint16_t>(pattern.rows));
    // The packed size counts the padding bytes as well as the cell data.
    out.U16(static_cast<std::uint16_t>(data.size()));
    // Zeros fill the gap when headerLength exceeds the nine field bytes. A smaller headerLength
    // changes only the field, and the nine bytes are still written.
    for (std::uint32_t extra = PatternHeaderSize; extra < pattern.headerLength; ++extra)
        out.U8(0);
    out.Append(data);
}

void WriteEnvelopePoints(Bytes& out, const XmEnvelope& envelope) {
    // Always exactly 12 points (48 bytes), with missing points written as zeros; points beyond 12
    // are not written.
    for (std::size_t i = 0; i < 12; ++i) {
        const auto point =
            i < envelope.points.size() ? envelope.points[i] : std::array<std::uint16_t, 2>{0, 0};
        out.U16(point[0]);
        out.U16(point[1]);
    }
}

std::uint8_t PointCount(const XmEnvelope& envelope) {
    // With no override the count is points.size(), even when that exceeds the 12 points actually
    // written.
    return envelope.pointCount ? *envelope.pointCount
                               : static_cast<std::uint8_t>(envelope.points.size());
}

// The stored bytes of a sample: delta-coded values, or the raw override.
std::vector<std::uint8_t> SampleBytes(const XmSample& sample) {
    if (sample.rawData) {
        return *sample.rawData;
    }
    std::vector<std::uint8_t> data;
    Bytes out(data);
    // Delta coding starts from 0. 8-bit values 10, 12, 5 are stored as 10, 2, -7, and the cast
    // turns -7 into byte 249.
    std::int32_t previous = 0;
    for (std::int16_t value : sample.values) {
        const std::int32_t delta = value - previous;
        previous = value;
        if (sample.sixteenBit) {
            out.U16(static_cast<std::uint16_t>(delta));
        } else {
            out.U8(static_cast<std::uint8_t>(delta));
        }
    }
    return data;
}

void WriteSampleHeader(Bytes& out, const XmSample& sample) {
    // Loop positions are given in samples and converted to bytes, so a 16-bit loopStart of 100 is
    // written as 200.
    const std::uint32_t unit = sample.sixteenBit ? 2 : 1;
    // The default length is the stored byte count, which follows rawData when it is set.
    const auto stored = static_cast<std::uint32_t>(SampleBytes(sample).size());
    out.U32(sample.lengthField.value_or(stored));
    out.U32(sample.loopStartField.value_or(sample.loopStart * unit));
    out.U32(sample.loopLengthField.value_or(sample.loopLength * unit));
    out.U8(sample.volume);
    out.U8(static_cast<std::uint8_t>(sample.finetune));
    // The loop kind sits in the low bits and 0x10 marks 16-bit data, so a 16-bit ping-pong sample
    // gets 0x12.
    const auto type = static_cast<std::uint8_t>(static_cast<std::uint8_t>(sample.loop) |
                                                (sample.sixteenBit ? 0x10 : 0));
    out.U8(sample.typeByte.value_or(type));
    out.U8(sample.panning);
    out.U8(static_cast<std::uint8_t>(sample.relativeNote));
    out.U8(0);  // reserved
    out.Text(sample.name, 22);
}

void WriteInstrument(Bytes& out, const XmInstrument& instrument) {
    const auto sampleCount =
        instrument.sampleCountField.value_or(static_cast<std::uint16_t>(instrument.samples.size()));
    // The default size follows the count field, not the sample list. A sampleCountField of 0 with
    // samples present gives the 29-byte header, yet all their headers and data are still written.
    const std::uint32_t size = instrument.headerSize.value_or(
        sampleCount > 0 ? InstrumentHeaderFull : InstrumentHeaderShort);

    std::vector<std::uint8_t> header;
    Bytes h(header);
    // headerSizeField changes only the stored number; the header is still sized to size.
    h.U32(instrument.headerSizeField.value_or(size));
    h.Text(instrument.name, 22);
    h.U8(0);  // type
    h.U16(sampleCount);
    if (sampleCount > 0) {
        h.U32(SampleHeaderSize);
        for (std::uint8_t slot : instrument.keyMap) {
            h.U8(slot);
        }
        WriteEnvelopePoints(h, instrument.volumeEnvelope);
        WriteEnvelopePoints(h, instrument.panningEnvelope);
        const XmEnvelope& v = instrument.volumeEnvelope;
        const XmEnvelope& p = instrument.panningEnvelope;
        h.U8(PointCount(v));
        h.U8(PointCount(p));
        h.U8(v.sustainPoint);
        h.U8(v.loopStartPoint);
        h.U8(v.loopEndPoint);
        h.U8(p.sustainPoint);
        h.U8(p.loopStartPoint);
        h.U8(p.loopEndPoint);
        h.U8(v.type);
        h.U8(p.type);
        h.U8(instrument.autoVibratoType);
        h.U8(instrument.autoVibratoSweep);
        h.U8(instrument.autoVibratoDepth);
        h.U8(instrument.autoVibratoRate);
        h.U16(instrument.fadeOut);
    }
    // The file's header size rules: pad up to it, or cut down to it.
    header.resize(size, 0);
    out.Append(header);

    // All sample headers come first, then all sample data, in the same order.
    for (const XmSample& sample : instrument.samples) {
        WriteSampleHeader(out, sample);
    }
    for (const XmSample& sample : instrument.samples) {
        out.Append(SampleBytes(sample));
    }
}

}  // namespace

// The index is row × channelCount + channel, so row 2, channel 1 of 4 gives 9 and grows the list
// to 10 cells. channelCount must match the module's channels for WriteXm to place the cell as
// intended.
XmPattern& XmPattern::Set(int row, int channel, int channelCount, XmCell cell) {
    const std::size_t index = static_cast<std::size_t>(row) * channelCount + channel;
    if (cells.size() <= index) {
        cells.resize(index + 1);
    }
    cells[index] = cell;
    return *this;
}

std::vector<std::uint8_t> WriteXm(const XmModule& module) {
    std::vector<std::uint8_t> bytes;
    Bytes out(bytes);
    // Signature 17, name 20, the 0x1A byte, tracker 20 and version 2 make 60 bytes before the
    // header size field.
    out.Text(module.signature, 17);
    out.Text(module.name, 20);
    out.U8(0x1A);
    out.Text(module.tracker, 20);
    out.U16(module.version);

    const std::uint32_t headerSize = module.headerSize.value_or(ModuleHeaderSize);
    out.U32(module.headerSizeField.value_or(headerSize));
    out.U16(module.songLength.value_or(static_cast<std::uint16_t>(module.orders.size())));
    out.U16(module.restartPosition);
    out.U16(module.channels);
    out.U16(module.patternCountField.value_or(static_cast<std::uint16_t>(module.patterns.size())));
    out.U16(module.instrumentCountField.value_or(
        static_cast<std::uint16_t>(module.instruments.size())));
    out.U16(module.flags);
    out.U16(module.defaultSpeed);
    out.U16(module.defaultBpm);
    for (std::size_t i = 0; i < 256; ++i) {
        out.U8(i < module.orders.size() ? module.orders[i] : 0);
    }
    // This only grows the output: a headerSize above 276 is zero-padded, while a smaller one
    // leaves all 276 header bytes in place.
    if (60 + std::size_t{headerSize} > bytes.size()) {
        bytes.resize(60 + std::size_t{headerSize}, 0);
    }

    for (const XmPattern& pattern : module.patterns) {
        WritePattern(out, pattern, module.channels);
    }
    for (const XmInstrument& instrument : module.instruments) {
        WriteInstrument(out, instrument);
    }
    return bytes;
}

// keyMap is value-initialised to zeros, so every note maps to slot 0, the one sample pushed here.
XmInstrument SimpleInstrument(XmSample sample) {
    XmInstrument instrument;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

}  // namespace vesk::test

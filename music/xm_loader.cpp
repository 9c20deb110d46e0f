// The XM loader: header, order table, patterns unpacked into 5-byte cells, instruments with
// envelopes, samples widened to 16 bits and delta-decoded with their loop fix-up sample.
// It reads only what the replay uses. Every count and size from the file is checked before it
// sizes an allocation or indexes a table: valid modules load as stored, the rest are rejected
// or brought inside the limits the replay and mixer rely on (each case is named below).
// Everything up to the sample data must be in the file: a module cut there would play silence
// or half a song. A module cut anywhere after its sample data began (inside a sample, or inside
// a later instrument's headers) keeps what is there, as players do.
#include "music/xm_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "music/module_stream.h"
#include "music/replay.h"
#include "music/stream_operations.h"

namespace vesk::music {
namespace {

constexpr char Signature[] = "Extended Module: ";
constexpr std::size_t SignatureLength = sizeof(Signature) - 1;  // 17
constexpr std::int64_t HeaderSizeOffset = 60;
constexpr std::int64_t InstrumentNameAndType = 23;
constexpr std::int64_t SampleReservedAndName = 23;
// The bytes each header must hold, counted to the last field read.
constexpr std::int64_t HeaderEnd = HeaderSizeOffset + 4 + 8 * 2 + 256;  // to the order table's end
constexpr std::int64_t PatternHeaderBytes = 9;
constexpr std::int64_t InstrumentHeadBytes = 4 + InstrumentNameAndType + 2;  // to the sample count
constexpr std::int64_t InstrumentHeaderBytes = InstrumentHeadBytes + 4 + 96 + 2 * 48 + 16;
constexpr std::int64_t SampleHeaderBytes = 40;
constexpr std::uint32_t ExtraSamples = SampleTail;  // room for the fix-up too
constexpr std::size_t MaxPackedCellBytes = 6;       // a flag byte and all five fields
constexpr std::uint8_t FileKeyOffNote = 97;
constexpr std::uint8_t MaxInstrumentNumber = 128;
constexpr std::int32_t EmptyPatternRows = 64;
constexpr std::uint8_t MaxSampleVolume = 64;
constexpr std::uint16_t MaxEnvelopeY = 64;

// Limits the replay relies on. A module beyond the first three (the first is MaxChannels, the
// replay's channel table) is rejected; the others are clamped, which leaves every reachable part
// of the module as it was.
constexpr std::uint16_t MaxFilePatterns = 256;  // order entries are bytes; reject
constexpr std::uint16_t MaxRows = 256;          // the most a tracker writes; reject
constexpr std::uint16_t MaxSongLength = 256;    // the order table's size; clamp
constexpr std::uint16_t MaxInstruments = 128;   // cells name at most 128; clamp
constexpr std::uint16_t MinDefaultBpm = 32;     // the tempo's range starts here; 0 divides by 0
// Order entries the replay reaches whatever the song length: 0, where it starts, and 2, where
// it continues after the song's end. Their patterns must exist even in a song of length 1.
constexpr int AlwaysReachedOrders = 3;

FreeSongStopHook StopHook = nullptr;

template <typename T>
T* AllocateZeroed(std::size_t count) {
    return new (std::nothrow) T[count]{};
}

void ReleaseSong(Song* song) {
    if (song->instruments) {
        for (int i = 0; i < song->instrumentCount; ++i) {
            for (Sample* sample : song->instruments[i].samples) {
                if (sample && sample != &EmptySample) {
                    delete[] sample->data;
                    delete sample;
                }
            }
        }
    }
    delete[] song->instruments;
    if (song->patterns) {
        for (int i = 0; i < song->patternArrayCount; ++i) {
            delete[] song->patterns[i].cells;
        }
    }
    delete[] song->patterns;
    delete song;
}

// The file read as far as the loader has gone: its length, what went wrong, and whether sample
// data has begun (a file ending after that is cut inside its samples, not its song).
struct Loading {
    std::int64_t streamLength = 0;
    LoadReport report;
    bool samplesBegun = false;

    bool Fail(LoadFault fault, int index = 0) {
        report.fault = fault;
        report.index = index;
        return false;
    }
    bool Holds(ModuleStream& stream, std::int64_t byteCount) const {
        return stream.Tell() + byteCount <= streamLength;
    }
};

bool ReadHeader(ModuleStream& stream, Song& song, std::uint16_t& filePatternCount,
                Loading& loading) {
    if (loading.streamLength < HeaderEnd) {
        return loading.Fail(LoadFault::HeaderCut);
    }
    stream.Seek(HeaderSizeOffset, SeekSet);
    const std::uint32_t headerSize = stream.ReadU32();
    song.songLength = stream.ReadU16();
    song.restartPosition = stream.ReadU16();
    song.channelCount = stream.ReadU16();
    filePatternCount = stream.ReadU16();
    song.instrumentCount = stream.ReadU16();
    song.frequencyTableBits = stream.ReadU16();
    song.defaultSpeed = stream.ReadU16();
    song.defaultBpm = stream.ReadU16();
    stream.Read(song.orderTable, sizeof(song.orderTable));
    stream.Seek(HeaderSizeOffset + headerSize, SeekSet);

    if (song.channelCount > MaxChannels) {
        return loading.Fail(LoadFault::TooManyChannels);
    }
    if (filePatternCount > MaxFilePatterns) {
        return loading.Fail(LoadFault::TooManyPatterns);
    }
    song.songLength = std::min(song.songLength, MaxSongLength);
    song.instrumentCount = std::min(song.instrumentCount, MaxInstruments);
    song.defaultBpm = std::max(song.defaultBpm, MinDefaultBpm);
    return true;
}

// 1 + the highest pattern number among the first `orders` order entries (0 for none).
std::int32_t PatternsNamed(const Song& song, int orders) {
    const std::uint8_t* end = song.orderTable + orders;
    return orders == 0 ? 0 : 1 + *std::max_element(song.orderTable, end);
}

Cell DecodeCell(const std::uint8_t*& at) {
    Cell cell{};
    const std::uint8_t first = *at++;
    if (first & 0x80) {
        std::uint8_t* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect,
                                   &cell.parameter};
        for (int bit = 0; bit < 5; ++bit) {
            if (first & (1 << bit)) {
                *fields[bit] = *at++;
            }
        }
    } else {
        cell.note = first;
        cell.instrument = *at++;
        cell.volume = *at++;
        cell.effect = *at++;
        cell.parameter = *at++;
    }
    if (cell.note == FileKeyOffNote) {
        cell.note = KeyOffNote;
    } else if (cell.note > FileKeyOffNote && cell.note != KeyOffNote) {
        cell.note = 0;  // no such note; the replay would index the key map with it
    }
    if (cell.instrument > MaxInstrumentNumber) {
        cell.instrument = 0;
    }
    return cell;
}

// Decodes up to `count` cells in storage order from the `packedSize` bytes at the stream's
// position. Cells the packed data ends before stay empty, as in the trackers that write such
// data; one cut in the middle is decoded as if zeros followed.
void ReadCells(ModuleStream& stream, Cell* cells, std::size_t count, std::size_t packedSize,
               std::vector<std::uint8_t>& buffer) {
    // Room for a whole cell behind the last byte, read as zeros.
    buffer.assign(packedSize + MaxPackedCellBytes, 0);
    stream.Read(buffer.data(), packedSize);
    const std::uint8_t* at = buffer.data();
    const std::uint8_t* end = buffer.data() + packedSize;
    for (std::size_t i = 0; i < count && at < end; ++i) {
        cells[i] = DecodeCell(at);
    }
}

bool ReadPatterns(ModuleStream& stream, Song& song, std::uint16_t filePatternCount,
                  Loading& loading) {
    std::vector<std::uint8_t> buffer;
    const std::size_t channels = song.channelCount;
    for (int p = 0; p < song.patternArrayCount; ++p) {
        Pattern& pattern = song.patterns[p];
        std::uint16_t packedSize = 0;
        std::int64_t packedStart = 0;
        pattern.rows = EmptyPatternRows;  // a pattern the file lacks
        if (p < filePatternCount) {
            const std::int64_t start = stream.Tell();
            if (!loading.Holds(stream, PatternHeaderBytes)) {
                return loading.Fail(LoadFault::PatternCut, p);
            }
            // The header may be longer than the fields read (other trackers write more); the
            // packed cells start where it says it ends.
            const std::uint32_t headerLength = stream.ReadU32();
            stream.Skip(1);  // packing type: there is only one
            const std::uint16_t rows = stream.ReadU16();
            packedSize = stream.ReadU16();
            packedStart = start + std::max<std::int64_t>(headerLength, PatternHeaderBytes);
            if (packedStart + packedSize > loading.streamLength) {
                return loading.Fail(LoadFault::PatternCut, p);
            }
            stream.Seek(packedStart, SeekSet);
            if (rows > MaxRows) {
                return loading.Fail(LoadFault::TooManyRows, p);
            }
            // No row at all would leave the replay nothing to read: play it as a missing one.
            if (rows > 0) {
                pattern.rows = rows;
            }
        }
        const std::size_t count = static_cast<std::size_t>(pattern.rows) * channels;
        pattern.cells = AllocateZeroed<Cell>(count);
        if (!pattern.cells) {
            return loading.Fail(LoadFault::NoMemory);
        }
        if (p < filePatternCount && packedSize != 0 && count > 0) {
            ReadCells(stream, pattern.cells, count, packedSize, buffer);
        }
        // The next pattern follows the packed size, whatever the cells used of it: a tracker
        // may pad them.
        if (p < filePatternCount) {
            stream.Seek(packedStart + packedSize, SeekSet);
        }
    }
    return true;
}

void ReadEnvelopePoints(ModuleStream& stream, EnvelopePoint (&points)[MaxEnvelopePoints]) {
    for (EnvelopePoint& point : points) {
        point.x = stream.ReadU16();
        point.y = stream.ReadU16();
    }
}

// Keeps an envelope steppable: at most 12 points with y in 0..64; x never going back (an x
// behind the tick would never be met and the value would slide on for ever); a loop only
// between points that exist. Type 0 below two points.
void FixEnvelope(EnvelopePoint (&points)[MaxEnvelopePoints], std::uint8_t& count,
                 std::uint8_t& type, std::uint8_t loopStart, std::uint8_t loopEnd) {
    count = std::min<std::uint8_t>(count, MaxEnvelopePoints);
    for (int j = 0; j < count; ++j) {
        points[j].y = std::min(points[j].y, MaxEnvelopeY);
        if (j > 0) {
            points[j].x = std::max(points[j].x, points[j - 1].x);
        }
    }
    if (loopStart >= count || loopEnd >= count) {
        type &= static_cast<std::uint8_t>(~EnvelopeLoop);
    }
    if (count < 2) {
        type = 0;
    }
}

void ReadInstrumentHeader(ModuleStream& stream, Instrument& instrument) {
    stream.ReadU32();  // sample header size: each is taken to be 40 bytes
    stream.Read(instrument.keyMap, sizeof(instrument.keyMap));
    ReadEnvelopePoints(stream, instrument.volumeEnvelope);
    ReadEnvelopePoints(stream, instrument.panningEnvelope);
    instrument.volumePointCount = stream.ReadU8();
    instrument.panningPointCount = stream.ReadU8();
    instrument.volumeSustainPoint = stream.ReadU8();
    instrument.volumeLoopStartPoint = stream.ReadU8();
    instrument.volumeLoopEndPoint = stream.ReadU8();
    instrument.panningSustainPoint = stream.ReadU8();
    instrument.panningLoopStartPoint = stream.ReadU8();
    instrument.panningLoopEndPoint = stream.ReadU8();
    instrument.volumeEnvelopeType = stream.ReadU8();
    instrument.panningEnvelopeType = stream.ReadU8();
    instrument.autoVibratoType = stream.ReadU8();
    instrument.autoVibratoSweep = stream.ReadU8();
    instrument.autoVibratoDepth = stream.ReadU8();
    instrument.autoVibratoRate = stream.ReadU8();
    // Doubled; a value no tracker writes (above 32767) saturates instead of wrapping to a
    // fast fade.
    instrument.fadeOut = static_cast<std::uint16_t>(std::min(stream.ReadU16() * 2, 0xFFFF));
    FixEnvelope(instrument.volumeEnvelope, instrument.volumePointCount,
                instrument.volumeEnvelopeType, instrument.volumeLoopStartPoint,
                instrument.volumeLoopEndPoint);
    FixEnvelope(instrument.panningEnvelope, instrument.panningPointCount,
                instrument.panningEnvelopeType, instrument.panningLoopStartPoint,
                instrument.panningLoopEndPoint);
}

// One 40-byte sample header. Returns the sample's size in the file, in bytes.
std::uint32_t ReadSampleHeader(ModuleStream& stream, Sample& sample) {
    const std::uint32_t storedBytes = stream.ReadU32();
    sample.length = storedBytes;
    sample.loopStart = stream.ReadU32();
    sample.loopLength = stream.ReadU32();
    sample.volume = std::min(stream.ReadU8(), MaxSampleVolume);
    sample.finetune = static_cast<std::int8_t>(stream.ReadU8());
    sample.loopMode = LoopNone;
    sample.bitsPerSample = 8;
    const std::uint8_t type = stream.ReadU8();
    if (type & 1) {
        sample.loopMode = LoopForward;
    }
    if (type & 2) {
        sample.loopMode = LoopPingPong;
    }
    if (type & 0x10) {
        sample.bitsPerSample = 16;
    }
    if (sample.loopMode == LoopNone) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
    }
    if (sample.bitsPerSample == 16) {  // the file counts bytes
        sample.length /= 2;
        sample.loopStart /= 2;
        sample.loopLength /= 2;
    }
    if (sample.loopLength == 0) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
        sample.loopMode = LoopNone;
    }
    sample.panning = stream.ReadU8();
    sample.relativeNote = static_cast<std::int8_t>(stream.ReadU8());
    stream.Skip(SampleReservedAndName);
    return storedBytes;
}

// The mixer reads up to data[loopStart + loopLength]: a loop must end inside the sample. A
// loop starting beyond the end is no loop; one running past the end is cut there.
void KeepLoopInside(Sample& sample) {
    if (sample.loopMode == LoopNone || sample.loopStart >= sample.length) {
        sample.loopMode = LoopNone;
        sample.loopStart = 0;
        sample.loopLength = sample.length;
    } else if (std::uint64_t{sample.loopStart} + sample.loopLength > sample.length) {
        sample.loopLength = sample.length - sample.loopStart;
    }
}

// Reads, widens and delta-decodes one sample's data, then places the loop fix-up sample.
// A sample longer than what is left of the stream keeps what is there.
bool ReadSampleData(ModuleStream& stream, Sample& sample, std::uint32_t storedBytes,
                    Loading& loading, std::vector<std::uint8_t>& bytes) {
    const std::uint32_t bytesPerSample = sample.bitsPerSample / 8;
    const std::int64_t left = std::max<std::int64_t>(loading.streamLength - stream.Tell(), 0);
    loading.samplesBegun = true;
    if (std::int64_t{storedBytes} > left) {
        loading.report.samplesCut = true;
    }
    if (std::int64_t{sample.length} * bytesPerSample > left) {
        sample.length = static_cast<std::uint32_t>(left / bytesPerSample);
    }
    KeepLoopInside(sample);
    if (sample.length != 0) {
        sample.data = AllocateZeroed<std::int16_t>(std::size_t{sample.length} + ExtraSamples);
        if (!sample.data) {
            return loading.Fail(LoadFault::NoMemory);
        }
        bytes.assign(std::size_t{sample.length} * bytesPerSample, 0);
        stream.Read(bytes.data(), bytes.size());
        // The 8-bit byte goes into the high half first, so the 16-bit running sum gives exactly
        // the 8-bit result times 256.
        std::uint16_t sum = 0;
        for (std::uint32_t i = 0; i < sample.length; ++i) {
            const std::uint16_t delta =
                bytesPerSample == 1
                    ? static_cast<std::uint16_t>(bytes[i] << 8)
                    : static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            sum = static_cast<std::uint16_t>(sum + delta);
            sample.data[i] = static_cast<std::int16_t>(sum);
        }
        const std::uint32_t end = sample.loopStart + sample.loopLength;
        if (sample.loopMode == LoopPingPong) {
            sample.data[end] = sample.data[end - 1];
        } else if (sample.loopMode == LoopForward) {
            sample.data[end] = sample.data[sample.loopStart];
        }
    }
    // A 16-bit sample of odd byte length keeps its whole samples, but the stream moves past
    // its last byte too, so the next sample and instrument are read where they lie.
    stream.Skip(std::int64_t{storedBytes} - std::int64_t{sample.length} * bytesPerSample);
    sample.bitsPerSample = 16;
    return true;
}

bool ReadInstrument(ModuleStream& stream, Instrument& instrument, int index, Loading& loading,
                    std::vector<std::uint8_t>& bytes) {
    const std::int64_t start = stream.Tell();
    if (!loading.Holds(stream, InstrumentHeadBytes)) {
        return loading.Fail(LoadFault::InstrumentCut, index);
    }
    const std::uint32_t headerSize = stream.ReadU32();
    stream.Skip(InstrumentNameAndType);
    const std::uint16_t sampleCount = stream.ReadU16();
    if (sampleCount > MaxSamplesPerInstrument) {
        return loading.Fail(LoadFault::TooManySamples, index);
    }
    instrument.sampleCount = sampleCount;
    if (sampleCount == 0) {
        std::fill(std::begin(instrument.samples), std::end(instrument.samples), &EmptySample);
        stream.Seek(start + headerSize, SeekSet);
        return true;
    }
    if (start + InstrumentHeaderBytes > loading.streamLength) {
        return loading.Fail(LoadFault::InstrumentCut, index);
    }
    ReadInstrumentHeader(stream, instrument);
    stream.Seek(start + headerSize, SeekSet);
    if (!loading.Holds(stream, SampleHeaderBytes * sampleCount)) {
        return loading.Fail(LoadFault::InstrumentCut, index);
    }

    std::uint32_t storedBytes[MaxSamplesPerInstrument] = {};
    for (int s = 0; s < sampleCount; ++s) {
        instrument.samples[s] = new (std::nothrow) Sample{};
        if (!instrument.samples[s]) {
            return loading.Fail(LoadFault::NoMemory);
        }
        storedBytes[s] = ReadSampleHeader(stream, *instrument.samples[s]);
    }
    std::fill(instrument.samples + sampleCount, std::end(instrument.samples), &EmptySample);
    for (int s = 0; s < sampleCount; ++s) {
        if (!ReadSampleData(stream, *instrument.samples[s], storedBytes[s], loading, bytes)) {
            return false;
        }
    }
    return true;
}

// The instruments from `first` on, missing from a file that ends after sample data began:
// empty, as if they had no samples.
void LeaveEmpty(Song& song, int first) {
    for (int i = first; i < song.instrumentCount; ++i) {
        std::fill(std::begin(song.instruments[i].samples), std::end(song.instruments[i].samples),
                  &EmptySample);
    }
}

bool ReadSong(ModuleStream& stream, Song& song, Loading& loading) {
    loading.streamLength = stream.Length();
    char signature[SignatureLength] = {};
    stream.Seek(0, SeekSet);
    stream.Read(signature, SignatureLength);
    if (std::memcmp(signature, Signature, SignatureLength) != 0) {
        return loading.Fail(LoadFault::NotXm);
    }
    song.tickRoutine = SongTick;
    song.initialGlobalVolume = 64;

    std::uint16_t filePatternCount = 0;
    if (!ReadHeader(stream, song, filePatternCount, loading)) {
        return false;
    }
    song.referencedPatternCount = PatternsNamed(song, song.songLength);
    song.patternArrayCount = std::max<std::int32_t>(
        {filePatternCount, song.referencedPatternCount,
         PatternsNamed(song, std::max<int>(song.songLength, AlwaysReachedOrders))});
    song.patterns = AllocateZeroed<Pattern>(song.patternArrayCount);
    if (!song.patterns) {
        return loading.Fail(LoadFault::NoMemory);
    }
    if (!ReadPatterns(stream, song, filePatternCount, loading)) {
        return false;
    }

    std::vector<std::uint8_t> bytes;
    song.instruments = AllocateZeroed<Instrument>(song.instrumentCount);
    if (!song.instruments) {
        return loading.Fail(LoadFault::NoMemory);
    }
    for (int i = 0; i < song.instrumentCount; ++i) {
        if (loading.samplesBegun && stream.Tell() >= loading.streamLength) {
            loading.report.samplesCut = true;
            LeaveEmpty(song, i);
            break;
        }
        if (!ReadInstrument(stream, song.instruments[i], i, loading, bytes)) {
            if (!loading.samplesBegun || loading.report.fault != LoadFault::InstrumentCut) {
                return false;
            }
            // Cut inside a later instrument's headers: that one is left out, as the rest.
            loading.report = LoadReport{};
            loading.report.samplesCut = true;
            song.instruments[i] = Instrument{};
            LeaveEmpty(song, i);
            break;
        }
    }
    song.restartPosition = 2;
    return true;
}

}  // namespace

Song* LoadSong(const char* source, LoadReport* report) {
    Loading loading;
    Song* song = nullptr;
    std::unique_ptr<ModuleStream> stream = ModuleStream::Open(source);
    if (!stream) {
        loading.Fail(LoadFault::NoStream);
    } else if (song = new (std::nothrow) Song{}; !song) {
        loading.Fail(LoadFault::NoMemory);
    } else if (!ReadSong(*stream, *song, loading)) {
        // Never played, so there is no output to stop: only the memory goes.
        ReleaseSong(song);
        song = nullptr;
    }
    if (report) {
        *report = loading.report;
    }
    return song;
}

std::string DescribeLoad(const LoadReport& report) {
    const std::string index = std::to_string(report.index);
    switch (report.fault) {
        case LoadFault::None:
            return report.samplesCut ? "the module is cut short inside its sample data; it plays "
                                       "what is there"
                                     : "";
        case LoadFault::NoStream:
            return "the module could not be opened";
        case LoadFault::NoMemory:
            return "not enough memory for the module";
        case LoadFault::NotXm:
            return "not an XM module (it does not begin with \"Extended Module: \")";
        case LoadFault::HeaderCut:
            return "the module is cut short inside its header";
        case LoadFault::PatternCut:
            return "the module is cut short inside pattern " + index;
        case LoadFault::InstrumentCut:
            return "the module is cut short at the header of instrument " +
                   std::to_string(report.index + 1);
        case LoadFault::TooManyChannels:
            return "the module has more than " + std::to_string(MaxChannels) + " channels";
        case LoadFault::TooManyPatterns:
            return "the module has more than " + std::to_string(MaxFilePatterns) + " patterns";
        case LoadFault::TooManyRows:
            return "pattern " + index + " has more than " + std::to_string(MaxRows) + " rows";
        case LoadFault::TooManySamples:
            return "instrument " + std::to_string(report.index + 1) + " has more than " +
                   std::to_string(MaxSamplesPerInstrument) + " samples";
    }
    return "the module does not load";
}

bool FreeSong(Song* song) {
    if (!song) {
        return false;
    }
    if (StopHook) {
        StopHook(*song);
    }
    ReleaseSong(song);
    return true;
}

void SetFreeSongStopHook(FreeSongStopHook hook) {
    StopHook = hook;
}

}  // namespace vesk::music

// LoadSong on arbitrary bytes: no read or write outside the data, no leak, and whatever loads
// stays inside the limits the replay and mixer index by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "music/memory_stream.h"
#include "music/stream_operations.h"
#include "music/xm_loader.h"

namespace {

using namespace vesk::music;

// Aborts rather than returning, so the fuzzer reports any broken limit as a crash together with
// the input that caused it.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckSample(const Sample& sample) {
    // 8-bit samples in the file must have been widened, since every loaded sample is 16-bit.
    Require(sample.bitsPerSample == 16);
    Require(sample.loopMode == LoopNone || sample.loopMode == LoopForward ||
            sample.loopMode == LoopPingPong);
    // Added in 64 bits so that a huge loopStart plus loopLength cannot wrap round and slip under
    // the length.
    Require(std::uint64_t{sample.loopStart} + sample.loopLength <= sample.length);
    // An empty sample has no data, and a non-empty one always has some.
    Require((sample.length == 0) == (sample.data == nullptr));
    Require(sample.volume <= 64);
    if (sample.data) {
        // Touch the last byte the mixer may read (ASan checks the bound).
        volatile std::int16_t last = sample.data[sample.loopStart + sample.loopLength];
        (void)last;
    }
}

void CheckSong(const Song& song) {
    Require(song.channelCount <= 32);
    Require(song.songLength <= 256);
    Require(song.instrumentCount <= 128);
    Require(song.defaultBpm >= 32);
    // At least the first three orders are checked even when songLength is shorter, so those
    // entries must name loaded patterns as well.
    for (int order = 0; order < song.songLength || order < 3; ++order) {
        Require(song.orderTable[order] < song.patternArrayCount);
    }
    for (int p = 0; p < song.patternArrayCount; ++p) {
        const Pattern& pattern = song.patterns[p];
        Require(pattern.rows >= 1 && pattern.rows <= 256);
        // The cell array holds rows × channelCount cells; each one is read, so AddressSanitizer
        // sees any short allocation.
        const int cells = pattern.rows * song.channelCount;
        for (int c = 0; c < cells; ++c) {
            const Cell& cell = pattern.cells[c];
            Require(cell.note <= 97 || cell.note == KeyOffNote);
            // Together with the line above this allows notes 0 to 96 or KeyOffNote only: a note
            // byte of 97 must have been turned into KeyOffNote.
            Require(cell.note != 97 && cell.instrument <= 128);
        }
    }
    for (int i = 0; i < song.instrumentCount; ++i) {
        const Instrument& instrument = song.instruments[i];
        Require(instrument.sampleCount >= 0 && instrument.sampleCount <= 16);
        for (int s = 0; s < 16; ++s) {
            // All 16 slots are filled: those past sampleCount point at the shared EmptySample, and
            // those before it never do.
            Require(instrument.samples[s] != nullptr);
            Require((s >= instrument.sampleCount) == (instrument.samples[s] == &EmptySample));
            if (s < instrument.sampleCount) {
                CheckSample(*instrument.samples[s]);
            }
        }
        Require(instrument.volumePointCount <= 12 && instrument.panningPointCount <= 12);
        for (int j = 0; j < instrument.volumePointCount; ++j) {
            Require(instrument.volumeEnvelope[j].y <= 64);
            // Envelope x positions never go backwards, whatever order the file gave.
            Require(j == 0 || instrument.volumeEnvelope[j].x >= instrument.volumeEnvelope[j - 1].x);
        }
        if (instrument.volumeEnvelopeType & EnvelopeLoop) {
            // With looping on, both loop points must index real envelope points.
            Require(instrument.volumeLoopStartPoint < instrument.volumePointCount);
            Require(instrument.volumeLoopEndPoint < instrument.volumePointCount);
        }
        if (instrument.panningEnvelopeType & EnvelopeLoop) {
            Require(instrument.panningLoopStartPoint < instrument.panningPointCount);
            Require(instrument.panningLoopEndPoint < instrument.panningPointCount);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterStreamOperations(MemoryStreamOperations());
    SetMemoryStreamModule(data, size);
    // LoadSong reads through the registered memory stream, which serves the bytes set just above.
    if (Song* song = LoadSong(nullptr)) {
        CheckSong(*song);
        FreeSong(song);
    }
    // The shared EmptySample must come through every load and free unchanged, or later songs would
    // see its changed fields.
    Require(EmptySample.data == nullptr && EmptySample.length == 0 && EmptySample.loopMode == 0);
    return 0;
}

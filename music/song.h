// The loaded module as the replay engine and the mixer see it: order table, patterns of fixed
// 5-byte cells, instruments with envelopes, and samples already converted to 16-bit linear PCM
// with the loop fix-up sample in place. Built by LoadSong, released by FreeSong (xm_loader.h).
#pragma once

#include <cstdint>

namespace vesk::music {

// Stored in Cell::note for the file's key-off note (97).
inline constexpr std::uint8_t KeyOffNote = 255;

inline constexpr int MaxSamplesPerInstrument = 16;
inline constexpr int KeyMapNotes = 96;
inline constexpr int MaxEnvelopePoints = 12;

// Sample::loopMode values.
inline constexpr std::uint8_t LoopNone = 1;
inline constexpr std::uint8_t LoopForward = 2;
inline constexpr std::uint8_t LoopPingPong = 4;

// Instrument envelope type bits.
inline constexpr std::uint8_t EnvelopeOn = 1;
inline constexpr std::uint8_t EnvelopeSustain = 2;
inline constexpr std::uint8_t EnvelopeLoop = 4;

struct Cell {
    std::uint8_t note;        // 0 none, 1..96 (1 is C-0), KeyOffNote
    std::uint8_t instrument;  // 0 none, 1..128
    std::uint8_t volume;      // the XM volume column, as in the file
    std::uint8_t effect;      // 0..35; the letters G..Z count on from 16
    std::uint8_t parameter;
};
static_assert(sizeof(Cell) == 5);

struct Pattern {
    std::int32_t rows = 0;
    Cell* cells = nullptr;  // rows × channel count, row by row, channel 0 first; owned
};

// Zero samples stored behind each sample's data: the mixer's interpolation reads the sample
// after every position it plays, up to the one at its end.
constexpr std::uint32_t SampleTail = 8;

struct Sample {
    // length + SampleTail samples, the tail zero except data[loopStart + loopLength], which holds
    // the sample that follows in playback order; null when length is 0. Owned.
    std::int16_t* data = nullptr;
    // In samples. Without a loop, loopStart is 0 and loopLength equals length, so
    // loopStart + loopLength is always where playback ends or wraps.
    std::uint32_t length = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;
    std::uint8_t volume = 0;         // 0..64
    std::int8_t finetune = 0;        // 1/128 of a semitone
    std::int32_t panning = 0;        // 0..255
    std::uint8_t bitsPerSample = 0;  // 8 or 16 while loading, 16 afterwards
    std::uint8_t loopMode = 0;       // LoopNone, LoopForward or LoopPingPong; 0 only in EmptySample
    std::int8_t relativeNote = 0;    // semitones
};

struct EnvelopePoint {
    std::uint16_t x;  // ticks
    std::uint16_t y;  // 0..64 (panning: 32 is centre)
};

struct Instrument {
    std::int32_t sampleCount = 0;  // 0..16
    // Slots at and above sampleCount point to EmptySample.
    Sample* samples[MaxSamplesPerInstrument] = {};
    std::uint8_t keyMap[KeyMapNotes] = {};  // sample slot for each note 0..95
    EnvelopePoint volumeEnvelope[MaxEnvelopePoints] = {};
    EnvelopePoint panningEnvelope[MaxEnvelopePoints] = {};
    std::uint8_t volumePointCount = 0;
    std::uint8_t panningPointCount = 0;
    std::uint8_t volumeSustainPoint = 0;
    std::uint8_t volumeLoopStartPoint = 0;
    std::uint8_t volumeLoopEndPoint = 0;
    std::uint8_t panningSustainPoint = 0;
    std::uint8_t panningLoopStartPoint = 0;
    std::uint8_t panningLoopEndPoint = 0;
    // EnvelopeOn | EnvelopeSustain | EnvelopeLoop; 0 when the point count is below 2.
    std::uint8_t volumeEnvelopeType = 0;
    std::uint8_t panningEnvelopeType = 0;
    std::uint8_t autoVibratoType = 0;
    std::uint8_t autoVibratoSweep = 0;
    std::uint8_t autoVibratoDepth = 0;
    std::uint8_t autoVibratoRate = 0;
    std::uint16_t fadeOut = 0;  // the file's value doubled
};

struct Song {
    Pattern* patterns = nullptr;         // patternArrayCount entries, owned
    Instrument* instruments = nullptr;   // instrumentCount entries, owned
    std::int32_t samplesLeftInTick = 0;  // replay
    std::int32_t samplesPerTick = 0;     // replay
    std::uint16_t songLength = 0;        // order-table entries in use
    std::uint16_t restartPosition = 0;   // 2 after loading; nothing reads it
    std::uint16_t channelCount = 0;
    // 1 + the highest pattern number among the first songLength order entries.
    std::int32_t referencedPatternCount = 0;
    std::int32_t patternArrayCount = 0;
    std::uint16_t instrumentCount = 0;
    std::uint16_t frequencyTableBits = 0;  // bit 0: linear table, else Amiga
    std::uint16_t defaultSpeed = 0;        // ticks per row
    std::uint16_t defaultBpm = 0;
    std::uint8_t orderTable[256] = {};  // pattern numbers
    std::uint8_t initialGlobalVolume = 0;
    // Replay state (starts at zero).
    std::int32_t globalVolume = 0;
    std::int32_t globalVolumeSlideMemory = 0;
    std::int32_t tickCounter = 0;
    std::int32_t speed = 0;
    std::int32_t bpm = 0;
    std::int32_t row = 0;
    std::int32_t orderIndex = 0;
    std::int32_t patternDelayTicks = 0;
    std::int32_t nextRow = 0;
    std::int32_t nextOrder = 0;
    // Called by the block fill once per tick.
    void (*tickRoutine)(Song&) = nullptr;
};

// The shared all-zero sample and instrument that stand in for missing ones. A voice started on
// EmptySample ends at once. Not const: the replay may rewrite the finetune of whatever sample it
// resolved, this one included. Never freed.
extern Sample EmptySample;
extern Instrument EmptyInstrument;

}  // namespace vesk::music

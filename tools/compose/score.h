// Writing patterns in code: note names, one-token-per-row melody lines, drum step strings and
// chords. A pattern is 64 rows of 22 channels; everything here only fills cells.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tests/support/xm_writer.h"

namespace vesk::compose {

constexpr int Rows = 64;
constexpr int Channels = 22;
constexpr int RowsPerBar = 16;
constexpr std::uint8_t KeyOff = 97;

// XM effect numbers (the letters after F count on from 16).
enum Effect : std::uint8_t {
    Arpeggio = 0x0,
    PortamentoUp = 0x1,
    PortamentoDown = 0x2,
    TonePortamento = 0x3,
    Vibrato = 0x4,
    VibratoVolumeSlide = 0x6,
    SetPanning = 0x8,
    SampleOffset = 0x9,
    VolumeSlide = 0xA,
    SetVolume = 0xC,
    PatternBreak = 0xD,
    Extended = 0xE,       // parameter high nibble: 9 retrigger, C note cut, D note delay
    MultiRetrigger = 27,  // R
};

// Volume-column bytes.
constexpr std::uint8_t Volume(int v) {
    return static_cast<std::uint8_t>(0x10 + v);
}
constexpr std::uint8_t VolumeSlideDown(int x) {
    return static_cast<std::uint8_t>(0x60 + x);
}
constexpr std::uint8_t VolumeSlideUp(int x) {
    return static_cast<std::uint8_t>(0x70 + x);
}
constexpr std::uint8_t FineVolumeDown(int x) {
    return static_cast<std::uint8_t>(0x80 + x);
}
constexpr std::uint8_t VibratoSpeed(int x) {
    return static_cast<std::uint8_t>(0xA0 + x);
}
constexpr std::uint8_t VibratoDepth(int x) {
    return static_cast<std::uint8_t>(0xB0 + x);
}
constexpr std::uint8_t Panning(int x) {
    return static_cast<std::uint8_t>(0xC0 + x);
}
constexpr std::uint8_t PanSlideLeft(int x) {
    return static_cast<std::uint8_t>(0xD0 + x);
}
constexpr std::uint8_t PanSlideRight(int x) {
    return static_cast<std::uint8_t>(0xE0 + x);
}
constexpr std::uint8_t TonePortamentoColumn(int x) {
    return static_cast<std::uint8_t>(0xF0 + x);
}

// "A-4", "C#5" or "A4" → the file's note number (1 is C-0, A-4 is 58, 440 Hz).
std::uint8_t NoteNumber(std::string_view name);

struct Chord {
    std::array<std::uint8_t, 3> voices;  // close voicing around middle C
    std::uint8_t root;                   // octave 2 for the bass
    bool minor;
};
// "Am", "F", "C", "G", "Em", "Dm", "E".
Chord ChordNamed(std::string_view name);
using Progression = std::array<Chord, 4>;  // one chord per bar of a pattern
Progression Chords(std::string_view a, std::string_view b, std::string_view c, std::string_view d);

class Pattern {
  public:
    test::XmCell& At(int row, int channel) { return cells_[row * Channels + channel]; }
    const test::XmCell& At(int row, int channel) const { return cells_[row * Channels + channel]; }

    void Note(int row, int channel, std::uint8_t note, std::uint8_t instrument,
              std::uint8_t volume = 0);
    void Fx(int row, int channel, std::uint8_t effect, std::uint8_t parameter);

    // Drum steps for the bars [firstBar, lastBar]: one character per row of a bar, 'X' full,
    // 'x' medium, 'o' soft, '.' nothing; the pattern string repeats over the bars. `loudest`
    // is the volume of 'X'.
    void Steps(int channel, std::uint8_t instrument, int firstBar, int lastBar,
               std::string_view steps, int loudest = 56);

    // A melody from `row` on, one token per row: a note ("E5", "C#6"), "." for nothing,
    // "^" key off. A note may end in '~' (vibrato on the rows it is held from the third on) or
    // start with '>' (slides to it with tone portamento, no new attack). `volume` 0 keeps the
    // sample's volume; any volume-column byte may be given (a panning, say).
    void Line(int row, int channel, std::uint8_t instrument, std::string_view tokens,
              std::uint8_t volume = 0);

    test::XmPattern ToXm() const;

  private:
    std::array<test::XmCell, Rows * Channels> cells_{};
};

}  // namespace vesk::compose

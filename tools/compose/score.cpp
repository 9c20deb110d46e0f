// The melody notation is deliberately tiny: a row per token keeps the timing visible in the
// source, the way a tracker shows it.
#include "tools/compose/score.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::compose {
namespace {

// Splits on spaces and skips any run of them, so "C4  .  ^" gives three tokens and an empty or
// all-space string gives none; the views point into `text`, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        const std::size_t end = text.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > at) {
            out.push_back(text.substr(at, stop - at));
        }
        at = stop;
    }
    return out;
}

}  // namespace

// Computes octave * 12 + semitone + 1 so that C-0 is 1: "A-4" is 4 * 12 + 9 + 1 = 58, and "C#5" is
// 5 * 12 + 1 + 1 = 62. The '-' is optional, so "A4" equals "A-4".
std::uint8_t NoteNumber(std::string_view name) {
    // Indexed by the letter minus 'A', so the table starts at A; each entry is that letter's
    // semitone above C.
    static const int Semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // The length check makes sure name[1] exists before the accidental is read.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw std::invalid_argument("bad note " + std::string(name));
    }
    int semitone = Semitones[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == '-') {
        ++at;
    }
    // Exactly one octave digit from 0 to 7 must be left; a longer or shorter rest throws.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '7') {
        throw std::invalid_argument("bad note " + std::string(name));
    }
    return static_cast<std::uint8_t>((name[at] - '0') * 12 + semitone + 1);
}

// Each chord is three close voices plus a low bass root. `minor` is set when the name ends in 'm',
// so "Am", "Em" and "Dm" are minor and "E" is major, with its G#.
Chord ChordNamed(std::string_view name) {
    auto make = [name](const char* a, const char* b, const char* c, const char* root) {
        return Chord{
            {NoteNumber(a), NoteNumber(b), NoteNumber(c)}, NoteNumber(root), name.back() == 'm'};
    };
    if (name == "Am")
        return make("A3", "C4", "E4", "A2");
    if (name == "F")
        return make("A3", "C4", "F4", "F2");
    if (name == "C")
        return make("G3", "C4", "E4", "C3");
    if (name == "G")
        return make("G3", "B3", "D4", "G2");
    if (name == "Em")
        return make("G3", "B3", "E4", "E2");
    if (name == "Dm")
        return make("A3", "D4", "F4", "D3");
    if (name == "E")
        return make("G#3", "B3", "E4", "E2");
    throw std::invalid_argument("unknown chord " + std::string(name));
}

Progression Chords(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    return {ChordNamed(a), ChordNamed(b), ChordNamed(c), ChordNamed(d)};
}

// A key off leaves the instrument column at 0 whatever instrument is passed.
void Pattern::Note(int row, int channel, std::uint8_t note, std::uint8_t instrument,
                   std::uint8_t volume) {
    test::XmCell& cell = At(row, channel);
    cell.note = note;
    cell.instrument = note == KeyOff ? 0 : instrument;
    cell.volume = volume;
}

void Pattern::Fx(int row, int channel, std::uint8_t effect, std::uint8_t parameter) {
    test::XmCell& cell = At(row, channel);
    cell.effect = effect;
    cell.parameter = parameter;
}

void Pattern::Steps(int channel, std::uint8_t instrument, int firstBar, int lastBar,
                    std::string_view steps, int loudest) {
    // Rows count from the first row of `firstBar` and stop at the pattern's 64 rows, so bars past
    // 3 are dropped. A 16-character step string repeats every bar; a 32-character one repeats
    // every two bars.
    for (int row = firstBar * RowsPerBar; row < (lastBar + 1) * RowsPerBar && row < Rows; ++row) {
        const char step =
            steps[static_cast<std::size_t>(row - firstBar * RowsPerBar) % steps.size()];
        // With the default 56, 'X' gives 56, 'x' gives 42 and 'o' gives 24 (392 / 16 in integer
        // division); any other character is silence.
        const int volume = step == 'X'   ? loudest
                           : step == 'x' ? loudest * 3 / 4
                           : step == 'o' ? loudest * 7 / 16
                                         : 0;
        if (volume > 0) {
            // Every hit plays on C-4, the note at which the drum samples sound as recorded.
            Note(row, channel, NoteNumber("C4"), instrument, Volume(volume));
        }
    }
}

void Pattern::Line(int row, int channel, std::uint8_t instrument, std::string_view tokens,
                   std::uint8_t volume) {
    // -1 means no held note wants vibrato; a key off, or a note without '~', resets it.
    int heldSince = -1;  // row of a note that asked for vibrato
    for (std::string_view token : Tokens(tokens)) {
        // The check runs before each token, so a line longer than the rows left throws before it
        // writes past the cells.
        if (row >= Rows) {
            throw std::out_of_range("melody runs past the pattern");
        }
        if (token == ".") {
            // Vibrato starts on the held note's third row. A "C5~" on row 10 leaves row 11 plain
            // and puts the effect on rows 12, 13 and onward while "." follows.
            if (heldSince >= 0 && row - heldSince >= 2) {
                Fx(row, channel, Vibrato, 0x56);
            }
        } else if (token == "^") {
            Note(row, channel, KeyOff, 0);
            heldSince = -1;
        } else {
            const bool slide = token.front() == '>';
            const bool vibrato = token.back() == '~';
            std::string_view name = token.substr(slide ? 1 : 0);
            if (vibrato) {
                name.remove_suffix(1);
            }
            if (slide) {
                // The instrument column stays 0, so together with tone portamento the note glides
                // from the pitch already sounding.
                Note(row, channel, NoteNumber(name), 0, volume);
                Fx(row, channel, TonePortamento, 0x30);
            } else {
                Note(row, channel, NoteNumber(name), instrument, volume);
            }
            heldSince = vibrato ? row : -1;
        }
        ++row;
    }
}

// Copies the cells row by row, with the channel varying fastest, to match At's row * Channels +
// channel.
test::XmPattern Pattern::ToXm() const {
    test::XmPattern out;
    out.rows = Rows;
    out.cells.assign(cells_.begin(), cells_.end());
    return out;
}

}  // namespace vesk::compose

// A-minor trance at 156 beats per minute (four rows a beat, a pattern is four bars). The intro
// builds under the title (orders 0-3), the themes, a breakdown, a chip-tune section, a second
// breakdown and the climax follow; order 15 holds only the bridge row back into order 2, where
// the replay continues at row 1. Hits on row 0 of orders 3, 5 and 7 carry the picture flashes.
#include "tools/compose/arrangement.h"

#include <string>
#include <vector>

#include "tools/compose/instruments.h"
#include "tools/compose/score.h"

namespace vesk::compose {
namespace {

enum ChannelName : int {
    KickCh,
    SnareCh,
    ClapCh,
    HatCh,
    OpenHatCh,
    CrashCh,
    PercCh,  // toms, zaps, reverse cymbal
    FxCh,    // noise risers
    BassCh,
    SubCh,
    PadCh,               // three channels
    StabCh = PadCh + 3,  // three channels
    LeadCh = StabCh + 3,
    EchoCh,
    ArpCh,
    ChipCh,
    BellCh,
    VoxCh,
};
static_assert(VoxCh == Channels - 1);

std::uint8_t Up(std::uint8_t note, int semitones) {
    return static_cast<std::uint8_t>(note + semitones);
}

// Pad chords: attacked at `fromBar`, later bars move legato (a volume-column tone portamento
// takes the new pitch without a new attack).
void Pads(Pattern& p, const Progression& chords, std::uint8_t instrument, int volume,
          int fromBar = 0) {
    for (int bar = fromBar; bar < 4; ++bar) {
        for (int v = 0; v < 3; ++v) {
            const std::uint8_t note = chords[bar].voices[v];
            if (bar == fromBar) {
                p.Note(bar * RowsPerBar, PadCh + v, note, instrument, Volume(volume));
            } else {
                p.Note(bar * RowsPerBar, PadCh + v, note, 0, TonePortamentoColumn(15));
            }
        }
    }
}

// Trance gate: the pad chord re-struck every sixteenth and cut after three ticks.
void GatedPads(Pattern& p, const Progression& chords, int bars = 4) {
    static const int Accent[] = {40, 20, 30, 20};
    for (int row = 0; row < bars * RowsPerBar; ++row) {
        for (int v = 0; v < 3; ++v) {
            p.Note(row, PadCh + v, chords[row / RowsPerBar].voices[v], SuperPad,
                   Volume(Accent[row % 4]));
            p.Fx(row, PadCh + v, Extended, 0xC3);
        }
    }
}

// Chord stabs on a 3-3-2 rhythm, the top voice a tick late (a slight strum, which also keeps
// the three attacks from peaking together).
void Stabs(Pattern& p, const Progression& chords, int volume, int bars = 4) {
    static const int Hits[] = {0, 3, 6, 8, 11, 14};
    for (int bar = 0; bar < bars; ++bar) {
        for (int hit : Hits) {
            const int row = bar * RowsPerBar + hit;
            for (int v = 0; v < 3; ++v) {
                p.Note(row, StabCh + v, Up(chords[bar].voices[v], 12), Stab,
                       Volume(hit == 0 ? volume : volume - 6));
            }
            p.Fx(row, StabCh + 2, Extended, 0xD1);
        }
    }
}

enum class BassStyle { OffBeat, Rolling, Bounce };

void Bassline(Pattern& p, const Progression& chords, BassStyle style, int firstBar = 0,
              int lastBar = 3) {
    for (int bar = firstBar; bar <= lastBar; ++bar) {
        const std::uint8_t root = chords[bar].root;
        for (int step = 0; step < RowsPerBar; ++step) {
            const int row = bar * RowsPerBar + step;
            switch (style) {
                case BassStyle::OffBeat:
                    if (step % 4 == 2) {
                        p.Note(row, BassCh, root, Bass, Volume(52));
                    }
                    break;
                case BassStyle::Rolling:
                    if (step % 4 != 0) {
                        p.Note(row, BassCh, root, Bass, Volume(step % 4 == 2 ? 48 : 34));
                    }
                    break;
                case BassStyle::Bounce:
                    // Octave jumps; the high notes start into the sample, past the bright attack.
                    if (step % 2 == 0) {
                        const bool high = step % 4 == 2;
                        p.Note(row, BassCh, high ? Up(root, 12) : root, Bass,
                               Volume(high ? 34 : 42));
                        if (high) {
                            p.Fx(row, BassCh, SampleOffset, 0x0C);
                        }
                    }
                    break;
            }
        }
    }
}

// Sixteenth-note arpeggio over the chord tones, up two octaves and back.
void Arpeggio(Pattern& p, const Progression& chords, int volume, int octave = 12, int bars = 4,
              int risePerBar = 0) {
    static const int Walk[] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int row = 0; row < bars * RowsPerBar; ++row) {
        const Chord& c = chords[row / RowsPerBar];
        const std::uint8_t ladder[] = {c.voices[0], c.voices[1], c.voices[2], Up(c.voices[0], 12),
                                       Up(c.voices[1], 12)};
        const int v = volume + risePerBar * (row / RowsPerBar);
        p.Note(row, ArpCh, Up(ladder[Walk[row % 8]], octave), ArpPluck,
               Volume(row % 4 == 0 ? v : v - 8));
    }
}

// The lead melody and its echo three rows later, quieter and to the right.
void LeadWithEcho(Pattern& p, int row, std::string_view melody, int echoVolume = 18) {
    p.Line(row, LeadCh, Lead, melody, Panning(6));
    for (int r = row; r + 3 < Rows; ++r) {
        const test::XmCell& lead = p.At(r, LeadCh);
        if (lead.note == KeyOff) {
            p.Note(r + 3, EchoCh, KeyOff, 0);
        } else if (lead.note != 0) {
            p.Note(r + 3, EchoCh, lead.note, Lead, Volume(echoVolume));
            p.Fx(r + 3, EchoCh, SetPanning, 0xD8);
        }
    }
}

// The melody an octave up on the bell, quietly, for the climax.
void BellDouble(Pattern& p, int volume) {
    for (int r = 0; r < Rows; ++r) {
        const test::XmCell& lead = p.At(r, LeadCh);
        if (lead.note != 0 && lead.note != KeyOff) {
            p.Note(r, BellCh, Up(lead.note, 12), Bell, Volume(volume));
        }
    }
}

// A noise riser from `row` to the end of the pattern: pitch up, and the volume up in even
// steps to `top`.
void Riser(Pattern& p, int row, int speed, int top = 44) {
    constexpr int Start = 8;
    p.Note(row, FxCh, NoteNumber("C3"), NoiseSweep, Volume(Start));
    for (int r = row; r < Rows - 1; ++r) {
        p.Fx(r, FxCh, PortamentoUp, static_cast<std::uint8_t>(speed));
    }
    // Each volume-column slide row adds 4 (one per tick after the first).
    const int slides = (top - Start) / 4;
    const int span = Rows - 2 - row;
    for (int k = 1; k <= slides; ++k) {
        p.At(row + k * span / slides, FxCh).volume = VolumeSlideUp(1);
    }
    p.Note(Rows - 1, FxCh, KeyOff, 0);
}

// Crash and zap: the downbeat that opens a section (and fires a picture flash).
void Hit(Pattern& p) {
    p.Note(0, CrashCh, NoteNumber("C4"), Crash);
    p.Note(0, PercCh, NoteNumber("C4"), Zap);
}

// The snare roll of a build's last bar: eighths, then sixteenths retriggered ever faster,
// swelling to full volume.
void SnareRoll(Pattern& p, int bar) {
    const int first = bar * RowsPerBar;
    for (int step = 0; step < RowsPerBar - 1; ++step) {
        const int row = first + step;
        const int volume = 20 + step * 3;
        if (step < 8 && step % 2 == 1) {
            continue;
        }
        p.Note(row, SnareCh, NoteNumber("C4"), Snare, Volume(volume));
        if (step >= 12) {
            p.Fx(row, SnareCh, Extended, 0x91);
        } else if (step >= 8) {
            p.Fx(row, SnareCh, Extended, 0x92);
        }
    }
    p.Note(first + RowsPerBar - 1, SnareCh, KeyOff, 0);
}

void FullDrums(Pattern& p, int bars = 4) {
    p.Steps(KickCh, Kick, 0, bars - 1, "X...X...X...X...");
    p.Steps(ClapCh, Clap, 0, bars - 1, "....X.......X...");
    p.Steps(HatCh, HatClosed, 0, bars - 1, "xo.oxo.oxo.oxo.o");
    p.Steps(OpenHatCh, HatOpen, 0, bars - 1, "..x...x...x...x.");
}

// Descending toms with a downward bend over the last half bar.
void TomFill(Pattern& p) {
    const char* notes[] = {"G4", "E4", "D4", "C4", "A3", "G3"};
    for (int i = 0; i < 6; ++i) {
        const int row = 52 + i * 2;
        p.Note(row, PercCh, NoteNumber(notes[i]), Tom, Volume(34 + i * 2));
        p.Fx(row, PercCh, PortamentoDown, 0x04);
    }
}

const char* const ThemeAMelody =
    "E5 . . . . . D5 . C5 . . . D5 . E5 . "
    "F5 . . . . . E5 . C5 . . . . . A4 . "
    "G5 . . . . . F5 . E5 . . . D5 . C5 . "
    "D5~ . . . . . . . B4 . C5 . D5 . . . ";
const char* const ThemeBMelody =
    "A5 . . . . . G5 . F5 . . . C5 . . . "
    "B5 . . . . . A5 . G5 . . . D5 . . . "
    "G5 . . . B5 . . . E6~ . . . . . D6 . "
    "C6~ . . . . . . . B5 . A5 . . . . ^ ";

Pattern IntroA() {
    Pattern p;
    const Progression chords = Chords("Am", "F", "C", "G");
    Pads(p, chords, SuperPad, 16);
    for (int row = 0; row < 32; row += 4) {
        for (int v = 0; v < 3; ++v) {
            p.Fx(row, PadCh + v, VolumeSlide, 0x10);
        }
    }
    p.Line(0, BellCh, Bell,
           "A5 . . E5 . . C6 . . B5 . . . . . . "
           ". . . . . . . . . . . . . . . . "
           "G5 . . E5 . . C6 . . D6 . . . . . . ",
           Volume(30));
    p.Line(32, VoxCh, Vox, "E5~ . . . . . . . . . . . . . . . D5~ . . . . . . . . . . . B4 . . .",
           Volume(34));
    p.Note(56, PercCh, NoteNumber("C4"), ReverseCymbal);
    return p;
}

Pattern IntroB() {
    Pattern p;
    const Progression chords = Chords("Am", "F", "C", "G");
    Pads(p, chords, SuperPad, 34, 0);
    // The chords are already sounding from the first pattern: no new attack here.
    for (int v = 0; v < 3; ++v) {
        p.At(0, PadCh + v) = {chords[0].voices[v], 0, TonePortamentoColumn(15), 0, 0};
    }
    Arpeggio(p, chords, 18, 12, 4, 5);
    for (int bar = 0; bar < 4; ++bar) {
        p.Note(bar * RowsPerBar, SubCh, Up(chords[bar].root, -12), SubBass, Volume(40));
    }
    p.Steps(HatCh, HatClosed, 1, 3, "..o...o...o...x.");
    p.Line(0, BellCh, Bell,
           "A5 . . E5 . . C6 . . B5 . . . . . . "
           "A5 . . F5 . . C6 . . E6 . . . . . . ",
           Volume(26));
    Riser(p, 32, 0x03);
    p.Steps(KickCh, Kick, 3, 3, "........x...x.x.");
    return p;
}

Pattern BuildA() {
    Pattern p;
    const Progression chords = Chords("Am", "F", "C", "G");
    Pads(p, chords, SuperPad, 30);
    Arpeggio(p, chords, 32);
    p.Steps(KickCh, Kick, 0, 3, "X...x...X...x...");
    p.Steps(ClapCh, Clap, 2, 3, "....x.......x...");
    p.Steps(HatCh, HatClosed, 0, 3, "o.x.o.x.o.x.o.xo");
    p.Steps(OpenHatCh, HatOpen, 2, 3, "..o...o...o...o.");
    Bassline(p, chords, BassStyle::OffBeat);
    Riser(p, 48, 0x06);
    return p;
}

Pattern BuildB() {
    Pattern p;
    const Progression chords = Chords("Am", "F", "C", "G");
    Hit(p);
    p.Note(0, SubCh, Up(chords[0].root, -12), SubBass, Volume(48));
    p.Note(16, SubCh, KeyOff, 0);
    Pads(p, chords, SuperPad, 40, 0);
    for (int row = 60; row < 64; ++row) {
        for (int v = 0; v < 3; ++v) {
            p.At(row, PadCh + v).volume = VolumeSlideDown(3);
        }
    }
    Arpeggio(p, chords, 34, 12, 3);
    p.Steps(KickCh, Kick, 0, 2, "X...X...X...X...");
    p.Steps(KickCh, Kick, 3, 3, "X.x.X.x.X.x.X...");
    p.Steps(ClapCh, Clap, 0, 2, "....x.......x...");
    p.Steps(HatCh, HatClosed, 0, 3, "xo.oxo.oxo.oxo.o");
    p.Steps(OpenHatCh, HatOpen, 0, 2, "..x...x...x...x.");
    Bassline(p, chords, BassStyle::Rolling, 0, 2);
    Bassline(p, chords, BassStyle::OffBeat, 3, 3);
    // A first taste of the theme, softly.
    LeadWithEcho(p, 0,
                 "E5 . . . . . D5 . C5 . . . D5 . E5 . "
                 "F5 . . . . . E5 . C5 . . . . . A4 . "
                 "G5~ . . . . . . . . . . . . . . ^ ",
                 14);
    for (int row = 0; row < 48; ++row) {
        if (p.At(row, LeadCh).note != 0 && p.At(row, LeadCh).note != KeyOff) {
            p.At(row, LeadCh).volume = Volume(28);
        }
    }
    // Multi-retrigger roll: each retrigger a little louder, ever closer together.
    for (int row = 48; row < 63; ++row) {
        if (row == 48) {
            p.Note(row, SnareCh, NoteNumber("C4"), Snare, Volume(12));
        }
        p.Fx(row, SnareCh, MultiRetrigger, row < 56 ? 0xA4 : row < 60 ? 0x92 : 0x91);
    }
    p.Note(63, SnareCh, KeyOff, 0);
    Riser(p, 40, 0x05);
    p.Note(56, PercCh, NoteNumber("C4"), ReverseCymbal);
    return p;
}

Pattern Theme(const char* melody, const Progression& chords, bool climax) {
    Pattern p;
    Hit(p);
    FullDrums(p);
    Bassline(p, chords, BassStyle::Rolling);
    if (climax) {
        GatedPads(p, chords);
    } else {
        Pads(p, chords, SuperPad, 32);
    }
    Stabs(p, chords, climax ? 28 : 32);
    Arpeggio(p, chords, climax ? 26 : 30);
    LeadWithEcho(p, 0, melody);
    if (climax) {
        BellDouble(p, 22);
    }
    return p;
}

Pattern ThemeA(bool climax) {
    Pattern p = Theme(ThemeAMelody, Chords("Am", "F", "C", "G"), climax);
    // A flam into the next downbeat: the second snare waits two ticks.
    p.Note(60, SnareCh, NoteNumber("C4"), Snare, Volume(20));
    p.Note(62, SnareCh, NoteNumber("C4"), Snare, Volume(24));
    p.Note(63, SnareCh, NoteNumber("C4"), Snare, Volume(30));
    p.Fx(63, SnareCh, Extended, 0xD2);
    p.Note(56, PercCh, NoteNumber("C4"), ReverseCymbal);
    return p;
}

Pattern ThemeB(bool climax) {
    Pattern p = Theme(ThemeBMelody, Chords("F", "G", "Em", "Am"), climax);
    TomFill(p);
    if (climax) {
        // The end of the song: everything lets go before the bridge into the build.
        for (int ch = StabCh; ch < StabCh + 3; ++ch) {
            p.Fx(62, ch, Extended, 0xC2);
        }
        SnareRoll(p, 3);
    }
    return p;
}

Pattern Breakdown() {
    Pattern p;
    const Progression chords = Chords("Dm", "F", "C", "E");
    Pads(p, chords, StringPad, 40);
    for (int bar = 0; bar < 4; ++bar) {
        p.Note(bar * RowsPerBar, SubCh, Up(chords[bar].root, -12), SubBass, Volume(36));
    }
    p.Line(0, LeadCh, Lead,
           "F5~ . . . . . . . E5 . . . D5 . . . "
           "C5~ . . . . . . . . . . . A4 . C5 . "
           "E5~ . . . . . . . G5 . . . E5 . . . "
           "G#5~ . . . . . . . . . . . >B5 . . ^ ",
           Panning(7));
    p.Line(0, VoxCh, Vox,
           "D5 . . . . . . . . . . . . . . . C5 . . . . . . . . . . . . . . . "
           "C5 . . . . . . . . . . . . . . . B4 . . . . . . . . . . . . . . ^",
           Volume(30));
    // Volume-column vibrato on the voice.
    for (int row = 4; row < 63; row += 8) {
        p.At(row, VoxCh).volume = VibratoSpeed(5);
        p.At(row + 1, VoxCh).volume = VibratoDepth(3);
    }
    for (int row = 0; row < 64; row += 2) {
        const Chord& c = chords[row / RowsPerBar];
        p.Note(row, BellCh, Up(c.voices[(row / 2) % 3], 24), Bell, Volume(14 + row / 6));
    }
    p.Steps(HatCh, HatClosed, 2, 3, "o.o.o.o.o.o.o.o.");
    SnareRoll(p, 3);
    Riser(p, 32, 0x02);
    p.Note(56, PercCh, NoteNumber("C4"), ReverseCymbal);
    return p;
}

Pattern Chip(bool second) {
    Pattern p;
    const Progression chords = second ? Chords("F", "Dm", "E", "E") : Chords("Am", "Dm", "G", "C");
    if (!second) {
        Hit(p);
    }
    p.Steps(KickCh, Kick, 0, 3, "x.....o.x.......");
    p.Steps(SnareCh, Snare, 0, 3, "....X.......X..o");
    p.Steps(HatCh, HatClosed, 0, 3, "x.o.x.o.x.o.x.o.");
    Bassline(p, chords, BassStyle::Bounce);
    // Chords the chip way: one note, the arpeggio effect spells the triad.
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = chords[bar];
        p.Note(bar * RowsPerBar, LeadCh, Up(c.root, 24), ChipLead, Volume(26));
        for (int row = bar * RowsPerBar; row < (bar + 1) * RowsPerBar; ++row) {
            p.Fx(row, LeadCh, Effect::Arpeggio, c.minor ? 0x37 : 0x47);
        }
    }
    Stabs(p, chords, 26);
    if (!second) {
        p.Line(0, ChipCh, ChipLead,
               "A5 . C6 . B5 . A5 . E5 . . . A5 . B5 . "
               "C6 . D6 . C6 . A5 . F5 . . . A5 . C6 . "
               "B5 . D6 . B5 . G5 . D5 . . . G5 . B5 . "
               "C6 . . . E6 . . . G5~ . . . . . . ^ ",
               Panning(10));
    } else {
        p.Line(0, ChipCh, ChipLead,
               "A5 . C6 . F6 . C6 . A5 . . . C6 . A5 . "
               "D6 . . . C6 . . . A5 . . . F5 . . . "
               "E5 . G#5 . B5 . E6 . D6 . . . B5 . G#5 . "
               "B5 . . . . . . . . . . . ^ . . . ",
               Panning(10));
        // A bend up and back down on the held note.
        for (int row = 50; row < 54; ++row) {
            p.Fx(row, ChipCh, PortamentoUp, 0x06);
        }
        for (int row = 54; row < 58; ++row) {
            p.Fx(row, ChipCh, PortamentoDown, 0x06);
        }
        TomFill(p);
    }
    Arpeggio(p, chords, 24, 12);
    return p;
}

// Three bars only: a pattern break ends it early.
Pattern SecondBreakdown() {
    Pattern p;
    const Progression chords = Chords("F", "G", "Am", "Am");
    Pads(p, chords, SuperPad, 34);
    for (int bar = 0; bar < 3; ++bar) {
        p.Note(bar * RowsPerBar, SubCh, Up(chords[bar].root, -12), SubBass, Volume(36));
    }
    p.Line(0, VoxCh, Vox,
           "C5 . . . . . . . . . . . . . . . D5 . . . . . . . . . . . . . . . "
           "E5 . . . . . . . . . . . . . . ^",
           Volume(32));
    // Bell answers wandering across the stereo field.
    const char* bell =
        "C6 . . A5 . . F5 . . A5 . . C6 . . . "
        "D6 . . B5 . . G5 . . B5 . . D6 . . . "
        "E6 . . C6 . . A5 . . C6 . . E6 . . . ";
    p.Line(0, BellCh, Bell, bell, 0);
    bool right = true;
    for (int row = 0; row < 48; ++row) {
        if (p.At(row, BellCh).note != 0) {
            p.At(row, BellCh).volume = right ? PanSlideRight(6) : PanSlideLeft(6);
            right = !right;
        }
    }
    p.Steps(HatCh, HatClosed, 0, 2, "..o...o...o...o.");
    p.Fx(47, KickCh, PatternBreak, 0x00);
    return p;
}

Pattern SecondBuild() {
    Pattern p;
    const Progression chords = Chords("F", "G", "E", "E");
    Pads(p, chords, SuperPad, 34);
    Arpeggio(p, chords, 32);
    // Kick eighths in the last two bars, set louder step by step with the volume effect.
    for (int row = 0; row < 63; row += row < 32 ? 4 : 2) {
        p.Note(row, KickCh, NoteNumber("C4"), Kick);
        p.Fx(row, KickCh, SetVolume, static_cast<std::uint8_t>(row < 32 ? 44 : 30 + row / 3));
    }
    p.Steps(HatCh, HatClosed, 0, 3, "o.x.o.x.o.x.o.xo");
    Bassline(p, chords, BassStyle::OffBeat);
    p.Line(32, LeadCh, Lead,
           "E5 . . . . . . . >G#5 . . . . . . . B5~ . . . . . . . . . . . . . . ^", Panning(6));
    SnareRoll(p, 3);
    for (int row = 32; row < 48; row += 2) {
        p.Note(row, SnareCh, NoteNumber("C4"), Snare, Volume(16 + row - 32));
    }
    Riser(p, 16, 0x02);
    for (int row = 60; row < 64; ++row) {
        for (int v = 0; v < 3; ++v) {
            p.At(row, PadCh + v).volume = VolumeSlideDown(4);
        }
    }
    p.Note(56, PercCh, NoteNumber("C4"), ReverseCymbal);
    return p;
}

// The build again, with its first row rewritten as the bridge from the climax: a crash, and
// everything the build does not play let go, so the loop lands in the build as if it had
// started there.
Pattern Bridge() {
    Pattern p = BuildA();
    p.Note(0, CrashCh, NoteNumber("C4"), Crash);
    for (int ch :
         {int(SnareCh), int(OpenHatCh), int(PercCh), int(SubCh), int(StabCh), int(StabCh) + 1,
          int(StabCh) + 2, int(LeadCh), int(EchoCh), int(ChipCh), int(BellCh), int(VoxCh)}) {
        p.Note(0, ch, KeyOff, 0);
    }
    return p;
}

}  // namespace

test::XmModule ComposeModule() {
    test::XmModule m;
    m.name = "Vesk Party 2002";
    m.tracker = "vesk-compose";
    m.channels = Channels;
    m.restartPosition = 2;
    m.flags = 1;  // linear frequency table
    m.defaultSpeed = 5;
    m.defaultBpm = 130;
    const std::vector<Pattern> patterns = {
        IntroA(),      IntroB(),     BuildA(),     BuildB(),   ThemeA(false),
        ThemeB(false), Breakdown(),  Chip(false),  Chip(true), SecondBreakdown(),
        SecondBuild(), ThemeA(true), ThemeB(true), Bridge(),
    };
    for (const Pattern& p : patterns) {
        m.patterns.push_back(p.ToXm());
    }
    m.orders = {0, 1, 2, 3, 4, 5, 6, 4, 5, 7, 8, 9, 10, 11, 12, 13};
    m.instruments = SynthesiseInstruments();
    return m;
}

}  // namespace vesk::compose

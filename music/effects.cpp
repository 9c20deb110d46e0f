// Volume column and effect commands. x is the high nibble of the parameter, y the low one; a
// memory keeps the last non-zero parameter (or nibble) so that a zero repeats it.
#include "music/effects.h"

#include <algorithm>

#include "music/modulators.h"
#include "music/periods.h"
#include "music/replay.h"

namespace vesk::music {
namespace {

// Effect numbers beyond the hexadecimal digits: the letter's place after F.
constexpr std::uint8_t EffectGlobalVolume = 16;       // G
constexpr std::uint8_t EffectGlobalVolumeSlide = 17;  // H
constexpr std::uint8_t EffectEnvelopePosition = 21;   // L
constexpr std::uint8_t EffectPanningSlide = 25;       // P
constexpr std::uint8_t EffectMultiRetrigger = 27;     // R
constexpr std::uint8_t EffectTremor = 29;             // T
constexpr std::uint8_t EffectExtraFine = 33;          // X

// The sub-effects of E, by the parameter's high nibble.
constexpr int ExtendedFinePortamentoUp = 0x1;
constexpr int ExtendedFinePortamentoDown = 0x2;
constexpr int ExtendedVibratoWaveform = 0x4;
constexpr int ExtendedFinetune = 0x5;
constexpr int ExtendedPatternLoop = 0x6;
constexpr int ExtendedTremoloWaveform = 0x7;
constexpr int ExtendedPanning = 0x8;
constexpr int ExtendedRetrigger = 0x9;
constexpr int ExtendedFineVolumeUp = 0xA;
constexpr int ExtendedFineVolumeDown = 0xB;
constexpr int ExtendedNoteCut = 0xC;
constexpr int ExtendedNoteDelay = 0xD;
constexpr int ExtendedPatternDelay = 0xE;

// What a volume byte does: 0x10..0x50 set volume 0..64; above, by its high nibble.
constexpr int VolumeSetLowest = 0x10;
constexpr int VolumeSetHighest = 0x50;
constexpr int VolumeSlideDown = 0x6;
constexpr int VolumeSlideUp = 0x7;
constexpr int VolumeFineDown = 0x8;
constexpr int VolumeFineUp = 0x9;
constexpr int VolumeVibratoSpeed = 0xA;
constexpr int VolumeVibratoDepth = 0xB;
constexpr int VolumePanning = 0xC;
constexpr int VolumePanningLeft = 0xD;
constexpr int VolumePanningRight = 0xE;
constexpr int VolumeTonePortamento = 0xF;

// A zero value leaves the memory untouched, so a later read of the memory repeats the last
// non-zero parameter or nibble. Callers pass either the whole parameter or one nibble of it.
void Remember(std::uint8_t& memory, std::uint8_t value) {
    if (value != 0) {
        memory = value;
    }
}

// The slides whose memory holds "up by x, else down by y": up wins, and the value stays
// within 0..top.
int SlideUpElseDown(int value, int memory, int top) {
    // Only one direction acts. If x is non-zero, y is ignored. Memory 0x35 on volume 62 with top
    // 64 gives min(65, 64) = 64. Memory 0x05 on volume 3 gives max(-2, 0) = 0.
    if ((memory >> 4) != 0) {
        return std::min(value + (memory >> 4), top);
    }
    return std::max(value - (memory & 15), 0);
}

// This reads the memory, not the cell, so EffectFirstTick must already have stored the row's
// parameter. A zero parameter then repeats the previous slide.
void VolumeSlide(Channel& channel) {
    channel.volume = SlideUpElseDown(channel.volume, channel.volumeSlideMemory, 64);
    channel.updateBits |= UpdateVolume;
}

void SlideVolumeDown(Channel& channel, int amount) {
    // The volume stops at 0. A volume set above 64 by Cxx comes down from where it is.
    channel.volume = std::max(channel.volume - amount, 0);
    channel.updateBits |= UpdateVolume;
}

// Not limited: the final panning is clamped instead.
void SlidePanning(Channel& channel, int amount) {
    // Panning may end up below 0 or above 255 here, unlike the P effect, which limits it to
    // 0..255.
    channel.panning += amount;
    channel.updateBits |= UpdatePanning;
}

void SlideVolumeUp(Channel& channel, int amount) {
    channel.volume = std::min(channel.volume + amount, 64);
    channel.updateBits |= UpdateVolume;
}

// The volume change of a multi-retrigger, by the high nibble of its parameter.
void RetriggerVolume(Channel& channel) {
    // Changes 6, 7, 14 and 15 scale the volume. The others add the table entry. With change 3 a
    // volume of 20 becomes 16. With change 14 a volume of 48 becomes 72, which the clamp cuts to
    // 64.
    static constexpr int Add[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
    const int change = channel.retriggerVolumeChange;
    // A change of 0 leaves the volume alone and sets no UpdateVolume. The caller still flags the
    // trigger.
    if (change == 0) {
        return;
    }
    int volume = channel.volume;
    switch (change) {
        case 6:
            volume = volume * 2 / 3;
            break;
        case 7:
            volume >>= 1;
            break;
        case 14:
            volume = volume * 3 / 2;
            break;
        case 15:
            volume *= 2;
            break;
        default:
            volume += Add[change];
            break;
    }
    // The clamp also pulls a volume above 64, as set by Cxx, back into 0..64 once a change
    // applies.
    channel.volume = std::clamp(volume, 0, 64);
    channel.updateBits |= UpdateVolume;
}

void ArpeggioTick(ChannelTick& tick) {
    Channel& channel = tick.channel;
    const int x = tick.cell.parameter >> 4;
    const int y = tick.cell.parameter & 15;
    // This runs on later ticks only. The cycle is base note, +x, +y by the tick counter modulo 3.
    // At speed 6, ticks 1..5 give x, y, base, x, y.
    const int phase = tick.song.tickCounter % 3;
    const int semitones = phase == 0 ? 0 : (phase == 1 ? x : y);
    // Bit 0 of the frequency table bits selects the linear table, as in NotePeriod. There a
    // semitone is 64 period units, so x = 4 gives a periodDelta of 256. The Amiga table instead
    // takes the difference between the two table periods at the sample's finetune.
    if (tick.song.frequencyTableBits & 1) {
        channel.periodDelta = 64 * semitones;
    } else {
        const int finetune = tick.sample.finetune;
        channel.periodDelta = AmigaPeriod(channel.realNote + semitones, finetune) -
                              AmigaPeriod(channel.realNote, finetune);
    }
    channel.updateBits |= UpdateFrequency;
}

// Clearing the trigger and frequency bits keeps the old note sounding at its current period. The
// row's note period becomes only the target that later ticks slide towards.
void StartTonePortamento(Channel& channel) {
    channel.tonePortamentoTarget = channel.notePeriod;
    channel.updateBits &= ~(UpdateTrigger | UpdateFrequency);
}

void ExtendedFirstTick(ChannelTick& tick, const ChannelBeforeRow& before) {
    Song& song = tick.song;
    Channel& channel = tick.channel;
    const std::uint8_t y = tick.cell.parameter & 15;
    switch (tick.cell.parameter >> 4) {
        case ExtendedFinePortamentoUp:
            Remember(channel.finePortamentoUpMemory, y);
            // A fine slide moves 4 period units, once per row, because it runs on the first tick
            // only. E10 repeats the remembered step. This only changes period and sets no update
            // bit itself.
            channel.period -= 4 * channel.finePortamentoUpMemory;
            break;
        case ExtendedFinePortamentoDown:
            Remember(channel.finePortamentoDownMemory, y);
            channel.period += 4 * channel.finePortamentoDownMemory;
            break;
        case ExtendedVibratoWaveform:
            // The high nibble, the tremolo waveform, is kept. Only the vibrato nibble is replaced
            // by y.
            channel.waveformControl = (channel.waveformControl & 0xF0) | y;
            break;
        case ExtendedFinetune:
            // Only notes started later hear it.
            tick.sample.finetune = static_cast<std::int8_t>(y);
            break;
        case ExtendedPatternLoop:
            // E60 marks the current row as the loop start for this channel.
            if (y == 0) {
                channel.patternLoopRow = song.row;
                break;
            }
            // The first E6y of a loop loads the count y, and each later pass counts it down. With
            // E62 the count goes 2, 1, 0. The first two passes jump back, so the section plays
            // three times, and the zero count arms the next E62 to start afresh.
            channel.patternLoopCount =
                channel.patternLoopCount == 0 ? y : channel.patternLoopCount - 1;
            if (channel.patternLoopCount != 0) {
                // The loop row follows this row, unless a jump or break in the row says
                // otherwise. The current row stays what it is for the rest of its ticks.
                tick.replay.loopTargetRow = channel.patternLoopRow;
            }
            break;
        case ExtendedTremoloWaveform:
            channel.waveformControl =
                static_cast<std::uint8_t>((channel.waveformControl & 0x0F) | (y << 4));
            break;
        case ExtendedPanning:
            // 16 × y reaches at most 240, never 255.
            channel.panning = 16 * y;
            channel.updateBits |= UpdatePanning;
            break;
        case ExtendedFineVolumeUp:
            Remember(channel.fineVolumeSlideMemory, y);
            // Up and down share one memory, so EA3 followed by EB0 slides down by 3.
            SlideVolumeUp(channel, channel.fineVolumeSlideMemory);
            break;
        case ExtendedFineVolumeDown:
            Remember(channel.fineVolumeSlideMemory, y);
            SlideVolumeDown(channel, channel.fineVolumeSlideMemory);
            break;
        case ExtendedNoteDelay:
            // The note waits for its tick: the row leaves the channel as it found it.
            channel.volume = before.volume;
            channel.period = before.period;
            channel.panning = before.panning;
            channel.updateBits &= ~(UpdateFrequency | UpdateVolume | UpdatePanning | UpdateTrigger);
            break;
        case ExtendedPatternDelay:
            // The delay is counted in ticks: at speed 6, EE2 gives 12 extra ticks.
            song.patternDelayTicks = song.speed * y;
            break;
        default:
            break;
    }
}

void ExtendedLaterTick(ChannelTick& tick) {
    Channel& channel = tick.channel;
    const int y = tick.cell.parameter & 15;
    const int tickCounter = tick.song.tickCounter;
    switch (tick.cell.parameter >> 4) {
        case ExtendedRetrigger:
            // y = 0 is skipped, which also avoids a modulo by zero. At speed 6, E92 retriggers on
            // ticks 2 and 4.
            if (y != 0 && tickCounter % y == 0) {
                channel.updateBits |= UpdateTrigger | UpdateFrequency | UpdateVolume;
            }
            break;
        case ExtendedNoteCut:
            // Only the volume drops to 0. The note keeps playing silently.
            if (tickCounter == y) {
                channel.volume = 0;
                channel.updateBits |= UpdateVolume;
            }
            break;
        case ExtendedNoteDelay:
            if (tickCounter == y) {
                // On tick y the held note starts: the sample resets the channel, the note's period
                // returns, and the volume column (0 meaning empty) applies now rather than on the
                // first tick.
                ResetChannelFromSample(channel, tick.sample);
                channel.period = channel.notePeriod;
                channel.updateBits |= UpdateFrequency;
                if (tick.cell.volume != 0) {
                    ApplyVolumeColumn(channel, tick.cell.volume);
                }
                channel.updateBits |= UpdateTrigger;
            } else {
                // On every other tick the updates stay suppressed, so the voice is not touched
                // before or after the delayed start within the row.
                channel.updateBits &=
                    ~(UpdateFrequency | UpdateVolume | UpdatePanning | UpdateTrigger);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Bit 0 of the frequency table bits chooses between the linear and the Amiga periods, the same
// choice ArpeggioTick makes.
std::int32_t NotePeriod(const Song& song, int realNote, int finetune) {
    if (song.frequencyTableBits & 1) {
        return LinearPeriod(realNote, finetune);
    }
    return AmigaPeriod(realNote, finetune);
}

void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte) {
    const int x = volumeByte & 15;
    // 0x10..0x50 map straight to volumes 0..64, so 0x30 sets 32. Bytes below 0x10, and 0x51..0x5F,
    // match no case and do nothing.
    if (volumeByte >= VolumeSetLowest && volumeByte <= VolumeSetHighest) {
        channel.volume = volumeByte - VolumeSetLowest;
        channel.updateBits |= UpdateVolume;
        return;
    }
    switch (volumeByte >> 4) {
        // On the first tick, fine and normal slides act the same. VolumeColumnTick has no fine
        // cases, so a fine slide happens once per row and a normal slide on every later tick.
        case VolumeSlideDown:
        case VolumeFineDown:
            SlideVolumeDown(channel, x);
            break;
        case VolumeSlideUp:
        case VolumeFineUp:
            SlideVolumeUp(channel, x);
            break;
        case VolumeVibratoSpeed:
            channel.vibratoSpeed = static_cast<std::uint8_t>(x);
            break;
        case VolumeVibratoDepth:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            break;
        case VolumePanning:
            channel.panning = 16 * x;
            channel.updateBits |= UpdatePanning;
            break;
        case VolumePanningLeft:
            SlidePanning(channel, -x);
            break;
        case VolumePanningRight:
            SlidePanning(channel, x);
            break;
        case VolumeTonePortamento:
            if (x != 0) {
                // The speed is 16 × x, so F3 gives 48. F0 keeps the previous speed.
                channel.tonePortamentoSpeed = static_cast<std::uint8_t>(16 * x);
            }
            // The note's period is already taken (only effects 3 and 5 keep the old one), so
            // this only keeps the note from retriggering.
            channel.tonePortamentoTarget = channel.notePeriod;
            channel.updateBits &= ~UpdateTrigger;
            break;
        default:
            break;
    }
}

void VolumeColumnTick(Channel& channel, std::uint8_t volumeByte) {
    const int x = volumeByte & 15;
    // Vibrato speed (A) and set panning (C) only act on the first tick. Depth (B) also runs the
    // vibrato on each later tick.
    switch (volumeByte >> 4) {
        case VolumeSlideDown:
            SlideVolumeDown(channel, x);
            break;
        case VolumeSlideUp:
            SlideVolumeUp(channel, x);
            break;
        case VolumeVibratoDepth:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            VibratoAndAdvance(channel);
            break;
        case VolumePanningLeft:
            SlidePanning(channel, -x);
            break;
        case VolumePanningRight:
            SlidePanning(channel, x);
            break;
        case VolumeTonePortamento:
            TonePortamentoStep(channel);
            break;
        default:
            break;
    }
}

void EffectFirstTick(ChannelTick& tick, const ChannelBeforeRow& before) {
    Song& song = tick.song;
    Channel& channel = tick.channel;
    const std::uint8_t parameter = tick.cell.parameter;
    const std::uint8_t x = parameter >> 4;
    const std::uint8_t y = parameter & 15;
    switch (tick.cell.effect) {
        case EffectPortamentoUp:
            // Effects 1 and 2 only store their speed here. The period moves on later ticks, 4
            // units per step.
            Remember(channel.portamentoUpMemory, parameter);
            break;
        case EffectPortamentoDown:
            Remember(channel.portamentoDownMemory, parameter);
            break;
        case EffectTonePortamento:
            // The speed is stored before the target is taken, so 300 reuses the last speed.
            Remember(channel.tonePortamentoSpeed, parameter);
            StartTonePortamento(channel);
            break;
        case EffectVibrato:
            Remember(channel.vibratoSpeed, x);
            Remember(channel.vibratoDepth, y);
            VibratoStep(channel);
            break;
        case EffectTonePortamentoVolumeSlide:
            // For effect 5 the parameter is a volume slide. The portamento keeps the speed
            // remembered from the last effect 3 or volume column F.
            StartTonePortamento(channel);
            Remember(channel.volumeSlideMemory, parameter);
            break;
        case EffectVibratoVolumeSlide:
            Remember(channel.volumeSlideMemory, parameter);
            VibratoStep(channel);
            break;
        case EffectTremolo:
            Remember(channel.tremoloSpeed, x);
            Remember(channel.tremoloDepth, y);
            break;
        case EffectSetPanning:
            channel.panning = parameter;
            channel.updateBits |= UpdatePanning;
            break;
        case EffectSampleOffset: {
            if (parameter != 0) {
                channel.sampleOffsetMemory = parameter;
            }
            // The offset is the remembered parameter × 256: 0x10 gives 4096. It is checked against
            // the loop end.
            const std::uint32_t offset =
                static_cast<std::uint32_t>(channel.sampleOffsetMemory) * 256;
            if (offset < tick.sample.loopStart + tick.sample.loopLength) {
                // The offset is written to the voice directly, so the channel must already have a
                // voice here.
                channel.voice->startOffset = offset;
            } else {
                // Beyond the sample: no new note; the playing voice starts over instead.
                channel.updateBits &= ~UpdateTrigger;
                channel.updateBits |= UpdateRestart;
            }
            break;
        }
        case EffectVolumeSlide:
            Remember(channel.volumeSlideMemory, parameter);
            break;
        case EffectPositionJump:
            // A jump past the song length goes to order 0. jumpSeen lets a later break in the same
            // row keep the jump's order.
            song.nextOrder = parameter < song.songLength ? parameter : 0;
            song.nextRow = 0;
            tick.replay.jumpSeen = true;
            break;
        case EffectSetVolume:
            // Not limited to 64.
            channel.volume = parameter;
            channel.updateBits |= UpdateVolume;
            break;
        case EffectPatternBreak: {
            // The row is read as two decimal digits: 0x25 gives row 25. Any result above 63
            // becomes 0.
            const int row = 10 * x + y;
            song.nextRow = row > 63 ? 0 : row;
            if (!tick.replay.jumpSeen) {
                song.nextOrder = song.orderIndex + 1;
            }
            if (song.nextOrder >= song.songLength) {
                // An order past the end wraps to the song's restart order.
                song.nextOrder = tick.replay.settings.restartOrder;
            }
            break;
        }
        case EffectExtended:
            ExtendedFirstTick(tick, before);
            break;
        case EffectSpeedOrTempo:
            // Values 0..31 set the speed, in ticks per row. Values 32 and above set the tempo for
            // the output rate.
            if (parameter < 32) {
                song.speed = parameter;
            } else {
                SetTempo(song, parameter, tick.replay.outputRate);
            }
            break;
        case EffectGlobalVolume:
            // The global volume is capped at 64. Only this channel's volume is flagged, so its
            // voice is set again.
            song.globalVolume = std::min<int>(parameter, 64);
            channel.updateBits |= UpdateVolume;
            break;
        case EffectGlobalVolumeSlide:
            if (parameter != 0) {
                song.globalVolumeSlideMemory = parameter;
            }
            break;
        case EffectEnvelopePosition:
            // L only acts when the instrument's volume envelope is on.
            if (tick.instrument.volumeEnvelopeType & EnvelopeOn) {
                SetEnvelopePosition(channel, tick.instrument, parameter);
            }
            break;
        case EffectPanningSlide:
            if (parameter != 0) {
                channel.panningSlideMemory = parameter;
                channel.updateBits |= UpdatePanning;
            }
            break;
        case EffectMultiRetrigger:
            if (parameter != 0) {
                // R00 keeps the previous interval and volume change.
                channel.retriggerInterval = y;
                channel.retriggerVolumeChange = x;
            }
            break;
        case EffectTremor:
            if (parameter != 0) {
                // Each phase lasts one tick more than its nibble: T23 gives 3 ticks on and 4 off.
                channel.tremorOnTicks = x + 1;
                channel.tremorOffTicks = y + 1;
            }
            TremorStep(channel);
            break;
        case EffectExtraFine:
            // X1y and X2y move the period by y units, a quarter of the step of E1y and E2y. Any
            // other x does nothing.
            if (x == 1) {
                Remember(channel.extraFineUpMemory, y);
                channel.period -= channel.extraFineUpMemory;
            } else if (x == 2) {
                Remember(channel.extraFineDownMemory, y);
                channel.period += channel.extraFineDownMemory;
            }
            break;
        default:
            break;
    }
}

void EffectLaterTick(ChannelTick& tick) {
    Song& song = tick.song;
    Channel& channel = tick.channel;
    const std::uint8_t parameter = tick.cell.parameter;
    switch (tick.cell.effect) {
        case EffectArpeggio:
            // A parameter of 0 is a plain note, so an empty effect column never touches the
            // frequency.
            if (parameter != 0) {
                ArpeggioTick(tick);
            }
            break;
        case EffectPortamentoUp:
            // The period stops at 56. Zeroing periodDelta drops any vibrato or arpeggio offset
            // while the slide runs.
            channel.period = std::max(channel.period - 4 * channel.portamentoUpMemory, 56);
            channel.periodDelta = 0;
            channel.updateBits |= UpdateFrequency;
            break;
        case EffectPortamentoDown:
            channel.period += 4 * channel.portamentoDownMemory;
            channel.periodDelta = 0;
            channel.updateBits |= UpdateFrequency;
            break;
        case EffectTonePortamento:
            channel.periodDelta = 0;
            TonePortamentoStep(channel);
            break;
        case EffectVibrato:
            VibratoAndAdvance(channel);
            break;
        case EffectTonePortamentoVolumeSlide:
            channel.periodDelta = 0;
            TonePortamentoStep(channel);
            VolumeSlide(channel);
            break;
        case EffectVibratoVolumeSlide:
            VibratoAndAdvance(channel);
            VolumeSlide(channel);
            break;
        case EffectTremolo:
            TremoloStep(channel);
            break;
        case EffectVolumeSlide:
            VolumeSlide(channel);
            break;
        case EffectExtended:
            ExtendedLaterTick(tick);
            break;
        case EffectGlobalVolumeSlide:
            // The global volume slides like a volume slide, up by x else down by y, within 0..64.
            song.globalVolume =
                SlideUpElseDown(song.globalVolume, song.globalVolumeSlideMemory, 64);
            break;
        case EffectPanningSlide:
            // The result is limited to 0..255 here, which also brings a panning left out of range
            // by volume-column slides back into range.
            channel.panning = SlideUpElseDown(channel.panning, channel.panningSlideMemory, 255);
            channel.updateBits |= UpdatePanning;
            break;
        case EffectMultiRetrigger:
            // An interval of 0 never retriggers. On each multiple of the interval the volume
            // changes first, then the note restarts.
            if (channel.retriggerInterval != 0 &&
                song.tickCounter % channel.retriggerInterval == 0) {
                RetriggerVolume(channel);
                channel.updateBits |= UpdateTrigger;
            }
            break;
        case EffectTremor:
            TremorStep(channel);
            break;
        default:
            break;
    }
}

}  // namespace vesk::music

// Row and tick sequencing of the replay: where the song is, which cell each channel reads,
// and the order in which a channel's envelopes, effects and voice update run on each tick.
#include "music/replay.h"

#include <algorithm>

#include "music/effects.h"
#include "music/modulators.h"
#include "music/voice_update.h"

namespace vesk::music {
namespace {

// What a row reads where the song has no pattern to give (an order entry or position beyond
// what the module holds): empty cells.
const Cell EmptyCell{};
// A missing pattern plays as this many empty rows, like the patterns a module names but lacks.
constexpr int MissingPatternRows = 64;

const Pattern* CurrentPattern(const Song& song) {
    // The restart order may lie beyond a short song's length; the order table still names a
    // pattern there.
    constexpr int OrderTableSize = sizeof(song.orderTable);
    if (song.orderIndex < 0 || song.orderIndex >= OrderTableSize) {
        return nullptr;
    }
    const int number = song.orderTable[song.orderIndex];
    if (number >= song.patternArrayCount) {
        return nullptr;
    }
    const Pattern& pattern = song.patterns[number];
    return pattern.rows > 0 && pattern.cells != nullptr ? &pattern : nullptr;
}

int RowCount(const Song& song) {
    const Pattern* pattern = CurrentPattern(song);
    return pattern != nullptr ? pattern->rows : MissingPatternRows;
}

const Cell& CellAt(const Song& song, int channelIndex) {
    const Pattern* pattern = CurrentPattern(song);
    if (pattern == nullptr || song.row < 0 || song.row >= pattern->rows) {
        return EmptyCell;
    }
    return pattern->cells[song.row * song.channelCount + channelIndex];
}

bool HasNote(const Cell& cell) {
    return cell.note != 0 && cell.note != KeyOffNote;
}

bool HasPortamento(const Cell& cell) {
    return cell.effect == EffectTonePortamento || cell.effect == EffectTonePortamentoVolumeSlide;
}

struct Resolved {
    const Instrument* instrument;
    Sample* sample;
};

// The channel's instrument and the sample its note maps to.
Resolved Resolve(const Song& song, const Channel& channel) {
    if (channel.instrument >= song.instrumentCount) {
        return {&EmptyInstrument, &EmptySample};
    }
    const Instrument& instrument = song.instruments[channel.instrument];
    if (channel.note >= KeyMapNotes) {
        return {&instrument, &EmptySample};
    }
    const int slot = instrument.keyMap[channel.note];
    if (slot >= MaxSamplesPerInstrument || instrument.samples[slot] == nullptr) {
        return {&instrument, &EmptySample};
    }
    return {&instrument, instrument.samples[slot]};
}

void StepEnvelopes(Channel& channel, const Instrument& instrument) {
    if ((instrument.volumeEnvelopeType & EnvelopeOn) && !channel.volumeEnvelope.finished) {
        StepEnvelope(channel, instrument, EnvelopeKind::Volume);
    }
    if ((instrument.panningEnvelopeType & EnvelopeOn) && !channel.panningEnvelope.finished) {
        StepEnvelope(channel, instrument, EnvelopeKind::Panning);
    }
}

void ChannelFirstTick(Song& song, ReplayState& replay, int channelIndex) {
    Channel& channel = replay.channels[channelIndex];
    const Cell& cell = CellAt(song, channelIndex);
    const bool portamento = HasPortamento(cell);
    // K00 is a key-off note: a note beside it does not start.
    const bool keyOff =
        cell.note == KeyOffNote || (cell.effect == EffectKeyOff && cell.parameter == 0);
    const bool note = HasNote(cell) && !keyOff;
    if (cell.instrument != 0 && !portamento) {
        channel.instrument = cell.instrument - 1;
    }
    if (note && !portamento) {
        channel.note = cell.note - 1;
    }
    const Resolved resolved = Resolve(song, channel);
    const Instrument& instrument = *resolved.instrument;
    Sample& sample = *resolved.sample;
    const ChannelBeforeRow before{channel.volume, channel.period, channel.panning};

    // The last tremolo offset stays when the tremolo ends.
    if (channel.previousEffect == EffectTremolo && cell.effect != EffectTremolo) {
        channel.volume += channel.volumeDelta;
    }
    channel.previousEffect = cell.effect;
    channel.volumeDelta = 0;
    channel.updateBits = 0;

    if (note) {
        channel.realNote = static_cast<std::uint8_t>(cell.note - 1 + sample.relativeNote);
        channel.notePeriod = NotePeriod(song, channel.realNote, sample.finetune);
        if (!portamento) {
            channel.period = channel.notePeriod;
        }
        channel.updateBits = UpdateTrigger;
    }
    channel.periodDelta = 0;
    channel.updateBits |= UpdateFrequency | UpdateVolume;

    // A key-off comes before the cell's instrument and volume: without a volume envelope it
    // zeroes the volume, and a volume in the same cell sets it again, so the note sounds on. An
    // instrument number beside a key-off takes back only the sample's volume and panning.
    if (keyOff) {
        ReleaseKey(channel, instrument);
        if (cell.instrument != 0) {
            ResetVolumeFromSample(channel, sample);
        }
    } else if (cell.instrument != 0) {
        ResetChannelFromSample(channel, sample);
    }
    if (cell.volume != 0) {
        ApplyVolumeColumn(channel, cell.volume);
    }
    StepEnvelopes(channel, instrument);
    FadeOutStep(channel, instrument);

    ChannelTick tick{song, replay, channel, cell, instrument, sample};
    EffectFirstTick(tick, before);

    AutoVibratoStep(channel, instrument);
    UpdateVoice(replay, channel, sample, song);
}

void ChannelLaterTick(Song& song, ReplayState& replay, int channelIndex) {
    Channel& channel = replay.channels[channelIndex];
    const Cell& cell = CellAt(song, channelIndex);
    const Resolved resolved = Resolve(song, channel);
    const Instrument& instrument = *resolved.instrument;
    Sample& sample = *resolved.sample;

    channel.volumeDelta = 0;
    channel.periodDelta = 0;
    channel.updateBits = 0;
    // A delayed key-off (Kxx) goes off when the row's tick counter reaches xx, before the
    // envelopes step, as a key-off on the first tick does; an xx the row never reaches releases
    // nothing.
    if (cell.effect == EffectKeyOff && song.tickCounter == cell.parameter) {
        ReleaseKey(channel, instrument);
    }
    StepEnvelopes(channel, instrument);
    FadeOutStep(channel, instrument);
    VolumeColumnTick(channel, cell.volume);

    ChannelTick tick{song, replay, channel, cell, instrument, sample};
    EffectLaterTick(tick);

    AutoVibratoStep(channel, instrument);
    UpdateVoice(replay, channel, sample, song);
}

int ChannelCount(const Song& song) {
    return std::min<int>(song.channelCount, MaxChannels);
}

}  // namespace

void SetTempo(Song& song, int bpm, std::int32_t outputRate) {
    song.bpm = bpm;
    // A module header may say 0 BPM; one tick per minute is as slow as a tempo gets here.
    const double beats = std::max(bpm, 1);
    const double frames = 1000.0 / (beats * double{0.4f}) * outputRate * double{0.001f};
    // At least one frame per tick, so that the block fill always moves on.
    song.samplesPerTick = std::max(static_cast<std::int32_t>(frames), 1);
}

void ResetReplay(Song& song, std::int32_t outputRate) {
    song.globalVolume = song.initialGlobalVolume;
    song.nextOrder = -1;
    song.nextRow = -1;
    song.speed = song.defaultSpeed;
    song.row = 0;
    song.orderIndex = 0;
    song.samplesLeftInTick = 0;
    song.tickCounter = 0;
    song.patternDelayTicks = 0;
    SetTempo(song, song.defaultBpm, outputRate);
}

void ProcessRow(Song& song, ReplayState& replay) {
    song.nextOrder = -1;
    song.nextRow = -1;
    replay.jumpSeen = false;
    replay.loopTargetRow = -1;
    const int channels = ChannelCount(song);
    for (int c = 0; c < channels; ++c) {
        ChannelFirstTick(song, replay, c);
    }
}

void ProcessTick(Song& song, ReplayState& replay) {
    const int channels = ChannelCount(song);
    for (int c = 0; c < channels; ++c) {
        ChannelLaterTick(song, replay, c);
    }
}

void SongTick(Song& song, ReplayState& replay) {
    const ReplaySettings& settings = replay.settings;
    if (song.tickCounter == 0) {
        if (song.orderIndex >= settings.loopEndOrder) {
            song.nextOrder = settings.restartOrder;
        }
        if (song.nextOrder >= 0) {
            song.orderIndex = song.nextOrder;
        }
        if (song.nextRow >= 0) {
            song.row = song.nextRow;
        }
        // A break or loop into a shorter pattern lands beyond its last row: start it from the top.
        if (song.row >= RowCount(song)) {
            song.row = 0;
        }
        ProcessRow(song, replay);
        if (song.nextRow == -1) {
            song.nextRow = replay.loopTargetRow >= 0 ? replay.loopTargetRow : song.row + 1;
            if (song.nextRow >= RowCount(song)) {
                const int next = song.orderIndex + 1;
                song.nextOrder = next < song.songLength ? next : settings.restartOrder;
                song.nextRow = 0;
            }
        }
    } else {
        ProcessTick(song, replay);
    }
    song.tickCounter += 1;
    // With speed 0 every tick is a row.
    if (song.tickCounter >= song.speed + song.patternDelayTicks) {
        song.patternDelayTicks = 0;
        song.tickCounter = 0;
    }
}

void SongTick(Song& song) {
    SongTick(song, ShowReplay);
}

}  // namespace vesk::music

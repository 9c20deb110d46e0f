// The per-tick modulators of a channel: envelopes and fade-out, vibrato, tremolo, tremor,
// the instrument's auto-vibrato and tone portamento, plus the reset a new instrument number
// causes. Each works on the channel in place and sets the update bits UpdateVoice acts on.
// The replay decides when each runs; per channel and tick the order is envelopes, fade-out,
// effects (which call the modulators), AutoVibratoStep, UpdateVoice.
#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

namespace vesk::music {

enum class EnvelopeKind { Volume, Panning };

// Advances one envelope by one tick; sets UpdateVolume or UpdatePanning.
void StepEnvelope(Channel& channel, const Instrument& instrument, EnvelopeKind which);

// Positions the volume envelope at tick t (effect L). Only for an instrument whose volume
// envelope is on.
void SetEnvelopePosition(Channel& channel, const Instrument& instrument, int tick);

// After key release: fade-out volume -= the instrument's fade-out, not below 0.
void FadeOutStep(Channel& channel, const Instrument& instrument);

// Key off (a key-off note or effect K): the volume envelope may leave its sustain and the
// fade-out starts. An instrument without a volume envelope has nothing to release, so its volume
// drops to 0 instead, once: a volume set afterwards (even in the same cell) sounds again.
void ReleaseKey(Channel& channel, const Instrument& instrument);

// The value of the vibrato/tremolo waveform at position -32..31: 0 sine, 1 ramp, 2 square.
int WaveformValue(int waveform, int position);

// Sets the period delta from the vibrato position; does not move the position.
void VibratoStep(Channel& channel);
// Vibrato, then the position moves on by the vibrato speed.
void VibratoAndAdvance(Channel& channel);
// Sets the volume delta and moves the tremolo position.
void TremoloStep(Channel& channel);
// Silences the channel for the off ticks of the tremor cycle and moves the counter.
void TremorStep(Channel& channel);
// Adds the instrument's auto-vibrato to the period delta and moves it on.
void AutoVibratoStep(Channel& channel, const Instrument& instrument);
// Moves the period toward the tone portamento target by 4 x speed, never past it.
void TonePortamentoStep(Channel& channel);

// The instrument reset: the sample's volume and panning, envelopes, fade-out, auto-vibrato,
// vibrato and tremolo positions (unless their waveform keeps them) and the tremor counter.
void ResetChannelFromSample(Channel& channel, const Sample& sample);
// The part of the instrument reset a key-off cell with an instrument number makes: the sample's
// volume and panning only, so a released note stays released.
void ResetVolumeFromSample(Channel& channel, const Sample& sample);

}  // namespace vesk::music

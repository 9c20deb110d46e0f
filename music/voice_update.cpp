// Channel to voice: the volume formula, panning with its envelope, pitch and the twin-voice
// cross-fade of a new note.
#include "music/voice_update.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/periods.h"

namespace vesk::music {
namespace {

void SetGains(Voice& voice) {
    voice.gainA = static_cast<float>(255 - voice.panning) * voice.volume / 255.0f;
    voice.gainB = voice.volume * static_cast<float>(voice.panning) / 255.0f;
}

// A new note. If the channel's voice still sounds, that voice keeps playing at volume 0 and
// ramps out while the note starts on its twin.
void Trigger(ReplayState& replay, Channel& channel, const Sample& sample) {
    Voice* voice = channel.voice;
    if (voice->sample != nullptr) {
        Voice& twin = replay.voices[voice->index ^ (VoiceCount / 2)];
        const std::int32_t twinIndex = twin.index;
        twin = *voice;
        twin.index = twinIndex;
        voice->volume = 0.0f;
        voice->gainA = 0.0f;
        voice->gainB = 0.0f;
        channel.voice = &twin;
        voice = &twin;
    }
    voice->sample = &sample;
    if (voice->startOffset >= sample.loopStart + sample.loopLength) {
        voice->startOffset = 0;
    }
    voice->position = voice->startOffset;
    voice->positionFraction = 0;
    voice->direction = DirectionForward;
    voice->startOffset = 0;
    // The new note ramps in from silence.
    voice->currentGainA = 0.0f;
    voice->currentGainB = 0.0f;
    voice->rampFramesLeft = 0;
}

}  // namespace

float VoiceVolume(const Channel& channel, std::int32_t globalVolume) {
    // 255 / 2^35 (7.4214768e-9) scales full volume, 64 x 64 x 65536 x 64, to 127.5. The product
    // and the constant are exact in double precision, so this is the exact quotient, rounded
    // once to float.
    constexpr double Scale = 255.0 / 34359738368.0;
    const double product = static_cast<double>(channel.volume + channel.volumeDelta) *
                           channel.volumeEnvelope.output * channel.fadeOutVolume * globalVolume;
    return static_cast<float>(product * Scale);
}

std::int32_t FinalPanning(const Channel& channel) {
    // The envelope swings the panning by at most the distance to the nearer edge; the division
    // comes first, so panning 0 and 255 ignore the envelope.
    const std::int32_t reach = (128 - std::abs(channel.panning - 128)) / 32;
    const std::int32_t panning = reach * (channel.panningEnvelope.output - 32) + channel.panning;
    return std::clamp(panning, 0, 255);
}

std::int64_t ChannelFrequency(const Channel& channel, const Song& song) {
    if (song.frequencyTableBits & 1) {
        return LinearFrequency(channel.period, channel.periodDelta);
    }
    return AmigaFrequency(channel.period, channel.periodDelta);
}

void SetVoiceStep(Voice& voice, std::int64_t frequency, std::int32_t outputRate) {
    const std::uint64_t f = static_cast<std::uint64_t>(frequency);
    const std::uint64_t rate = static_cast<std::uint64_t>(outputRate);
    voice.step = static_cast<std::uint32_t>(f / rate);
    voice.stepFraction = static_cast<std::uint32_t>(((f % rate) << 32) / rate);
}

void UpdateVoice(ReplayState& replay, Channel& channel, const Sample& sample, const Song& song) {
    if (channel.period + channel.periodDelta == 0) {
        channel.updateBits &= ~UpdateFrequency;
    }
    const std::uint8_t bits = channel.updateBits;
    if (bits & UpdateTrigger) {
        Trigger(replay, channel, sample);
    }
    Voice& voice = *channel.voice;
    if (bits & UpdateVolume) {
        voice.volume = VoiceVolume(channel, song.globalVolume);
        SetGains(voice);
    }
    if (bits & UpdatePanning) {
        voice.panning = FinalPanning(channel);
        SetGains(voice);
    }
    if (bits & UpdateFrequency) {
        const std::int64_t frequency = std::max(ChannelFrequency(channel, song), LowestFrequency);
        SetVoiceStep(voice, frequency, replay.outputRate);
    }
    if (bits & UpdateRestart) {
        voice.position = 0;
        voice.positionFraction = 0;
        voice.startOffset = 0;
        voice.direction = DirectionForward;
    }
}

}  // namespace vesk::music

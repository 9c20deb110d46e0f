// The show's replay record and the two resets the audio output performs on it.
#include "music/replay_state.h"

#include <algorithm>

namespace vesk::music {

ReplayState ShowReplay;

void ResetVoices(ReplayState& replay, std::int32_t outputRate) {
    for (int i = 0; i < VoiceCount; ++i) {
        replay.voices[i] = Voice{};
        replay.voices[i].index = i;
        replay.voices[i].step = 1;
    }
    replay.outputRate = outputRate;
}

void ResetChannels(ReplayState& replay, int channelCount) {
    const int count = std::clamp(channelCount, 0, MaxChannels);
    for (int i = 0; i < count; ++i) {
        replay.channels[i] = Channel{};
        replay.channels[i].voice = &replay.voices[i];
    }
}

}  // namespace vesk::music

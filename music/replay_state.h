// Where the replay keeps its channels and voices: one record with the 32 channels, the 64
// voices the mixer renders and the settings that pick where the song loops. The functions take
// the record they work on, so tests build their own; ShowReplay is the instance the show uses.
#pragma once

#include <array>
#include <cstdint>

#include "music/channel.h"
#include "music/voice.h"

namespace vesk::music {

// Where the show's own module continues after its end, and the order index that sends it
// there: it plays orders 0..14, the first row of order 15, then order 2 from row 1.
inline constexpr int RestartOrder = 2;
inline constexpr int LoopEndOrder = 15;
// A loop end no order index reaches: the song plays its whole order table before restarting.
inline constexpr int NoLoopEndOrder = 256;

struct ReplaySettings {
    int restartOrder = RestartOrder;
    int loopEndOrder = LoopEndOrder;
};

inline constexpr std::int32_t DefaultOutputRate = 44100;

struct ReplayState {
    std::array<Channel, MaxChannels> channels{};
    std::array<Voice, VoiceCount> voices{};
    std::int32_t outputRate = DefaultOutputRate;  // frames per second the voices are stepped for
    ReplaySettings settings;
    bool jumpSeen = false;  // a position jump (B) came earlier in the current row
    // The row a pattern loop (E6) sends the song to after the current row; -1 for none.
    std::int32_t loopTargetRow = -1;

    ReplayState() = default;
    // Channels point into the voice table, so a copy would play on the original's voices.
    ReplayState(const ReplayState&) = delete;
    ReplayState& operator=(const ReplayState&) = delete;
};

// The show's replay: one music player per process.
extern ReplayState ShowReplay;

// Zeroes all 64 voices, gives each its index and a step of 1, and records the output rate
// (done when the output device is opened).
void ResetVoices(ReplayState& replay, std::int32_t outputRate);

// Zeroes the first channelCount channels (at most MaxChannels) and binds channel i to voice i
// (done when output starts).
void ResetChannels(ReplayState& replay, int channelCount);

}  // namespace vesk::music

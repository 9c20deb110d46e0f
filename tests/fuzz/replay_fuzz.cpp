// Arbitrary bytes as a module, loaded and played: every tick of the replay on whatever the
// loader accepts, under both the show's loop settings and a foreign module's, must stay inside
// the song's arrays and the voice table.
//   build-fuzz/tests/fuzz/replay_fuzz CORPUS_DIR   (seed it with xm_loader_seeds)
#include <cstddef>
#include <cstdint>
#include <memory>

#include "music/memory_stream.h"
#include "music/replay.h"
#include "music/replay_state.h"
#include "music/stream_operations.h"
#include "music/xm_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::music;
    static const auto replay = std::make_unique<ReplayState>();
    RegisterStreamOperations(MemoryStreamOperations());
    SetMemoryStreamModule(data, size);
    Song* song = LoadSong(nullptr);
    if (song == nullptr) {
        return 0;
    }
    // The last byte picks the settings, so the fuzzer explores both.
    const bool foreign = size > 0 && (data[size - 1] & 1);
    replay->settings = foreign ? ReplaySettings{data[size - 1], NoLoopEndOrder} : ReplaySettings{};
    ResetVoices(*replay, DefaultOutputRate);
    ResetReplay(*song);
    ResetChannels(*replay, song->channelCount);
    for (int tick = 0; tick < 3000; ++tick) {
        SongTick(*song, *replay);
        for (const Channel& channel : replay->channels) {
            if (channel.voice != nullptr && (channel.voice < replay->voices.data() ||
                                             channel.voice >= replay->voices.data() + VoiceCount)) {
                __builtin_trap();
            }
        }
    }
    FreeSong(song);
    return 0;
}

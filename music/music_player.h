// The music player as the show sees it: created from the module bytes, started once the loading
// screen is done, asked every frame which order and row is being heard, destroyed at the end.
// Without a sound card it runs in silent mode: nothing plays, and the replay runs unheard on the
// clock's time so that the position follows the module as it would be heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "music/audio_output.h"
#include "music/xm_loader.h"
#include "platform/clock.h"
#include "platform/wave_output.h"

namespace vesk::platform {
class VirtualWaveOutput;
}

namespace vesk::music {

struct Song;

// The order index (position in the order table, not a pattern number) and row being heard.
struct MusicPosition {
    int orderIndex = 0;
    int row = 0;
    bool operator==(const MusicPosition&) const = default;
};

inline constexpr std::int32_t OutputRate = 44100;

// What a player plays through. The show plays on the sound card; tests and vesk-capture give
// a virtual wave output and pump the audio themselves.
struct MusicDevices {
    // Null: no sound card (silent mode). AudioPump::FollowClock needs a VirtualWaveOutput here.
    platform::WaveOutput* waveOutput = nullptr;
    AudioOutput* output = nullptr;  // null: ShowOutput
    AudioPump pump = AudioPump::Thread;
    // Start waits this long on the clock before the music begins (a virtual clock, which does
    // not move while start waits, is waited for in real time instead; captures set 0).
    double startWaitSeconds = 0.1;
};

class MusicPlayer {
  public:
    // Registers the memory stream over `module` (which must outlive the player), opens the
    // output (silent mode when that fails) and loads the song (none when it does not load).
    // The player times itself by `clock`, which must outlive it.
    MusicPlayer(const std::uint8_t* module, std::size_t byteCount, platform::Clock& clock,
                const MusicDevices& devices);
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    // Stops the audio, frees the song and closes the output.
    ~MusicPlayer();

    // Restarts the clock, waits the start delay, restarts it again and starts the output.
    void Start();

    // (0, 0) before start or without a song. In silent mode the replay is first played on,
    // unheard, to the end of the block the clock is in: the position a sound card would report,
    // with the module's own speed, breaks and loop. With AudioPump::FollowClock the virtual
    // output is first played on to the clock's time.
    music::MusicPosition MusicPosition();

    bool Silent() const { return silent_ != 0; }
    const Song* LoadedSong() const { return song_; }
    // Why the song did not load, or that it loaded cut short.
    const music::LoadReport& Load() const { return load_; }

  private:
    double ClockSeconds();
    // Output frames since start by the clock.
    std::uint64_t ClockFrames();

    Song* song_ = nullptr;
    music::LoadReport load_;
    std::uint8_t silent_ = 0;
    // Silent mode, from start: the channels and voices the unheard replay ticks, and the frames
    // of music it has played.
    std::unique_ptr<ReplayState> silentReplay_;
    std::uint64_t silentFrames_ = 0;
    std::uint64_t counterFrequency_ = 1;
    std::uint64_t clockStart_ = 0;
    std::uint64_t lastCount_ = 0;
    platform::Clock* clock_ = nullptr;
    AudioOutput* output_ = nullptr;
    platform::VirtualWaveOutput* followedOutput_ = nullptr;  // AudioPump::FollowClock only
    double startWaitSeconds_ = 0.0;
};

}  // namespace vesk::music

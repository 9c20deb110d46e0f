/*
 * Drives a loaded module by a platform clock. The constructor points the memory stream at the
 * module bytes and registers its operations before loading the song. Start resets the clock base,
 * then starts either the output or a silent replay record. MusicPosition either asks the output
 * which block was heard or, in silent mode, ticks the song unheard up to the clock's current
 * block.
 */
#include "music/music_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "music/memory_stream.h"
#include "music/replay.h"
#include "music/song.h"
#include "music/stream_operations.h"
#include "music/virtual_output.h"
#include "music/xm_loader.h"

namespace vesk::music {

MusicPlayer::MusicPlayer(const std::uint8_t* module, std::size_t byteCount, platform::Clock& clock,
                         const MusicDevices& devices)
    : clock_(&clock),
      output_(devices.output != nullptr ? devices.output : &ShowOutput),
      startWaitSeconds_(devices.startWaitSeconds) {
    counterFrequency_ = clock_->CounterFrequency();
    // A zero frequency would make ClockSeconds and ClockFrames divide by zero.
    if (counterFrequency_ == 0) {
        counterFrequency_ = 1;
    }
    clockStart_ = clock_->Counter();
    lastCount_ = clockStart_;
    SetMemoryStreamModule(module, byteCount);
    RegisterStreamOperations(MemoryStreamOperations());
    output_->pump = devices.pump;
    if (devices.pump == AudioPump::FollowClock) {
        followedOutput_ = dynamic_cast<platform::VirtualWaveOutput*>(devices.waveOutput);
        // MusicPosition plays the followed virtual output on, so the output itself is pumped
        // manually.
        output_->pump = AudioPump::Manual;
    }
    if (devices.waveOutput == nullptr || !OpenOutput(*output_, *devices.waveOutput, OutputRate)) {
        silent_ = 1;
    }
    song_ = LoadSong(nullptr, &load_);
}

MusicPlayer::~MusicPlayer() {
    if (!Silent()) {
        StopOutput(*output_, song_);
        FreeSong(song_);
        CloseOutput(*output_);
    } else {
        // Nothing plays, but the song was loaded all the same.
        FreeSong(song_);
    }
}

double MusicPlayer::ClockSeconds() {
    lastCount_ = clock_->Counter();
    return static_cast<double>(lastCount_ - clockStart_) / static_cast<double>(counterFrequency_);
}

std::uint64_t MusicPlayer::ClockFrames() {
    const std::uint64_t now = clock_->Counter();
    // A counter behind the start counts as zero frames instead of wrapping.
    const std::uint64_t ticks = now > clockStart_ ? now - clockStart_ : 0;
    // With a 1000 Hz counter and 2500 ticks: 2 x 44100 + 500 x 44100 / 1000 = 110250 frames.
    const auto rate = static_cast<std::uint64_t>(OutputRate);
    // Whole seconds first, so a nanosecond counter does not overflow in days of running.
    return ticks / counterFrequency_ * rate + ticks % counterFrequency_ * rate / counterFrequency_;
}

void MusicPlayer::Start() {
    clockStart_ = clock_->Counter();
    // A busy wait on the counter. A virtual clock does not move while it waits, so the wait
    // also ends once as much real time has passed.
    const auto realEnd =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(startWaitSeconds_);
    while (ClockSeconds() < startWaitSeconds_ && std::chrono::steady_clock::now() < realEnd) {
    }
    // Restarted after the wait so that frame counts begin when the music does.
    clockStart_ = clock_->Counter();
    if (!Silent()) {
        StartOutput(*output_, song_);
    } else if (song_ != nullptr) {
        // Each start builds a fresh record, and the song goes back to order 0, row 0 at its
        // default speed and BPM.
        silentReplay_ = std::make_unique<ReplayState>();
        ResetVoices(*silentReplay_, OutputRate);
        ResetReplay(*song_, OutputRate);
        ResetChannels(*silentReplay_, song_->channelCount);
        silentFrames_ = 0;
    }
}

music::MusicPosition MusicPlayer::MusicPosition() {
    music::MusicPosition position;
    if (!Silent()) {
        if (followedOutput_ != nullptr) {
            PlayVirtualOutput(*output_, *followedOutput_, ClockFrames());
        }
        BlockPosition heard;
        // When HeardBlockPosition reports nothing, the position stays (0, 0).
        if (song_ != nullptr && HeardBlockPosition(*output_, heard)) {
            position.orderIndex = heard.orderIndex;
            position.row = heard.row;
        }
        return position;
    }
    if (silentReplay_ == nullptr) {
        return position;
    }
    // A heard block reports where the replay stood at the block's end; the same here.
    const auto blockFrames = static_cast<std::uint64_t>(BlockFramesForRate(OutputRate));
    // Rounded up to the next block boundary: with 1024-frame blocks and 3000 clock frames,
    // blockEnd is 3 x 1024 = 3072.
    const std::uint64_t blockEnd = (ClockFrames() / blockFrames + 1) * blockFrames;
    while (silentFrames_ < blockEnd) {
        const auto frames =
            static_cast<std::int32_t>(std::min<std::uint64_t>(blockEnd - silentFrames_, 1u << 20));
        PlayFrames(
            *song_, frames, [&](Song& song) { SongTick(song, *silentReplay_); },
            [](std::int32_t, std::int32_t) {});
        silentFrames_ += static_cast<std::uint64_t>(frames);
    }
    position.orderIndex = static_cast<std::uint8_t>(song_->orderIndex);
    position.row = static_cast<std::uint8_t>(song_->row);
    return position;
}

}  // namespace vesk::music

// The audio output: a ring of 100 blocks of about 20 ms that the wave output plays in a loop,
// and the refill that re-renders each block as soon as it has been played (replay ticks
// interleaved with mixing). Every block records the order and row the replay had reached when
// it was mixed, so the show can follow the block being heard rather than the replay's own
// position two seconds ahead.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "music/replay_state.h"
#include "platform/wave_output.h"

namespace vesk::music {

struct Song;

// Where the replay was when a block finished mixing: the low bytes of the order index and row.
struct BlockPosition {
    std::uint8_t orderIndex = 0;
    std::uint8_t row = 0;
};

constexpr int BytesPerFrame = 4;  // left and right, 16-bit each

// Frames per block: just over 20 ms, a multiple of 4 (884 at 44100 Hz).
constexpr std::int32_t BlockFramesForRate(std::int32_t rate) {
    return (rate * 20 / 1000 + 3) & ~3;
}
// Frames in the ring: a buffer setting of 1000 ms doubled, i.e. 100 blocks (about 2 s).
constexpr std::int32_t RingFramesForBlock(std::int32_t blockFrames) {
    return (1000 / 20) * blockFrames * 2;
}

// Who refills played blocks: the output's own audio thread, or its owner calling PumpAudio
// after moving a virtual wave output on (tests and vesk-capture, for repeatable refills).
// FollowClock is Manual driven by the music player itself: a capture of the whole show plays its
// virtual wave output up to the clock's time whenever the show asks for the music position.
enum class AudioPump { Thread, Manual, FollowClock };

struct AlignedFree {
    void operator()(float* memory) const { std::free(memory); }
};

// The output state; one set per process plays at a time (ShowOutput is the show's). The song,
// voices, mix area and fill position belong to whichever thread renders: the caller of
// StartOutput for the pre-fill, afterwards the pump. The heard block, the block records and the
// three signals are what the threads share.
struct AudioOutput {
    platform::WaveOutput* device = nullptr;  // open between OpenOutput and CloseOutput
    ReplayState* replay = &ShowReplay;       // the voices mixed (the song's ticks drive them)
    AudioPump pump = AudioPump::Thread;
    std::int32_t outputRate = 0;
    std::int32_t blockFrames = 0;
    std::int32_t ringFrames = 0;
    std::int32_t blockCount = 0;
    std::int32_t rampFrames = 0;
    Song* currentSong = nullptr;
    std::int32_t fillPosition = 0;  // the next block to render
    std::atomic<std::int32_t> heardBlock{0};
    std::vector<std::int16_t> ring;  // ringFrames × (left, right); played by the device
    bool ringPlaying = false;
    std::unique_ptr<float[], AlignedFree> mixArea;  // one float block per ring block
    std::vector<BlockPosition> blockPositions;      // one per block while output runs
    std::atomic<std::uint8_t> stopRequest{0};
    std::atomic<std::uint8_t> busy{0};      // a block is being rendered
    std::atomic<std::uint8_t> finished{0};  // the audio thread has left its loop
    std::thread thread;

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();
};

// The show's output.
extern AudioOutput ShowOutput;

// Opens `device` at `rate` (16-bit stereo), sizes the blocks, ring and ramp, and clears the
// voices. False, with nothing sized, when the stream operations are not registered or the
// device does not open.
bool OpenOutput(AudioOutput& output, platform::WaveOutput& device, std::int32_t rate);
// Stops the device and closes it; the ring is released once nothing plays it.
void CloseOutput(AudioOutput& output);

// Resets the replay, pre-fills the whole ring on the calling thread, starts the device looping
// it and (with AudioPump::Thread) starts the audio thread. False for a null song or an output
// that is not open.
bool StartOutput(AudioOutput& output, Song* song);
// Stops the audio thread (waiting for a block being rendered), releases the mix area and the
// block records. The device keeps looping the ring until CloseOutput. False for a null song.
bool StopOutput(AudioOutput& output, Song* song);

// Renders the block at the fill position and moves the fill position on.
void FillBlock(AudioOutput& output);
// One poll of the audio thread: renders every block the device has finished playing since the
// last poll, moving the heard block on by one for each. Does nothing while output is stopped.
void PumpAudio(AudioOutput& output);

// The record of the block being heard; false before output starts or after it stops.
bool HeardBlockPosition(const AudioOutput& output, BlockPosition& position);

}  // namespace vesk::music

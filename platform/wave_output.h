// The sound card as the music player sees it: 16-bit signed stereo PCM at a given rate,
// one buffer played in a loop, and a 64-bit count of the bytes played so far (it never wraps).
// Backends: SDL2 audio (the show), a virtual output whose position its owner advances
// (tests, vesk-capture), and one that always fails to open (tests of the silent mode).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::platform {

class WaveOutput {
  public:
    virtual ~WaveOutput() = default;
    // Opens the device at the given rate (16-bit, 2 channels). False when there is no device.
    virtual bool Open(int sampleRate) = 0;
    // Starts playing `bytes` bytes at `ring` in a loop, from its start. The ring stays owned by
    // the caller and must outlive playback; the player writes into it while it plays.
    virtual bool PlayLooped(const std::uint8_t* ring, std::size_t bytes) = 0;
    // The player has written new sound into the ring. A device that reads the ring on another
    // thread reads it only after such a notice, so what it plays was fully written before.
    virtual void RingWritten() {}
    // Bytes played since PlayLooped (counts on across loops of the ring).
    virtual std::uint64_t BytesPlayed() = 0;
    // Stops playback; the position returns to 0.
    virtual void Reset() = 0;
    virtual void Close() = 0;
};

}  // namespace vesk::platform

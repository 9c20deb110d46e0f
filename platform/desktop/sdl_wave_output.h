// The sound card through SDL2 audio: SDL's callback copies the looped ring to the device and
// counts the bytes it has taken, in 64 bits so the position never wraps.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/wave_output.h"

namespace vesk::platform {

class SdlWaveOutput final : public WaveOutput {
  public:
    SdlWaveOutput() = default;
    SdlWaveOutput(const SdlWaveOutput&) = delete;
    SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;
    ~SdlWaveOutput() override { Close(); }

    // False when SDL's audio is unavailable or no device opens (no sound card, no server).
    bool Open(int sampleRate) override;
    bool PlayLooped(const std::uint8_t* ring, std::size_t bytes) override;
    void RingWritten() override;
    // Bytes handed to SDL minus what still waits in SDL's own buffer: close to what the
    // listener has heard, and never ahead of what has left the ring.
    std::uint64_t BytesPlayed() override;
    void Reset() override;
    void Close() override;

    // Runs on SDL's audio thread (public for the callback trampoline only).
    void FillDevice(std::uint8_t* stream, int length);

  private:
    std::mutex closeMutex_;
    std::uint32_t device_ = 0;  // SDL audio device id, 0 when closed
    std::uint64_t bufferBytes_ = 0;
    // Touched by the callback; changed only with the device locked.
    const std::uint8_t* ring_ = nullptr;
    std::size_t ringBytes_ = 0;
    std::size_t readOffset_ = 0;
    std::atomic<std::uint64_t> copied_{0};
    std::atomic<std::uint64_t> written_{0};  // notices from the player: orders its writes first
};

// The process's sound card: the wave output the show plays through.
WaveOutput& SoundCard();

}  // namespace vesk::platform

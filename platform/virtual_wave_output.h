// A wave output without a sound card. It plays nothing by itself: its owner moves the play
// position, which makes block refills happen at the same points on every run (tests,
// vesk-capture, the page's stills).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wave_output.h"

namespace vesk::platform {

class VirtualWaveOutput final : public WaveOutput {
  public:
    bool Open(int sampleRate) override;
    bool PlayLooped(const std::uint8_t* ring, std::size_t bytes) override;
    std::uint64_t BytesPlayed() override { return played_.load(std::memory_order_acquire); }
    void Reset() override;
    void Close() override;

    // Moves the play position on by `bytes` (only while playing). With `heard`, the ring bytes
    // that pass the position are appended to it: exactly what a listener would hear. Reading
    // the ring is only safe while no other thread refills it (the owner pumps the audio).
    void Advance(std::uint64_t bytes, std::vector<std::uint8_t>* heard = nullptr);

    bool IsOpen() const { return open_; }
    bool IsPlaying() const { return ring_ != nullptr; }
    int SampleRate() const { return sampleRate_; }

  private:
    bool open_ = false;
    int sampleRate_ = 0;
    const std::uint8_t* ring_ = nullptr;
    std::size_t ringBytes_ = 0;
    std::atomic<std::uint64_t> played_{0};
};

}  // namespace vesk::platform

// A wave output that never opens, as on a machine without sound.
#pragma once

#include "platform/wave_output.h"

namespace vesk::platform {

class FailingWaveOutput final : public WaveOutput {
  public:
    bool Open(int) override { return false; }
    bool PlayLooped(const std::uint8_t*, std::size_t) override { return false; }
    std::uint64_t BytesPlayed() override { return 0; }
    void Reset() override {}
    void Close() override {}
};

}  // namespace vesk::platform

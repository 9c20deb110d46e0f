// The sound card in the browser: the page's AudioWorklet plays the ring's blocks, which the page
// takes from here and posts to it (the build has one thread, so the worklet is fed by messages).
// The position is what the page reports as heard: the frames the worklet has played, less the
// context's output latency, so the block being heard is the one the listener hears.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wave_output.h"

namespace vesk::platform {

class WebAudioOutput final : public WaveOutput {
  public:
    bool Open(int sampleRate) override;
    bool PlayLooped(const std::uint8_t* ring, std::size_t bytes) override;
    std::uint64_t BytesPlayed() override { return heardFrames_ * FrameBytes; }
    void Reset() override;
    void Close() override;

    // The frames heard so far (from the start of playback); the position never moves back.
    void SetHeardFrames(std::uint64_t frames);
    // The next `frames` frames of the ring not yet handed to the page, or null when handing them
    // on would reach into the part of the ring the player has not refilled since it was heard.
    const std::int16_t* NextFrames(std::size_t frames);

  private:
    static constexpr std::uint64_t FrameBytes = 4;
    const std::uint8_t* ring_ = nullptr;
    std::size_t ringFrames_ = 0;
    std::uint64_t heardFrames_ = 0;
    std::uint64_t sentFrames_ = 0;
    bool open_ = false;
};

}  // namespace vesk::platform

#include "platform/web/web_audio_output.h"

#include <algorithm>

namespace vesk::platform {

bool WebAudioOutput::Open(int sampleRate) {
    open_ = sampleRate > 0;
    return open_;
}

bool WebAudioOutput::PlayLooped(const std::uint8_t* ring, std::size_t bytes) {
    if (!open_ || ring == nullptr || bytes < FrameBytes)
        return false;
    ring_ = ring;
    ringFrames_ = bytes / FrameBytes;
    heardFrames_ = 0;
    sentFrames_ = 0;
    return true;
}

void WebAudioOutput::Reset() {
    ring_ = nullptr;
    ringFrames_ = 0;
    heardFrames_ = 0;
    sentFrames_ = 0;
}

void WebAudioOutput::Close() {
    Reset();
    open_ = false;
}

void WebAudioOutput::SetHeardFrames(std::uint64_t frames) {
    // Never past what was handed on: a page that reports too far must not make the player
    // refill blocks the worklet has yet to play.
    heardFrames_ = std::max(heardFrames_, std::min(frames, sentFrames_));
}

const std::int16_t* WebAudioOutput::NextFrames(std::size_t frames) {
    if (ring_ == nullptr || frames == 0 || ringFrames_ % frames != 0)
        return nullptr;
    // The player refills each block once it has been heard, so the ring holds new sound from
    // the block being heard up to one ring further; the block being heard itself is not
    // refilled until it has passed.
    const std::uint64_t heardBlockStart = heardFrames_ / frames * frames;
    if (sentFrames_ + frames > heardBlockStart + ringFrames_)
        return nullptr;
    const std::size_t at = static_cast<std::size_t>(sentFrames_ % ringFrames_);
    sentFrames_ += frames;
    return reinterpret_cast<const std::int16_t*>(ring_ + at * FrameBytes);
}

}  // namespace vesk::platform

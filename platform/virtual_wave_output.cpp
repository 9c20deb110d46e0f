/*
 * Plays nothing on its own: PlayLooped records the caller's ring and zeroes the position, Advance
 * moves the position and can copy out the bytes it passes, and Reset or Close drop the ring so
 * Advance does nothing.
 */
#include "platform/virtual_wave_output.h"

#include <algorithm>

namespace vesk::platform {

bool VirtualWaveOutput::Open(int sampleRate) {
    open_ = true;
    sampleRate_ = sampleRate;
    return true;
}

bool VirtualWaveOutput::PlayLooped(const std::uint8_t* ring, std::size_t bytes) {
    if (!open_ || ring == nullptr || bytes == 0) {
        return false;
    }
    ring_ = ring;
    ringBytes_ = bytes;
    played_.store(0, std::memory_order_release);
    return true;
}

void VirtualWaveOutput::Reset() {
    ring_ = nullptr;
    ringBytes_ = 0;
    played_.store(0, std::memory_order_release);
}

void VirtualWaveOutput::Close() {
    Reset();
    open_ = false;
}

void VirtualWaveOutput::Advance(std::uint64_t bytes, std::vector<std::uint8_t>* heard) {
    if (ring_ == nullptr) {
        return;
    }
    std::uint64_t position = played_.load(std::memory_order_acquire);
    if (heard != nullptr) {
        std::uint64_t left = bytes;
        // The position counts every byte played, so its remainder is the ring offset; e.g. a ring
        // of 1000, position 2500 and 700 bytes copy 500 from offset 500, then 200 from offset 0.
        std::size_t offset = static_cast<std::size_t>(position % ringBytes_);
        while (left > 0) {
            std::size_t run =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, ringBytes_ - offset));
            heard->insert(heard->end(), ring_ + offset, ring_ + offset + run);
            left -= run;
            offset = 0;
        }
    }
    played_.store(position + bytes, std::memory_order_release);
}

}  // namespace vesk::platform

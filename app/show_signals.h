// The two one-byte signals between the main thread and the show thread. Each is written by one
// thread only and read by the other on every test, so both are atomics read afresh each time.
#pragma once

#include <atomic>
#include <cstdint>

namespace vesk::app {

struct ShowSignals {
    std::atomic<std::uint8_t> quitRequested{0};  // main → show: leave the frame loop
    std::atomic<std::uint8_t> showFinished{0};   // show → main: the frame loop has ended
};

}  // namespace vesk::app

/*
 * Times on the steady clock count from one epoch, fixed by the first read, so both steady readings
 * start near 0. Milliseconds is cut to 32 bits and wraps, while Counter gives nanoseconds at a
 * fixed frequency of 1e9. The virtual clock derives both readings from its stored seconds by
 * flooring.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace vesk::platform {

namespace {

using SteadyTime = std::chrono::steady_clock;

SteadyTime::time_point Epoch() {
    // A function-local static is initialised once, even with several threads, so every reader
    // shares this zero.
    static const SteadyTime::time_point epoch = SteadyTime::now();
    return epoch;
}

}  // namespace

std::uint32_t SteadyClock::Milliseconds() {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now() - Epoch());
    // The cast keeps the low 32 bits, so the value wraps to 0 after 2^32 ms.
    return static_cast<std::uint32_t>(elapsed.count());
}

std::uint64_t SteadyClock::Counter() {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyTime::now() - Epoch());
    return static_cast<std::uint64_t>(elapsed.count());
}

std::uint64_t SteadyClock::CounterFrequency() {
    return 1000000000ull;
}

void SteadyClock::SleepMilliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t VirtualClock::Milliseconds() {
    // Floored, so 1.2345 s reads 1234 ms; the 64-bit step comes before the 32-bit cut.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(Seconds() * 1000.0)));
}

std::uint64_t VirtualClock::Counter() {
    return static_cast<std::uint64_t>(std::floor(Seconds() * 1000000.0));
}

}  // namespace vesk::platform

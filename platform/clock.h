// The time sources the show reads: the millisecond clock, the high-resolution counter and
// sleeping. The real clock is the steady clock; the virtual clock is set by its caller so
// that tests and vesk-capture run the real frame loop on exact, repeatable times.
#pragma once

#include <atomic>
#include <cstdint>

namespace vesk::platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // The millisecond clock as an unsigned 32-bit count (wraps after about 49.7 days).
    virtual std::uint32_t Milliseconds() = 0;
    // The millisecond clock × 0.001, in seconds. The virtual clock answers its exact time here,
    // so a capture at f frames per second sees frame n at exactly n / f.
    virtual double Seconds() { return Milliseconds() * 0.001; }
    // The high-resolution counter and its ticks per second.
    virtual std::uint64_t Counter() = 0;
    virtual std::uint64_t CounterFrequency() = 0;
    virtual void SleepMilliseconds(std::uint32_t milliseconds) = 0;
};

// The process's real clock: a steady clock that starts at 0 when first read.
class SteadyClock final : public Clock {
  public:
    std::uint32_t Milliseconds() override;
    std::uint64_t Counter() override;
    std::uint64_t CounterFrequency() override;
    void SleepMilliseconds(std::uint32_t milliseconds) override;
};

// A clock that only moves when its owner sets it. Sleeping returns at once (and does not move
// time); reads from any thread see the last value set.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(double seconds = 0.0) : seconds_(seconds) {}
    void Set(double seconds) { seconds_.store(seconds, std::memory_order_release); }
    void Advance(double seconds) { Set(seconds_.load(std::memory_order_acquire) + seconds); }

    std::uint32_t Milliseconds() override;
    double Seconds() override { return seconds_.load(std::memory_order_acquire); }
    std::uint64_t Counter() override;  // microseconds
    std::uint64_t CounterFrequency() override { return 1000000; }
    void SleepMilliseconds(std::uint32_t) override {}

  private:
    std::atomic<double> seconds_;
};

}  // namespace vesk::platform

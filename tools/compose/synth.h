// The sound-making arithmetic of the composer: band-limited periodic waves, noise, simple
// filters and the conversion to the module's 8-bit samples. Everything is deterministic: the
// noise comes from our own generator, never from the C library.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vesk::compose {

using Signal = std::vector<float>;  // mono, nominally -1..1

// 32-bit xorshift; the same seed gives the same noise on every machine.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    float Next();  // uniform in -1..1

  private:
    std::uint32_t state_;
};

// Harmonic amplitudes of the classic waves, harmonic 1 first, `count` entries.
std::vector<float> SawHarmonics(int count);
std::vector<float> SquareHarmonics(int count);
std::vector<float> TriangleHarmonics(int count);
std::vector<float> PulseHarmonics(int count, float duty);

// One oscillator of an additive loop: `cycles` whole periods across the loop, so the loop
// joins without a seam; detuned oscillators differ by a cycle or two.
struct Partial {
    int cycles = 1;
    std::vector<float> harmonics;
    float gain = 1.0f;
    float phase = 0.0f;  // radians, added to every harmonic's phase
    // Non-zero: every harmonic starts at its own pseudo-random phase. A steady tone sounds the
    // same, but its peaks no longer line up, so it plays louder for the same peak level.
    std::uint32_t phaseSeed = 0;
};

// `length` samples of the sum of the oscillators; every oscillator repeats exactly after
// `length` samples.
Signal AdditiveLoop(int length, const std::vector<Partial>& oscillators);

// A periodic wave whose harmonics change over time: `cycles` periods of `period` samples, with
// harmonic n of period k weighted by amplitude(n, k / cycles). Used for attacks that open or
// close before the steady loop.
Signal EvolvingWave(int period, int cycles, int harmonicCount,
                    const std::function<float(int, float)>& amplitude);

// A sine whose frequency follows `hertz(t)` (t in seconds), for drums and zaps.
Signal SweptSine(int length, float rate, const std::function<float(float)>& hertz);

// In-place filters; `cutoff` in hertz at `rate`.
void LowPass(Signal& signal, float cutoff, float rate);
void HighPass(Signal& signal, float cutoff, float rate);

// Multiplies by exp(-t / seconds) from sample `from` on.
void ExponentialDecay(Signal& signal, float seconds, float rate, int from = 0);

// Scales so the largest magnitude is `peak`.
void Normalise(Signal& signal, float peak = 1.0f);

// Rounds to 8-bit values (-128..127) in the writer's 16-bit container.
std::vector<std::int16_t> ToEightBit(const Signal& signal);

// The relative note and finetune that make note C-4 play the sample at `rate` samples per
// second under the linear frequency table (C-4 plays 8363 Hz with both zero).
struct Tuning {
    std::int8_t relativeNote = 0;
    std::int8_t finetune = 0;
};
Tuning TuningForRate(double rate);

constexpr double Pi = 3.14159265358979323846;
constexpr double MiddleC = 261.6255653005986;  // C-4 in hertz

}  // namespace vesk::compose

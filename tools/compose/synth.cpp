// Additive waves keep every harmonic below the module's playback Nyquist limit; the loops are
// whole numbers of periods so the replay's loops never click.
#include "tools/compose/synth.h"

#include <algorithm>
#include <cmath>

namespace vesk::compose {

// Xorshift with shifts 13, 17 and 5. A non-zero state never turns zero, and the constructor's
// fallback to 1 relies on that.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Spreads the full 32-bit range over -1..1: a state of 0 gives -1 and 2^31 gives 0.
    return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

std::vector<float> SawHarmonics(int count) {
    std::vector<float> h(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        h[n - 1] = 1.0f / static_cast<float>(n);
    }
    return h;
}

std::vector<float> SquareHarmonics(int count) {
    std::vector<float> h(static_cast<std::size_t>(count));
    // Sets only the odd harmonics; the even entries keep the vector's zero.
    for (int n = 1; n <= count; n += 2) {
        h[n - 1] = 1.0f / static_cast<float>(n);
    }
    return h;
}

std::vector<float> TriangleHarmonics(int count) {
    std::vector<float> h(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; n += 2) {
        // The odd harmonics alternate in sign, because (n / 2) is 0, 1, 2 for n = 1, 3, 5, which
        // makes them positive, negative, positive.
        const float sign = (n / 2) % 2 == 0 ? 1.0f : -1.0f;
        h[n - 1] = sign / static_cast<float>(n * n);
    }
    return h;
}

std::vector<float> PulseHarmonics(int count, float duty) {
    std::vector<float> h(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        // At duty 0.5, sin(pi * n / 2) is zero for every even n, so only the odd harmonics remain.
        h[n - 1] = static_cast<float>(std::sin(Pi * n * duty) / n);
    }
    return h;
}

Signal AdditiveLoop(int length, const std::vector<Partial>& oscillators) {
    Signal out(static_cast<std::size_t>(length), 0.0f);
    for (const Partial& osc : oscillators) {
        Noise scatter(osc.phaseSeed);
        for (std::size_t n = 0; n < osc.harmonics.size(); ++n) {
            const float amplitude = osc.harmonics[n] * osc.gain;
            const double harmonic = static_cast<double>(n + 1);
            // A random phase is drawn for every harmonic, the silent ones included, so each
            // harmonic's phase depends only on the seed and its index, not on which other
            // amplitudes are zero.
            const double random = osc.phaseSeed != 0 ? Pi * scatter.Next() : 0.0;
            if (amplitude == 0.0f) {
                continue;
            }
            // Fits harmonic * cycles whole periods into `length` samples, so the sample after the
            // last one would equal sample 0. With length 1000, cycles 4 and harmonic 2, there are
            // 8 periods.
            const double step = 2.0 * Pi * harmonic * osc.cycles / length;
            const double phase = osc.phase * harmonic + random;
            for (int i = 0; i < length; ++i) {
                out[i] += amplitude * static_cast<float>(std::sin(step * i + phase));
            }
        }
    }
    return out;
}

Signal EvolvingWave(int period, int cycles, int harmonicCount,
                    const std::function<float(int, float)>& amplitude) {
    Signal out(static_cast<std::size_t>(period) * cycles, 0.0f);
    for (int k = 0; k < cycles; ++k) {
        for (int i = 0; i < period; ++i) {
            const std::size_t at = static_cast<std::size_t>(k) * period + i;
            // Amplitudes glide within a period too, so the brightness moves without steps.
            const float progress =
                (static_cast<float>(k) + static_cast<float>(i) / period) / cycles;
            // Every sine takes its phase from i / period, so each period starts at zero and
            // changing amplitudes never break the join. With cycles 4, period k = 1 and i at half
            // a period, progress is 0.375.
            double sum = 0.0;
            for (int n = 1; n <= harmonicCount; ++n) {
                const float a = amplitude(n, progress);
                if (a != 0.0f) {
                    sum += a * std::sin(2.0 * Pi * n * i / period);
                }
            }
            out[at] = static_cast<float>(sum);
        }
    }
    return out;
}

Signal SweptSine(int length, float rate, const std::function<float(float)>& hertz) {
    Signal out(static_cast<std::size_t>(length));
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        // Takes the sample before the step, so the wave starts at 0. The phase is added up sample
        // by sample rather than worked out from t, so a changing frequency bends the wave without
        // jumps.
        out[i] = static_cast<float>(std::sin(phase));
        phase += 2.0 * Pi * hertz(static_cast<float>(i) / rate) / rate;
    }
    return out;
}

void LowPass(Signal& signal, float cutoff, float rate) {
    // One-pole coefficient. A cutoff of 1000 Hz at 44100 gives exp(-0.1425) ≈ 0.867, so a ≈ 0.133
    // of the gap closes each sample. The state starts at 0, so the output rises from silence.
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * Pi * cutoff / rate));
    float y = 0.0f;
    for (float& x : signal) {
        y += a * (x - y);
        x = y;
    }
}

void HighPass(Signal& signal, float cutoff, float rate) {
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * Pi * cutoff / rate));
    float low = 0.0f;
    for (float& x : signal) {
        low += a * (x - low);
        // Subtracting the one-pole low part leaves what lies above the cutoff.
        x -= low;
    }
}

void ExponentialDecay(Signal& signal, float seconds, float rate, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < signal.size(); ++i) {
        // At `from` the factor is 1, and after `seconds` seconds it is e^-1, about 0.37; samples
        // before `from` are untouched.
        signal[i] *= static_cast<float>(std::exp(-static_cast<double>(i - from) / rate / seconds));
    }
}

void Normalise(Signal& signal, float peak) {
    float largest = 0.0f;
    for (float x : signal) {
        largest = std::max(largest, std::fabs(x));
    }
    // A silent signal is left as it is instead of being divided by zero.
    if (largest > 0.0f) {
        for (float& x : signal) {
            x *= peak / largest;
        }
    }
}

std::vector<std::int16_t> ToEightBit(const Signal& signal) {
    std::vector<std::int16_t> out(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        // 0.5 becomes 63.5 and rounds to 64. Values past ±1 are clamped, so -1.01 gives -128
        // instead of wrapping.
        const float scaled = std::round(signal[i] * 127.0f);
        out[i] = static_cast<std::int16_t>(std::clamp(scaled, -128.0f, 127.0f));
    }
    return out;
}

Tuning TuningForRate(double rate) {
    // Counts semitones from 8363 Hz. Rounding the note leaves at most half a semitone, which is
    // kept in 1/128 steps. For example, 16726 Hz is 12 semitones up, so the note is 12 and
    // finetune 0.
    const double semitones = 12.0 * std::log2(rate / 8363.0);
    const double note = std::round(semitones);
    const double fine = std::round((semitones - note) * 128.0);
    Tuning t;
    t.relativeNote = static_cast<std::int8_t>(note);
    t.finetune = static_cast<std::int8_t>(std::clamp(fine, -128.0, 127.0));
    return t;
}

}  // namespace vesk::compose

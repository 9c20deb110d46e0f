// Drums come from noise and swept sines, pitched sounds from band-limited additive waves whose
// loops hold whole periods. Levels are balanced by the sample volumes here and by the note
// volumes in the patterns.
#include "tools/compose/instruments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tools/compose/synth.h"

namespace vesk::compose {
namespace {

using test::XmEnvelope;
using test::XmInstrument;
using test::XmLoop;
using test::XmSample;

// DrumRate and MetalRate are the rates the signals are computed at, and each drum passes
// TuningForRate of the same rate it was built with. Metal sounds use 32000 Hz because their
// content is high-passed above 4–6 kHz, and that rate leaves room up to 16 kHz where 22050 Hz
// stops at about 11 kHz.
constexpr float DrumRate = 22050.0f;
constexpr float MetalRate = 32000.0f;
// One row of the tune: 5 ticks of 848 frames at 44100 Hz.
constexpr float RowSeconds = 5.0f * 848.0f / 44100.0f;

// Per-sample settings handed to Make. The defaults give an unlooped sample at XM's full volume of
// 64, panned to the centre at 128. Designated initialisers override only the fields they name.
struct Shape {
    XmLoop loop = XmLoop::None;
    std::uint32_t loopStart = 0;  // samples; a loop runs to the end of the sample
    std::uint8_t volume = 64;
    std::uint8_t panning = 128;
};

// Converts the signal to 8-bit sample values and applies the shape. A loop always runs from
// loopStart to the end of the signal, so loopStart must not exceed the signal length. Unlooped
// samples keep the sample's default loop fields.
XmInstrument Make(const std::string& name, const Signal& signal, Tuning tuning,
                  const Shape& shape) {
    XmSample sample;
    sample.name = name;
    sample.values = ToEightBit(signal);
    sample.loop = shape.loop;
    if (shape.loop != XmLoop::None) {
        sample.loopStart = shape.loopStart;
        // For the pluck bass, loopStart is 256 × 28 = 7168, and the loop is whatever follows that
        // point.
        sample.loopLength = static_cast<std::uint32_t>(signal.size()) - shape.loopStart;
    }
    sample.volume = shape.volume;
    sample.panning = shape.panning;
    sample.relativeNote = tuning.relativeNote;
    sample.finetune = tuning.finetune;
    XmInstrument instrument = test::SimpleInstrument(std::move(sample));
    instrument.name = name;
    return instrument;
}

// A wave of `period` samples sounds at its note's pitch when C-4 plays period × 261.6 Hz.
Tuning PitchedTuning(int period) {
    // With a period of 64, the rate is about 64 × 261.6 ≈ 16740 samples per second. C-4 then
    // repeats the 64-sample wave 261.6 times a second.
    return TuningForRate(period * MiddleC);
}

// Points are {tick, value} pairs. Type bit 1 turns the envelope on, bit 2 adds sustain and bit 4
// adds a loop. A negative index leaves that feature off, and loopEnd is read only when loopStart
// is given.
XmEnvelope Envelope(std::vector<std::array<std::uint16_t, 2>> points, int sustain = -1,
                    int loopStart = -1, int loopEnd = -1) {
    XmEnvelope e;
    e.points = std::move(points);
    e.type = 1;
    if (sustain >= 0) {
        e.type |= 2;
        e.sustainPoint = static_cast<std::uint8_t>(sustain);
    }
    if (loopStart >= 0) {
        e.type |= 4;
        e.loopStartPoint = static_cast<std::uint8_t>(loopStart);
        e.loopEndPoint = static_cast<std::uint8_t>(loopEnd);
    }
    return e;
}

// Type 0 is the sine shape. The three remaining values are stored as bytes, so callers keep them
// within 0–255.
void AutoVibrato(XmInstrument& i, int sweep, int depth, int rate) {
    i.autoVibratoType = 0;  // sine
    i.autoVibratoSweep = static_cast<std::uint8_t>(sweep);
    i.autoVibratoDepth = static_cast<std::uint8_t>(depth);
    i.autoVibratoRate = static_cast<std::uint8_t>(rate);
}

// Truncates toward zero. For example, 0.34 s at 22050 Hz gives 7497 samples.
int Samples(float seconds, float rate) {
    return static_cast<int>(seconds * rate);
}

// Six detuned square waves through a high-pass: the metallic noise of hats and cymbals.
Signal Metal(int length, float rate, std::uint32_t seed, float noiseMix) {
    // These are multiples of a 317 Hz base, so the six squares run at about 634, 951, 1319, 1721,
    // 2152 and 2603 Hz. Their inharmonic spacing gives the clangy texture.
    static const float Ratios[] = {2.0f, 3.0f, 4.16f, 5.43f, 6.79f, 8.21f};
    Noise noise(seed);
    Signal out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        float sum = 0.0f;
        for (float r : Ratios) {
            // This is the fractional cycle of a 317·r Hz square at time i/rate, computed in
            // double. Below half a cycle the square is +1, otherwise −1.
            const double phase = std::fmod(i * 317.0 * r / rate, 1.0);
            sum += phase < 0.5 ? 1.0f : -1.0f;
        }
        // Dividing by six keeps the square sum within ±1. noiseMix then crossfades it with noise:
        // 0 gives pure squares and 1 pure noise.
        out[i] = sum / 6.0f * (1.0f - noiseMix) + noise.Next() * noiseMix;
    }
    // Two high-passes in series give a steeper cut than one, removing most of the low squares'
    // body.
    HighPass(out, 6000.0f, rate);
    HighPass(out, 4000.0f, rate);
    return out;
}

XmInstrument MakeKick() {
    // The pitch starts at 46 + 130 + 400 = 576 Hz and settles toward 46 Hz. The 3 ms term makes
    // the click and the 30 ms term the punch.
    Signal s = SweptSine(Samples(0.34f, DrumRate), DrumRate, [](float t) {
        return 46.0f + 130.0f * std::exp(-t / 0.03f) + 400.0f * std::exp(-t / 0.003f);
    });
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / DrumRate;
        // tanh at a gain of 1.8 rounds the sine toward a square for weight. The 0.2 s decay shapes
        // the tail.
        s[i] = std::tanh(1.8f * s[i]) * std::exp(-t / 0.2f);
    }
    // The last few milliseconds fade to zero so an unlooped end never steps.
    for (int i = 0; i < 200; ++i) {
        // At i = 0 the very last sample is scaled to 0, and at i = 199 the sample is scaled to
        // 0.995. The sample must be at least 200 long, and 7497 is.
        s[s.size() - 1 - i] *= static_cast<float>(i) / 200.0f;
    }
    Normalise(s);
    return Make("kick", s, TuningForRate(DrumRate), {.volume = 54});
}

XmInstrument MakeSnare() {
    // The tone falls from 225 Hz to 165 Hz and decays over 60 ms. It is mixed at 0.6 against the
    // full-level rattle.
    const int length = Samples(0.3f, DrumRate);
    Signal tone =
        SweptSine(length, DrumRate, [](float t) { return 165.0f + 60.0f * std::exp(-t / 0.02f); });
    ExponentialDecay(tone, 0.06f, DrumRate);
    // Each instrument seeds its own noise with a fixed value, so the sounds differ from one
    // another yet repeat exactly on every run.
    Noise noise(0x5eed0002);
    Signal rattle(static_cast<std::size_t>(length));
    for (float& x : rattle) {
        x = noise.Next();
    }
    // The high-pass and low-pass together keep the rattle's noise between about 900 Hz and 7 kHz.
    HighPass(rattle, 900.0f, DrumRate);
    LowPass(rattle, 7000.0f, DrumRate);
    ExponentialDecay(rattle, 0.1f, DrumRate);
    Signal s(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        s[i] = 0.6f * tone[i] + 1.0f * rattle[i];
    }
    Normalise(s);
    return Make("snare", s, TuningForRate(DrumRate), {.volume = 56});
}

XmInstrument MakeClap() {
    const int length = Samples(0.3f, DrumRate);
    Noise noise(0x5eed0003);
    Signal s(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / DrumRate;
        float envelope = 0.0f;
        // Three 4 ms bursts start at 0, 11 and 22 ms, and all are cut at 33 ms. Taking the maximum
        // rather than the sum keeps overlapping bursts from adding up.
        for (float start : {0.0f, 0.011f, 0.022f}) {
            if (t >= start && t < 0.033f) {
                envelope = std::max(envelope, std::exp(-(t - start) / 0.004f));
            }
        }
        // From 30 ms a single tail at 0.8 takes over and decays over 80 ms. It overlaps the last
        // burst briefly.
        if (t >= 0.03f) {
            envelope = std::max(envelope, 0.8f * std::exp(-(t - 0.03f) / 0.08f));
        }
        s[i] = noise.Next() * envelope;
    }
    HighPass(s, 800.0f, DrumRate);
    LowPass(s, 3500.0f, DrumRate);
    // Stacking the second low-pass steepens the top edge of the 800–3500 Hz band.
    LowPass(s, 5000.0f, DrumRate);
    Normalise(s);
    return Make("clap", s, TuningForRate(DrumRate), {.volume = 50});
}

XmInstrument MakeHat(bool open) {
    // The open hat lasts 0.45 s and decays over 160 ms. The closed hat lasts 90 ms and decays over
    // 22 ms. Panning 104 sits left of centre and 160 right.
    const float seconds = open ? 0.45f : 0.09f;
    Signal s = Metal(Samples(seconds, MetalRate), MetalRate, open ? 0x5eed0005 : 0x5eed0004, 0.5f);
    ExponentialDecay(s, open ? 0.16f : 0.022f, MetalRate);
    Normalise(s);
    return Make(open ? "open hat" : "closed hat", s, TuningForRate(MetalRate),
                {.volume = static_cast<std::uint8_t>(open ? 36 : 40),
                 .panning = static_cast<std::uint8_t>(open ? 104 : 160)});
}

XmInstrument MakeCrash() {
    Signal s = Metal(Samples(1.7f, MetalRate), MetalRate, 0x5eed0006, 0.75f);
    LowPass(s, 12000.0f, MetalRate);
    // A short swell at the start, then the long shimmer.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / MetalRate;
        // At t = 0 the gain is 1. Within about 0.15 s the second factor settles to 0.6, leaving
        // the long 0.55 s shimmer.
        s[i] *= std::exp(-t / 0.55f) * (0.6f + 0.4f * std::exp(-t / 0.05f));
    }
    Normalise(s);
    return Make("crash", s, TuningForRate(MetalRate), {.volume = 40, .panning = 144});
}

XmInstrument MakeTom() {
    // The pitch falls from 168 Hz toward 98 Hz. A 10 ms burst of noise is added for the stick
    // attack before the 0.16 s decay.
    Signal s = SweptSine(Samples(0.45f, DrumRate), DrumRate,
                         [](float t) { return 98.0f + 70.0f * std::exp(-t / 0.05f); });
    Noise noise(0x5eed0007);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / DrumRate;
        s[i] = (std::tanh(1.4f * s[i]) + 0.15f * noise.Next() * std::exp(-t / 0.01f)) *
               std::exp(-t / 0.16f);
    }
    Normalise(s);
    return Make("tom", s, TuningForRate(DrumRate), {.volume = 52, .panning = 112});
}

// A looped band of noise; the patterns sweep it with portamento for risers.
XmInstrument MakeNoiseSweep() {
    Noise noise(0x5eed0008);
    Signal s(static_cast<std::size_t>(Samples(0.5f, DrumRate)));
    for (float& x : s) {
        x = noise.Next();
    }
    HighPass(s, 400.0f, DrumRate);
    LowPass(s, 5000.0f, DrumRate);
    Normalise(s);
    // With loopStart left at 0, the whole 0.5 s of noise loops, so a note can be held and swept
    // for as long as the pattern needs.
    XmInstrument i =
        Make("noise sweep", s, TuningForRate(DrumRate), {.loop = XmLoop::Forward, .volume = 40});
    // The panning swings from 20 to 44 and back, around the centre of 32, over 48 ticks. It loops
    // between points 0 and 2.
    i.panningEnvelope = Envelope({{0, 20}, {24, 44}, {48, 20}}, -1, 0, 2);
    // The noise can loop forever, so fadeOut is what silences it after key-off.
    i.fadeOut = 1024;
    return i;
}

// Pluck bass: a bright saw whose upper harmonics close within a few dozen periods, then a
// mellow steady loop.
XmInstrument MakeBass() {
    // A period of 256 is four times the 64 samples of C-4, so the native pitch is two octaves down
    // at C-2.
    constexpr int Period = 256;  // native pitch C-2
    constexpr int Attack = 28;
    constexpr int Loop = 4;
    Signal s = EvolvingWave(Period, Attack + Loop, 40, [](int n, float p) {
        // progress is p scaled by 32/28 and clamped at 1. If p spans 0 to 1, progress reaches 1 at
        // the loop start, so every loop period shares one spectrum.
        const float progress = std::min(1.0f, p * (Attack + Loop) / Attack);
        // The cutoff falls from 34 harmonics at the start to 4 at the end. The fourth-power
        // roll-off closes the brightness sharply, and the added 0.4 thickens the fundamental.
        const float cutoff = 4.0f + 30.0f * (1.0f - progress) * (1.0f - progress);
        const float q = static_cast<float>(n) / cutoff;
        return (1.0f / n) / (1.0f + q * q * q * q) + (n == 1 ? 0.4f : 0.0f);
    });
    Normalise(s);
    XmInstrument i = Make("pluck bass", s, PitchedTuning(Period),
                          {.loop = XmLoop::Forward,
                           .loopStart = static_cast<std::uint32_t>(Period * Attack),
                           .volume = 56});
    // There is no sustain point, so the volume reaches 0 at tick 26 even while the note is held.
    i.volumeEnvelope = Envelope({{0, 64}, {4, 50}, {12, 30}, {26, 0}});
    return i;
}

XmInstrument MakeSubBass() {
    constexpr int Period = 256;
    // One period holding harmonics at 1, 0.18 and 0.06 gives a near-sine with a little warmth.
    Signal s = AdditiveLoop(Period, {{.cycles = 1, .harmonics = {1.0f, 0.18f, 0.06f}}});
    Normalise(s);
    XmInstrument i =
        Make("sub bass", s, PitchedTuning(Period), {.loop = XmLoop::Forward, .volume = 60});
    // Sustain at point 2 holds the volume at 52 until key-off. The last point and fadeOut 1200
    // then end the note.
    i.volumeEnvelope = Envelope({{0, 0}, {2, 64}, {40, 52}, {48, 0}}, 2);
    i.fadeOut = 1200;
    return i;
}

// Three detuned saws, softened, looping over 96 periods so the beating never restarts early.
XmInstrument MakeSuperPad() {
    constexpr int Period = 128;  // native C-3
    // The loop is 96 × 128 = 12288 samples long. Each layer completes a whole number of cycles in
    // it: 95, 96 and 97 cycles detune by about ±18 cents, and 192 cycles adds a quiet octave.
    constexpr int Cycles = 96;
    std::vector<float> soft = SawHarmonics(20);
    for (std::size_t n = 0; n < soft.size(); ++n) {
        // Dividing by 1 + (n/9)² halves the ninth harmonic and softens everything above it.
        const float q = static_cast<float>(n + 1) / 9.0f;
        soft[n] /= 1.0f + q * q;
    }
    Signal s = AdditiveLoop(
        Period * Cycles,
        {{.cycles = Cycles - 1, .harmonics = soft, .phaseSeed = 11},
         {.cycles = Cycles, .harmonics = soft, .phaseSeed = 12},
         {.cycles = Cycles + 1, .harmonics = soft, .phaseSeed = 13},
         {.cycles = Cycles * 2, .harmonics = SawHarmonics(8), .gain = 0.25f, .phaseSeed = 14}});
    Normalise(s);
    XmInstrument i =
        Make("supersaw pad", s, PitchedTuning(Period), {.loop = XmLoop::Forward, .volume = 40});
    i.volumeEnvelope = Envelope({{0, 0}, {12, 48}, {40, 64}, {100, 0}}, 2);
    // The panning drifts between 26 and 38 around the centre, looping every 192 ticks.
    i.panningEnvelope = Envelope({{0, 26}, {96, 38}, {192, 26}}, -1, 0, 2);
    i.fadeOut = 300;
    return i;
}

XmInstrument MakeStringPad() {
    constexpr int Period = 128;
    constexpr int Cycles = 64;
    // Up to 16 harmonics of a 30 % pulse are added into the triangle spectrum, fading with n².
    // body must be at least as long as pulse, and 24 ≥ 16.
    std::vector<float> body = TriangleHarmonics(24);
    const std::vector<float> pulse = PulseHarmonics(16, 0.3f);
    for (std::size_t n = 0; n < pulse.size(); ++n) {
        body[n] += 0.35f * pulse[n] / (1.0f + 0.05f * static_cast<float>(n * n));
    }
    // Layers at 63 and 65 cycles over 64 periods make 8192 samples. Both layers end their loop on
    // whole cycles.
    Signal s =
        AdditiveLoop(Period * Cycles, {{.cycles = Cycles - 1, .harmonics = body, .phaseSeed = 21},
                                       {.cycles = Cycles + 1, .harmonics = body, .phaseSeed = 22}});
    Normalise(s);
    XmInstrument i =
        Make("string pad", s, PitchedTuning(Period), {.loop = XmLoop::PingPong, .volume = 44});
    // Sustain at point 1 holds the full volume of 64 until key-off.
    i.volumeEnvelope = Envelope({{0, 0}, {30, 64}, {90, 0}}, 1);
    i.fadeOut = 400;
    AutoVibrato(i, 80, 2, 6);
    return i;
}

// Chord stab: a saw that closes fast, for the off-beat chords and the gated sixteenths.
XmInstrument MakeStab() {
    constexpr int Period = 128;
    constexpr int Attack = 36;
    constexpr int Loop = 4;
    Signal s = EvolvingWave(Period, Attack + Loop, 24, [](int n, float p) {
        const float progress = std::min(1.0f, p * (Attack + Loop) / Attack);
        // The cutoff falls from 23 harmonics to 3. The squared roll-off closes more gently than
        // the bass's fourth power.
        const float cutoff = 3.0f + 20.0f * (1.0f - progress);
        const float q = static_cast<float>(n) / cutoff;
        return (1.0f / n) / (1.0f + q * q);
    });
    Normalise(s);
    XmInstrument i = Make("stab", s, PitchedTuning(Period),
                          {.loop = XmLoop::Forward,
                           .loopStart = static_cast<std::uint32_t>(Period * Attack),
                           .volume = 44});
    i.volumeEnvelope = Envelope({{0, 64}, {3, 46}, {9, 22}, {22, 0}});
    return i;
}

XmInstrument MakeLead() {
    constexpr int Period = 64;  // native C-4
    constexpr int Cycles = 128;
    // Saws at 127 and 129 cycles beat across the 8192-sample loop. A square at 128 cycles, at half
    // gain, fills the centre.
    Signal s = AdditiveLoop(
        Period * Cycles,
        {{.cycles = Cycles - 1, .harmonics = SawHarmonics(16), .phaseSeed = 31},
         {.cycles = Cycles + 1, .harmonics = SawHarmonics(16), .phaseSeed = 32},
         {.cycles = Cycles, .harmonics = SquareHarmonics(12), .gain = 0.5f, .phaseSeed = 33}});
    Normalise(s);
    XmInstrument i =
        Make("lead", s, PitchedTuning(Period), {.loop = XmLoop::Forward, .volume = 50});
    // Sustain at point 2 holds the volume at 50. fadeOut 900 ends the note after key-off.
    i.volumeEnvelope = Envelope({{0, 40}, {2, 64}, {10, 50}, {30, 0}}, 2);
    i.fadeOut = 900;
    AutoVibrato(i, 48, 4, 14);
    return i;
}

XmInstrument MakeChipLead() {
    constexpr int Period = 64;
    // The loop is a single 64-sample period of a 25 % pulse, for a plain chip tone.
    Signal s = AdditiveLoop(Period, {{.cycles = 1, .harmonics = PulseHarmonics(18, 0.25f)}});
    Normalise(s);
    XmInstrument i =
        Make("chip lead", s, PitchedTuning(Period), {.loop = XmLoop::Forward, .volume = 34});
    i.volumeEnvelope = Envelope({{0, 64}, {8, 44}, {14, 0}}, 1);
    i.fadeOut = 2000;
    AutoVibrato(i, 30, 5, 18);
    return i;
}

XmInstrument MakeArpPluck() {
    constexpr int Period = 64;
    constexpr int Attack = 24;
    Signal s = EvolvingWave(Period, Attack + 1, 14, [](int n, float p) {
        const float progress = std::min(1.0f, p * (Attack + 1) / Attack);
        const float odd = n % 2 == 1 ? 1.0f : 0.25f;
        // Odd harmonics get full weight and even ones a quarter. Each harmonic decays as
        // exp(−0.25·n·progress), so by the loop harmonic 3 keeps 0.47 of its weight and harmonic
        // 13 almost none.
        return odd / n * std::exp(-progress * 0.25f * static_cast<float>(n));
    });
    Normalise(s);
    XmInstrument i = Make("arp pluck", s, PitchedTuning(Period),
                          {.loop = XmLoop::Forward,
                           .loopStart = static_cast<std::uint32_t>(Period * Attack),
                           .volume = 38});
    i.volumeEnvelope = Envelope({{0, 64}, {5, 30}, {14, 0}});
    i.panningEnvelope = Envelope({{0, 14}, {20, 50}, {40, 14}}, -1, 0, 2);
    return i;
}

// A bell: harmonics that ring down at their own rates into a soft sine loop.
XmInstrument MakeBell() {
    constexpr int Period = 64;
    constexpr int Ring = 120;
    // The wave rings for 120 periods and then settles into one loop period.
    Signal s = EvolvingWave(Period, Ring + 1, 12, [](int n, float p) {
        const float progress = std::min(1.0f, p * (Ring + 1) / Ring);
        // Only harmonics 1, 2, 3, 5, 7 and 12 sound, and higher ones die faster. By progress 1,
        // harmonic 12 is about 0.12·e^−16, so the loop is close to a pure sine.
        switch (n) {
            case 1:
                return 1.0f;
            case 2:
                return 0.3f * std::exp(-progress * 2.0f);
            case 3:
                return 0.35f * std::exp(-progress * 4.0f);
            case 5:
                return 0.25f * std::exp(-progress * 6.0f);
            case 7:
                return 0.2f * std::exp(-progress * 10.0f);
            case 12:
                return 0.12f * std::exp(-progress * 16.0f);
            default:
                return 0.0f;
        }
    });
    Normalise(s);
    XmInstrument i = Make("bell", s, PitchedTuning(Period),
                          {.loop = XmLoop::Forward,
                           .loopStart = static_cast<std::uint32_t>(Period * Ring),
                           .volume = 40,
                           .panning = 96});
    i.volumeEnvelope = Envelope({{0, 64}, {12, 40}, {60, 14}, {120, 0}});
    AutoVibrato(i, 0, 1, 10);
    return i;
}

// "Aah": harmonics weighted by three vowel formants, two voices a little apart.
XmInstrument MakeVox() {
    constexpr int Period = 128;  // native C-3
    constexpr int Cycles = 64;
    std::vector<float> vowel(40);
    for (int n = 1; n <= 40; ++n) {
        // Harmonic n of the native C-3 sits at n × 130.8 Hz. For example, n = 6 is about 785 Hz,
        // near the 750 Hz first formant.
        const float hz = static_cast<float>(n * MiddleC / 2.0);
        auto peak = [hz](float centre, float width) {
            const float d = (hz - centre) / width;
            return std::exp(-d * d);
        };
        // The 1/√n tilt is boosted by Gaussian peaks at 750, 1150 and 2700 Hz. The 0.25 floor
        // keeps harmonics between the peaks audible.
        vowel[n - 1] = (1.0f / std::sqrt(static_cast<float>(n))) *
                       (0.25f + peak(750.0f, 180.0f) + 0.7f * peak(1150.0f, 200.0f) +
                        0.3f * peak(2700.0f, 300.0f));
    }
    Signal s = AdditiveLoop(Period * Cycles,
                            {{.cycles = Cycles - 1, .harmonics = vowel, .phaseSeed = 41},
                             {.cycles = Cycles + 1, .harmonics = vowel, .phaseSeed = 42}});
    Normalise(s);
    XmInstrument i =
        Make("vox", s, PitchedTuning(Period), {.loop = XmLoop::PingPong, .volume = 40});
    i.volumeEnvelope = Envelope({{0, 0}, {24, 64}, {80, 0}}, 1);
    i.fadeOut = 500;
    AutoVibrato(i, 60, 3, 9);
    return i;
}

XmInstrument MakeZap() {
    // The pitch drops from 1970 Hz toward 70 Hz within about 0.1 s. Hard tanh saturation and a 6
    // kHz low-pass make the laser tone.
    Signal s = SweptSine(Samples(0.3f, DrumRate), DrumRate,
                         [](float t) { return 70.0f + 1900.0f * std::exp(-t / 0.035f); });
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / DrumRate;
        s[i] = std::tanh(3.0f * s[i]) * std::exp(-t / 0.1f);
    }
    LowPass(s, 6000.0f, DrumRate);
    Normalise(s);
    return Make("zap", s, TuningForRate(DrumRate), {.volume = 22, .panning = 150});
}

// A cymbal played backwards, exactly eight rows long, so it swells into the downbeat it is
// started eight rows before.
XmInstrument MakeReverseCymbal() {
    // Eight rows are 8 × 5 × 848 / 44100 ≈ 0.769 s, which is about 16960 samples at DrumRate.
    Signal s = Metal(Samples(8.0f * RowSeconds, DrumRate), DrumRate, 0x5eed0014, 0.8f);
    LowPass(s, 9000.0f, DrumRate);
    ExponentialDecay(s, 0.3f, DrumRate);
    // The decay is applied before the reversal, so the reversed sample grows toward its loudest at
    // the very end.
    std::reverse(s.begin(), s.end());
    Normalise(s);
    return Make("reverse cymbal", s, TuningForRate(DrumRate), {.volume = 18, .panning = 120});
}

}  // namespace

// Each call uses only fixed seeds and constants, so this list is identical on every run.
// Reordering it moves every later instrument to a different position in the returned vector.
std::vector<test::XmInstrument> SynthesiseInstruments() {
    return {MakeKick(),     MakeSnare(),     MakeClap(),       MakeHat(false), MakeHat(true),
            MakeCrash(),    MakeTom(),       MakeNoiseSweep(), MakeBass(),     MakeSubBass(),
            MakeSuperPad(), MakeStringPad(), MakeStab(),       MakeLead(),     MakeChipLead(),
            MakeArpPluck(), MakeBell(),      MakeVox(),        MakeZap(),      MakeReverseCymbal()};
}

}  // namespace vesk::compose

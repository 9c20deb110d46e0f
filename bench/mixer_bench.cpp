// Mixing speed: frames per second of CPU time with 22 and 32 active voices (the show's module
// has 22 channels; the channel table allows 32). Items processed are output frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "music/mixer.h"
#include "music/song.h"

namespace {

using vesk::music::Voice;

constexpr std::int32_t BlockFrames = 884;  // one 20 ms block at 44100 Hz
constexpr std::int32_t Ramp = 128;

struct Voices {
    std::vector<std::vector<std::int16_t>> data;
    std::vector<vesk::music::Sample> samples;
    std::vector<Voice> voices;
};

// Looped samples of a few thousand frames (forward and ping-pong alternating), played at
// different pitches and pannings, all sounding.
std::unique_ptr<Voices> MakeVoices(int count) {
    auto set = std::make_unique<Voices>();
    set->data.resize(count);
    set->samples.resize(count);
    set->voices.resize(vesk::music::VoiceCount);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t length = 2000 + 531 * i;
        auto& data = set->data[i];
        data.resize(length + 8);
        for (std::uint32_t k = 0; k < length; ++k) {
            data[k] = static_cast<std::int16_t>(12000 * std::sin(k * (0.01 + 0.003 * i)));
        }
        auto& sample = set->samples[i];
        sample.data = data.data();
        sample.length = length;
        sample.loopStart = length / 4;
        sample.loopLength = length - length / 4;
        sample.loopMode = i % 2 ? vesk::music::LoopPingPong : vesk::music::LoopForward;
        data[length] = i % 2 ? data[length - 1] : data[sample.loopStart];

        Voice& voice = set->voices[i];
        voice.index = i;
        voice.sample = &sample;
        voice.direction = vesk::music::DirectionForward;
        const double step = 0.25 + 0.07 * i;
        const auto fixed = static_cast<std::uint64_t>(step * 4294967296.0);
        voice.step = static_cast<std::uint32_t>(fixed >> 32);
        voice.stepFraction = static_cast<std::uint32_t>(fixed);
        voice.gainA = voice.rampTargetA = 20 + (i * 37) % 100;
        voice.gainB = voice.rampTargetB = 120 - (i * 37) % 100;
        voice.currentGainA = voice.gainA;
        voice.currentGainB = voice.gainB;
    }
    return set;
}

// Steady gains: the common case between volume changes.
void BM_MixVoices(benchmark::State& state) {
    auto set = MakeVoices(static_cast<int>(state.range(0)));
    std::vector<float> block(2 * BlockFrames);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        vesk::music::MixVoices(set->voices, Ramp, block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockFrames);
}
BENCHMARK(BM_MixVoices)->Arg(22)->Arg(32);

// Every voice changes its gains before every block: a ramp in every stretch (the worst case).
void BM_MixVoicesRamping(benchmark::State& state) {
    auto set = MakeVoices(static_cast<int>(state.range(0)));
    std::vector<float> block(2 * BlockFrames);
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        for (Voice& voice : set->voices) {
            voice.gainA = flip ? 127.0f : 10.0f;
        }
        std::fill(block.begin(), block.end(), 0.0f);
        vesk::music::MixVoices(set->voices, Ramp, block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockFrames);
}
BENCHMARK(BM_MixVoicesRamping)->Arg(22)->Arg(32);

void BM_ConvertBlock(benchmark::State& state) {
    std::vector<float> block(2 * BlockFrames);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = 40000.0f * std::sin(0.01f * static_cast<float>(i));
    }
    std::vector<std::int16_t> pcm(block.size());
    for (auto _ : state) {
        vesk::music::ConvertBlock(pcm.data(), block.data(), BlockFrames);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockFrames);
}
BENCHMARK(BM_ConvertBlock);

}  // namespace

// The cost of one replay tick with all 32 channels busy: a note on every channel every row,
// with vibrato, tremolo, arpeggio, slides, tone portamento and retriggers, instruments with
// volume and panning envelopes, fade-out and auto-vibrato, on both frequency tables. Compare
// with the mixer's cost for the same tick (848 frames at 130 BPM).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "music/mixer.h"
#include "music/replay.h"
#include "music/replay_state.h"
#include "music/song.h"

namespace {

using namespace vesk::music;

constexpr int Channels = MaxChannels;
constexpr int Rows = 64;

// A song built in place: one 64-row pattern, four instruments with one looped sample each.
struct BusySong {
    Song song;
    std::vector<Cell> cells = std::vector<Cell>(Rows * Channels);
    Pattern pattern;
    std::array<Instrument, 4> instruments{};
    std::array<Sample, 4> samples{};
    std::vector<std::int16_t> data = std::vector<std::int16_t>(4096 + 8);

    explicit BusySong(bool linear) {
        // Effects that keep every later tick busy, with their parameters.
        static constexpr std::uint8_t Effects[][2] = {
            {0x4, 0x46}, {0x7, 0x84}, {0x0, 0x47}, {0xA, 0x21}, {0x3, 0x08}, {0x6, 0x12},
            {0x5, 0x21}, {0x1, 0x02}, {0x2, 0x02}, {0xE, 0x93}, {27, 0x92},  {29, 0x21},
            {25, 0x21},  {17, 0x01},  {0xE, 0xC3}, {0xE, 0xD1},
        };
        for (int row = 0; row < Rows; ++row) {
            for (int c = 0; c < Channels; ++c) {
                Cell& cell = cells[row * Channels + c];
                const int kind = (row + c) % 16;
                cell.note = static_cast<std::uint8_t>(25 + (row * 7 + c * 5) % 48);
                cell.instrument = static_cast<std::uint8_t>(1 + c % 4);
                cell.volume = static_cast<std::uint8_t>(row % 3 == 0 ? 0x30 + c % 16 : 0xB4);
                cell.effect = Effects[kind][0];
                cell.parameter = Effects[kind][1];
            }
        }
        pattern.rows = Rows;
        pattern.cells = cells.data();
        for (int i = 0; i < 4; ++i) {
            Sample& sample = samples[i];
            sample.data = data.data();
            sample.length = 4096;
            sample.loopStart = 1024;
            sample.loopLength = 3072;
            sample.loopMode = LoopForward;
            sample.volume = 48;
            sample.panning = 64 + 32 * i;
            sample.bitsPerSample = 16;
            Instrument& instrument = instruments[i];
            instrument.sampleCount = 1;
            for (Sample*& slot : instrument.samples) {
                slot = &EmptySample;
            }
            instrument.samples[0] = &sample;
            instrument.volumeEnvelope[0] = {0, 64};
            instrument.volumeEnvelope[1] = {20, 40};
            instrument.volumeEnvelope[2] = {60, 50};
            instrument.volumeEnvelope[3] = {200, 0};
            instrument.volumePointCount = 4;
            instrument.volumeSustainPoint = 2;
            instrument.volumeLoopStartPoint = 1;
            instrument.volumeLoopEndPoint = 2;
            instrument.volumeEnvelopeType = EnvelopeOn | EnvelopeSustain | EnvelopeLoop;
            instrument.panningEnvelope[0] = {0, 0};
            instrument.panningEnvelope[1] = {30, 64};
            instrument.panningPointCount = 2;
            instrument.panningEnvelopeType = EnvelopeOn;
            instrument.autoVibratoType = static_cast<std::uint8_t>(i);
            instrument.autoVibratoSweep = 10;
            instrument.autoVibratoDepth = 8;
            instrument.autoVibratoRate = 20;
            instrument.fadeOut = 512;
        }
        song.patterns = &pattern;
        song.instruments = instruments.data();
        song.songLength = 1;
        song.channelCount = Channels;
        song.referencedPatternCount = 1;
        song.patternArrayCount = 1;
        song.instrumentCount = 4;
        song.frequencyTableBits = linear ? 1 : 0;
        song.defaultSpeed = 4;
        song.defaultBpm = 130;
        song.initialGlobalVolume = 64;
    }
};

void SongTickOn32BusyChannels(benchmark::State& state) {
    auto busy = std::make_unique<BusySong>(state.range(0) == 1);
    auto replay = std::make_unique<ReplayState>();
    replay->settings.restartOrder = 0;
    ResetVoices(*replay, DefaultOutputRate);
    ResetReplay(busy->song);
    ResetChannels(*replay, Channels);
    for (auto _ : state) {
        SongTick(busy->song, *replay);
        benchmark::DoNotOptimize(replay->voices[0].step);
    }
    state.SetLabel(state.range(0) == 1 ? "linear table" : "Amiga table");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SongTickOn32BusyChannels)->Arg(1)->Arg(0);

// For scale: mixing the frames of one tick (848 at 130 BPM) with the voices the same replay
// keeps busy, twins fading out included.
void MixOneTickOf32BusyChannels(benchmark::State& state) {
    auto busy = std::make_unique<BusySong>(true);
    auto replay = std::make_unique<ReplayState>();
    replay->settings.restartOrder = 0;
    ResetVoices(*replay, DefaultOutputRate);
    ResetReplay(busy->song);
    ResetChannels(*replay, Channels);
    std::vector<float> block(2 * 2048);
    for (auto _ : state) {
        state.PauseTiming();
        SongTick(busy->song, *replay);
        state.ResumeTiming();
        MixVoices(replay->voices, RampFramesForRate(DefaultOutputRate), block.data(),
                  busy->song.samplesPerTick);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MixOneTickOf32BusyChannels);

}  // namespace

// The whole music player rendering through the virtual wave output, per minute of music, on
// modules built like a busy tracker song: every channel sounding all the time, notes every few
// rows, volume-column changes, vibrato and volume slides. The same modules, written out with
//   player_bench --write-modules DIR
// (comparison_22.xm and comparison_32.xm), let other players render the same music for a
// speed comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "music/audio_output.h"
#include "music/music_player.h"
#include "music/virtual_output.h"
#include "platform/clock.h"
#include "platform/virtual_wave_output.h"
#include "tests/support/xm_writer.h"

namespace {

constexpr int Patterns = 10;  // 10 × 64 rows × 5 ticks × 848 frames: 61.5 s
constexpr int Passes = 10;    // the order table plays them 10 times over: 615 s

// One period of 32 + 8·(kind % 5) samples holds 1 + kind % 6 harmonics and repeats 40 + 13·kind
// times. For kind 2 that gives a period of 48, a length of 48 × 66 = 3168, three harmonics and a
// forward loop from 384 over 2784 samples.
vesk::test::XmSample Tone(int kind) {
    vesk::test::XmSample sample;
    sample.sixteenBit = true;
    const int period = 32 + 8 * (kind % 5);  // samples per cycle
    const int length = period * (40 + 13 * kind);
    for (int i = 0; i < length; ++i) {
        const double phase = 2.0 * M_PI * i / period;
        double value = 0.0;
        for (int harmonic = 1; harmonic <= 1 + kind % 6; ++harmonic) {
            value += std::sin(phase * harmonic) / harmonic;
        }
        // The divisor grows with the number of harmonics added, so the larger sums get a larger
        // scale-down. Kind 0 is a single sine peaking at 12000.
        sample.values.push_back(
            static_cast<std::int16_t>(12000.0 * value / (1.0 + 0.3 * (kind % 6))));
    }
    sample.loop = kind % 3 == 0 ? vesk::test::XmLoop::PingPong : vesk::test::XmLoop::Forward;
    sample.loopStart = static_cast<std::uint32_t>(period * 8);
    sample.loopLength = static_cast<std::uint32_t>(length - period * 8);
    // For kinds 0 to 7 this gives pannings of 40 to 201, within one byte.
    sample.panning = static_cast<std::uint8_t>(40 + 23 * kind);
    sample.volume = 48;
    return sample;
}

std::vector<std::uint8_t> ComparisonModule(int channels) {
    vesk::test::XmModule module;
    module.channels = static_cast<std::uint16_t>(channels);
    module.defaultSpeed = 5;
    module.defaultBpm = 130;
    // The order list is rebuilt from empty below: Passes copies of 0 to Patterns − 1.
    module.orders.clear();
    const int scale[] = {0, 2, 3, 5, 7, 8, 10, 12};
    for (int p = 0; p < Patterns; ++p) {
        vesk::test::XmPattern pattern;
        for (int c = 0; c < channels; ++c) {
            // Channel c plays a note every 2 to 5 rows. For c = 5, every is 3, so notes fall on
            // rows 0, 3, … 63.
            const int every = 2 + c % 4;
            for (int row = 0; row < 64; ++row) {
                vesk::test::XmCell cell;
                if (row % every == 0) {
                    // The base note is raised by 0, 12 or 24 semitones by c % 3, and the scale
                    // step moves with row, pattern and channel. For p = 0, c = 5 and row 6, this
                    // is 37 + 24 + scale[7] = 73.
                    cell.note = static_cast<std::uint8_t>(37 + 12 * (c % 3) +
                                                          scale[(row / every + p + c) % 8]);
                    cell.instrument = static_cast<std::uint8_t>(1 + c % 8);
                    // A volume-column byte 0x10 + v sets volume v. Here v runs from 24 to 64,
                    // because the modulo term spans 0 to 40.
                    cell.volume = static_cast<std::uint8_t>(0x10 + 24 + (row * 7 + c * 5) % 41);
                } else if (c % 3 == 0) {
                    cell.effect = 4;  // vibrato
                    cell.parameter = 0x46;
                } else if (c % 3 == 1) {
                    cell.effect = 0xA;  // volume slide down
                    cell.parameter = 0x01;
                }
                pattern.Set(row, c, channels, cell);
            }
        }
        module.patterns.push_back(pattern);
    }
    for (int pass = 0; pass < Passes; ++pass) {
        for (int p = 0; p < Patterns; ++p) {
            module.orders.push_back(static_cast<std::uint8_t>(p));
        }
    }
    for (int kind = 0; kind < 8; ++kind) {
        // Eight instruments cover the numbers 1 + c % 8 used in the cells.
        module.instruments.push_back(vesk::test::SimpleInstrument(Tone(kind)));
    }
    return vesk::test::WriteXm(module);
}

// One minute of music through the real player, pumped as vesk-capture pumps it.
void BM_PlayerMinute(benchmark::State& state) {
    const std::vector<std::uint8_t> module = ComparisonModule(static_cast<int>(state.range(0)));
    constexpr std::uint64_t Minute = 60ull * vesk::music::OutputRate;
    for (auto _ : state) {
        // Everything is built inside the loop, so each iteration starts the song afresh and also
        // times player construction and Start.
        vesk::platform::VirtualWaveOutput device;
        vesk::platform::VirtualClock clock;
        vesk::music::AudioOutput output;
        vesk::music::MusicDevices devices;
        devices.waveOutput = &device;
        devices.output = &output;
        devices.pump = vesk::music::AudioPump::Manual;
        devices.startWaitSeconds = 0.0;
        vesk::music::MusicPlayer player(module.data(), module.size(), clock, devices);
        player.Start();
        vesk::music::PlayVirtualOutput(output, device, Minute);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Minute));
    state.SetLabel("items: output frames");
}
BENCHMARK(BM_PlayerMinute)->Arg(22)->Arg(32)->Unit(benchmark::kMillisecond);

int WriteModules(const char* directory) {
    for (int channels : {22, 32}) {
        const auto path =
            std::filesystem::path(directory) / ("comparison_" + std::to_string(channels) + ".xm");
        const std::vector<std::uint8_t> bytes = ComparisonModule(channels);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Checked after the write, the stream state catches a failed open as well as a failed
        // write. Either one returns 1 and leaves any later file unwritten.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Only exactly "--write-modules DIR" is handled here. Every other argument list goes to Google
    // Benchmark's own flag parsing.
    if (argc == 3 && std::strcmp(argv[1], "--write-modules") == 0) {
        return WriteModules(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

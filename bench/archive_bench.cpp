// The archive's share of start-up: parsing the embedded archive, decoding a 256 × 256 palette
// picture, and every chunk built through FindAsset (all recipes and the pictures they paste).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/picture_decoder.h"
#include "assets/picture_encoder.h"
#include "data/embedded.h"

namespace {

using namespace vesk::assets;

void ParseShippedArchive(benchmark::State& state) {
    const auto archive = vesk::data::FindEmbedded("archive.bin");
    for (auto _ : state) {
        AssetDirectory directory;
        ParseArchive(directory, archive);
        benchmark::DoNotOptimize(directory.records.data());
    }
}
BENCHMARK(ParseShippedArchive);

// A picture like the shipped ones: 16 colours, about one row in five repeating an earlier one.
void DecodePalettePicture(benchmark::State& state) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(65536);
    for (int y = 0; y < 256; ++y) {
        const int copy = y > 0 && random() % 5 == 0 ? static_cast<int>(random() % y) : -1;
        for (int x = 0; x < 256; ++x) {
            pixels[y * 256 + x] = copy >= 0 ? pixels[copy * 256 + x] : 0xFF000000u + random() % 16;
        }
    }
    const auto payload = *EncodePicture(256, 256, pixels);
    for (auto _ : state) {
        AssetRecord record;
        record.payload = payload;
        DecodePicture(record);
        benchmark::DoNotOptimize(record.pixels.data());
    }
}
BENCHMARK(DecodePalettePicture)->Unit(benchmark::kMicrosecond);

void BuildEveryChunk(benchmark::State& state) {
    BuildCosineTable();
    const auto archive = vesk::data::FindEmbedded("archive.bin");
    for (auto _ : state) {
        AssetDirectory directory;
        ParseArchive(directory, archive);
        for (std::size_t i = 0; i < directory.records.size(); ++i) {
            FindAsset(directory, directory.records[i].tag);
        }
        benchmark::DoNotOptimize(directory.records.data());
    }
}
BENCHMARK(BuildEveryChunk)->Unit(benchmark::kMillisecond);

}  // namespace

// Texture generation: each shipped recipe alone, all 13 in archive order, and the embedded
// archive as start-up builds it (pictures decoded, recipes run). The single recipes paste a
// generated 256 × 256 picture (its content does not change the cost).
// Run: nice build/bench/texgen_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "assets/archive.h"
#include "assets/recipe.h"
#include "data/embedded.h"
#include "tests/support/shipped_recipes.h"

namespace {

using namespace vesk;

std::vector<std::uint32_t> BandPicture() {
    std::vector<std::uint32_t> pixels(assets::ImagePixels);
    for (int i = 0; i < assets::ImagePixels; ++i) {
        pixels[i] = (((i & 255) + (i >> 8)) / 32 % 2) ? 0xFFC08040u : 0xFF2040E0u;
    }
    return pixels;
}

const assets::PictureLookup& Pictures() {
    static const std::vector<std::uint32_t> pixels = BandPicture();
    static const assets::PictureLookup lookup = [](assets::AssetTag) {
        return assets::PictureView{pixels.data(), 256, 256};
    };
    return lookup;
}

void BM_Recipe(benchmark::State& state, std::string_view name) {
    auto workspace = std::make_unique<assets::GeneratorWorkspace>();
    const auto payload = test::ShippedRecipePayload(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(assets::RunRecipe(*workspace, payload, Pictures()).pixels[0]);
    }
}

void BM_AllRecipes(benchmark::State& state) {
    auto workspace = std::make_unique<assets::GeneratorWorkspace>();
    std::vector<std::vector<std::uint8_t>> payloads;
    for (std::string_view name : test::ShippedRecipeNames) {
        payloads.push_back(test::ShippedRecipePayload(name));
    }
    for (auto _ : state) {
        for (const auto& payload : payloads) {
            benchmark::DoNotOptimize(assets::RunRecipe(*workspace, payload, Pictures()).pixels[0]);
        }
    }
}

// Parse the embedded archive and build every recipe chunk with the pictures it names.
void BM_ShippedArchive(benchmark::State& state) {
    const auto bytes = data::FindEmbedded("archive.bin");
    for (auto _ : state) {
        assets::AssetDirectory directory;
        assets::ParseArchive(directory, bytes);
        std::vector<assets::AssetTag> recipes;
        for (const auto& record : directory.records) {
            if (record.type == assets::RecipeChunk)
                recipes.push_back(record.tag);
        }
        for (assets::AssetTag tag : recipes)
            benchmark::DoNotOptimize(assets::FindAsset(directory, tag));
    }
}

const bool registered = [] {
    for (std::string_view name : test::ShippedRecipeNames) {
        benchmark::RegisterBenchmark(("BM_Recipe/" + std::string(name)).c_str(), BM_Recipe, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_AllRecipes", BM_AllRecipes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShippedArchive", BM_ShippedArchive)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

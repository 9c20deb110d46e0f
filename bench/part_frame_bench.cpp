// Whole part frames through the real layers (wave floor, torus, tubes, page, and a flash when one
// is due) with the show's textures, at 640 × 480, 1920 × 1080 and 3840 × 2160 (wall time and
// processor time of all threads); and the per-frame vertex work of the two deforming layers
// alone. The page text is not drawn (no font is built here: it would install the font file
// into the user's folder); the device benchmark covers text.
#include <benchmark/benchmark.h>

#include <memory>

#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/texture_table.h"
#include "data/embedded.h"
#include "platform/gfx/device.h"
#include "render/show_meshes.h"
#include "show/part_sequencer.h"
#include "show/tubes.h"
#include "show/wave_floor.h"

namespace {

using namespace vesk;

struct PartBench {
    explicit PartBench(int width, int height) {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = static_cast<std::uint32_t>(width);
        parameters.backBufferHeight = static_cast<std::uint32_t>(height);
        device = std::make_unique<gfx::Device>(parameters, nullptr);
        assets::BuildCosineTable();
        assets::ParseArchive(archive, data::FindEmbedded("archive.bin"));
        assets::BuildTextureTable(textures, archive, *device);
        render::BuildShowMeshes(*device, tube, torus, floor, camera);
        scene.device = device.get();
        scene.area = {static_cast<float>(width), static_cast<float>(height),
                      static_cast<float>(height)};
        scene.textures = &textures;
        scene.tube = &tube;
        scene.torus = &torus;
        scene.floor = &floor;
        scene.camera = camera.get();
        scene.viewportAspect = static_cast<float>(height) / static_cast<float>(width);
    }
    ~PartBench() { assets::ReleaseTextureTable(textures); }

    std::unique_ptr<gfx::Device> device;
    assets::AssetDirectory archive;
    assets::TextureTable textures;
    render::Mesh tube, torus, floor;
    std::unique_ptr<render::SceneCamera> camera;
    show::PartScene scene;
};

// Frames 1/30 s apart from the first part frame on; every 240th frame (8 s) is at row 0 of
// order 3, so about half the frames carry a flash.
void BM_PartFrame(benchmark::State& state) {
    PartBench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    show::PartState parts;
    const show::PageTexts& pages = show::TextPages();
    int frame = 0;
    for (auto _ : state) {
        const double t = 25.5 + (frame + 1) / 30.0;
        const int order = frame % 240 == 0 ? 3 : 1;
        bench.device->BeginScene();
        bench.device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f, 0);
        show::PartSequencer(bench.scene, parts, pages, t, 0, order);
        bench.device->EndScene();
        ++frame;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_DeformTube(benchmark::State& state) {
    PartBench bench(64, 64);
    double p = 1.0;
    for (auto _ : state) {
        show::DeformTube(bench.tube, p);
        benchmark::DoNotOptimize(bench.tube.workVertices.data());
        p += 1.0 / 30.0;
    }
}
BENCHMARK(BM_DeformTube);

void BM_WarpFloor(benchmark::State& state) {
    PartBench bench(64, 64);
    double p = 1.0;
    for (auto _ : state) {
        bench.floor.ResetWorkingCopy();
        show::WarpFloor(bench.floor, p);
        benchmark::DoNotOptimize(bench.floor.workVertices.data());
        p += 1.0 / 30.0;
    }
}
BENCHMARK(BM_WarpFloor);

}  // namespace

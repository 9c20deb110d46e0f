// The per-frame mesh work of the deforming layers: renormalising and uploading the tube
// (1,210 vertices, 2,400 triangles) and the floor (441 vertices, 800 triangles).
#include <benchmark/benchmark.h>

#include "platform/gfx/device.h"
#include "render/show_meshes.h"

namespace {

using vesk::render::Mesh;

// A 64 × 64 back buffer for each device this file creates; none of the benchmarks here draws to
// it.
vesk::gfx::PresentParameters SmallTarget() {
    vesk::gfx::PresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    return parameters;
}

struct ShowMeshes {
    vesk::gfx::Device device{SmallTarget(), nullptr};
    Mesh tube, torus, floor;
    std::unique_ptr<vesk::render::SceneCamera> camera;
    // BuildShowMeshes fills all three meshes and the camera, so the torus is built too, although
    // no benchmark here times it.
    ShowMeshes() { vesk::render::BuildShowMeshes(device, tube, torus, floor, camera); }
};

void BM_ComputeNormals(benchmark::State& state, Mesh ShowMeshes::*which) {
    ShowMeshes meshes;
    // The pointer to member picks tube or floor, so one function serves both BENCHMARK_CAPTURE
    // lines below.
    Mesh& mesh = meshes.*which;
    for (auto _ : state) {
        mesh.ComputeNormals();
        benchmark::DoNotOptimize(mesh.workVertices.data());
    }
    // Items are vertices, so the tube and floor rates compare per vertex.
    state.SetItemsProcessed(state.iterations() * mesh.vertexCount);
}
BENCHMARK_CAPTURE(BM_ComputeNormals, tube, &ShowMeshes::tube);
BENCHMARK_CAPTURE(BM_ComputeNormals, floor, &ShowMeshes::floor);

void BM_UploadTube(benchmark::State& state) {
    ShowMeshes meshes;
    for (auto _ : state) {
        meshes.tube.UploadVertices();
        meshes.tube.UploadIndices();
    }
    // The byte count takes 40 bytes per vertex and 2 per index.
    state.SetBytesProcessed(state.iterations() *
                            (meshes.tube.vertexCount * 40 + meshes.tube.indexCount * 2));
}
BENCHMARK(BM_UploadTube);

void BM_BuildShowMeshes(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so each iteration also times device creation and destruction.
        ShowMeshes meshes;
        benchmark::DoNotOptimize(meshes.tube.workVertices.data());
    }
}
BENCHMARK(BM_BuildShowMeshes);

}  // namespace

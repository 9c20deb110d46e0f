// Render state carries over between layers and frames, so the order of the layers is part of
// the look: the floor of the very first part frame sees the device defaults, every later one
// sees the lighting off and specular on that the torus and tubes leave behind (pinned by
// ShowThread.ClearsPurpleThroughTheTitleAndBlackAfter).
#include "show/part_sequencer.h"

#include "app/frame.h"
#include "render/scene_light.h"
#include "show/tag_flash.h"
#include "show/tubes.h"
#include "show/wave_floor.h"

namespace vesk::show {

namespace {

constexpr render::Vector3 CameraEye = {10.0f, -3.0f, 3.0f};
constexpr render::Vector3 CameraTarget = {0.0f, 0.0f, 0.0f};

void DrawTorus(const PartScene& scene, double p) {
    gfx::Device& device = *scene.device;
    app::SetLighting(device, true);
    app::SetCullMode(device, gfx::CullMode::None);
    render::SetSceneLight(device);
    // The vertex colour is the specular material colour too.
    device.SetRenderState(gfx::RenderState::SpecularMaterialSource, gfx::MaterialSource::Colour1);

    render::Mesh& torus = *scene.torus;
    PlaceTorus(torus, p);
    device.SetRenderState(gfx::RenderState::ShadeMode, gfx::ShadeMode::Flat);
    device.SetRenderState(gfx::RenderState::SpecularEnable, 1);
    device.SetRenderState(gfx::RenderState::ZEnable, 1);
    torus.Draw(device, true);
    app::SetLighting(device, false);
}

}  // namespace

bool IsFlashPoint(int row, int order) {
    return row == 0 && (order == 3 || order == 5 || order == 7);
}

bool TriggerFlash(PartState& state, double p, int row, int order) {
    if (!(state.flashUntil + FlashQuietSeconds < p) || !IsFlashPoint(row, order))
        return false;
    state.flashCount += 1;
    state.flashUntil = p + FlashSeconds;
    return true;
}

int FlashTagNumber(const PartState& state) {
    return state.flashCount % FlashTagCount;
}

void PartSequencer(const PartScene& scene, PartState& state, const PageTexts& pages, double t,
                   int row, int order) {
    gfx::Device& device = *scene.device;

    scene.camera->eye = CameraEye;
    scene.camera->target = CameraTarget;
    render::UpdateCamera(*scene.camera, device, scene.viewportAspect);
    device.SetRenderState(gfx::RenderState::FogEnable, 0);

    const double p = t - PartTimeOffset;
    DrawWavePlane(scene, p);
    DrawTorus(scene, p);
    DrawTubes(scene, p);

    PageState& page = state.pages;
    const float progress =
        TypeTextPage(page, scene, p - page.pageStart, 0.5f, 0.1f, CurrentPage(page, pages));
    TriggerFlash(state, p, row, order);
    AdvancePage(page, progress, p);

    if (p < state.flashUntil)
        DrawTagFlash(scene, p, FlashTagNumber(state));
}

}  // namespace vesk::show

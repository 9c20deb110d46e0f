// The scene light.
#include "render/scene_light.h"

#include <cmath>
#include <limits>

namespace vesk::render {

gfx::Light SceneLight() {
    gfx::Light light{};
    light.type = gfx::LightType::Point;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light.ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    light.position = {50.0f, 50.0f, 50.0f};
    // Effectively unlimited: the square root of the largest float, ≈ 1.8446743·10¹⁹.
    light.range =
        static_cast<float>(std::sqrt(static_cast<double>(std::numeric_limits<float>::max())));
    // About 99 % of the light still reaches the origin, 86.6 units away.
    light.attenuation0 = 1.0f;
    light.attenuation1 = 0.0001f;
    light.attenuation2 = 0.0f;
    return light;
}

void SetSceneLight(gfx::Device& device) {
    device.SetLight(0, SceneLight());
    device.LightEnable(0, true);
    device.SetRenderState(gfx::RenderState::Lighting, 1);
    device.SetRenderState(gfx::RenderState::ShadeMode, gfx::ShadeMode::Flat);
}

}  // namespace vesk::render

// The scene camera's matrices on the device, and the scene light.
#include "render/scene_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/scene_light.h"

namespace vesk::render {
namespace {

gfx::PresentParameters SmallTarget() {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 16;
    return parameters;
}

// EXPECT_TRUE is used because gtest's ASSERT macros are only allowed in functions returning void.
Matrix4 DeviceTransform(gfx::Device& device, gfx::TransformKind kind) {
    gfx::Matrix matrix{};
    EXPECT_TRUE(gfx::Succeeded(device.GetTransform(kind, &matrix)));
    // std::bit_cast compiles only if gfx::Matrix and Matrix4 have the same size.
    return std::bit_cast<Matrix4>(matrix);
}

// A bitwise comparison: the camera must produce exactly what LookAt and PerspectiveFov produce.
bool Same(const Matrix4& a, const Matrix4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SceneCamera, DefaultCameraLooksFromBehindAndAbove) {
    gfx::Device device(SmallTarget(), nullptr);
    SceneCamera camera;
    EXPECT_EQ(camera.fieldOfView, 1.5707964f);
    UpdateCamera(camera, device, 0.75f);

    Matrix4 view;
    // The default eye is (0, 2, −4), aimed at (0, 1, 0) with y as up.
    ASSERT_TRUE(LookAt(view, {0, 2, -4}, {0, 1, 0}, {0, 1, 0}));
    EXPECT_TRUE(Same(camera.view, view));
    EXPECT_TRUE(Same(camera.projection, PerspectiveFov(0.3f, 700.0f, HalfPi, 0.75f)));
    EXPECT_TRUE(Same(DeviceTransform(device, gfx::TransformKind::View), view));
    EXPECT_TRUE(Same(DeviceTransform(device, gfx::TransformKind::Projection), camera.projection));
    EXPECT_NEAR(camera.projection.m[0][0], 1.0f, 1e-6f);
    // 0.75 × π / 4 ≈ 0.589 rad, whose tangent is ≈ 0.6682, giving 1 / 0.6682 ≈ 1.4966.
    EXPECT_NEAR(camera.projection.m[1][1], 1.49661f, 1e-5f);
}

TEST(SceneCamera, FollowsEyeAndTargetWrittenByTheShow) {
    gfx::Device device(SmallTarget(), nullptr);
    SceneCamera camera;
    camera.eye = {10, -3, 3};
    camera.target = {0, 0, 0};
    UpdateCamera(camera, device, 480.0f / 640.0f);
    const Vector3 target =
        TransformPoint({0, 0, 0}, DeviceTransform(device, gfx::TransformKind::View));
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    // This is the same shortened result as the LookAt test for this eye, showing the camera goes
    // through LookAt.
    EXPECT_NEAR(target.y, 0.006f, 0.002f);
    EXPECT_NEAR(target.z, 10.85f, 0.01f);
}

TEST(SceneLight, WhitePointLightThatBarelyFades) {
    const gfx::Light light = SceneLight();
    EXPECT_EQ(light.type, gfx::LightType::Point);
    EXPECT_EQ(light.diffuse.r, 1.0f);
    EXPECT_EQ(light.diffuse.a, 1.0f);
    EXPECT_EQ(light.specular.g, 1.0f);
    EXPECT_EQ(light.ambient.b, 0.0f);
    EXPECT_EQ(light.position.x, 50.0f);
    EXPECT_EQ(light.position.z, 50.0f);
    EXPECT_NEAR(light.range, 1.8446743e19f, 1e12f);
    const float distance = std::sqrt(3.0f) * 50.0f;  // to the origin
    const float attenuation = 1.0f / (light.attenuation0 + light.attenuation1 * distance +
                                      light.attenuation2 * distance * distance);
    // The three attenuation terms together divide the light by only about 1 % at this distance.
    EXPECT_NEAR(attenuation, 0.99f, 0.002f);
}

TEST(SceneLight, TurnsLightingOnWithFlatShading) {
    gfx::Device device(SmallTarget(), nullptr);
    // Lighting is switched off first, so the check proves SetSceneLight turns it back on.
    device.SetRenderState(gfx::RenderState::Lighting, 0);
    SetSceneLight(device);
    std::uint32_t lighting = 0, shade = 0;
    device.GetRenderState(gfx::RenderState::Lighting, &lighting);
    device.GetRenderState(gfx::RenderState::ShadeMode, &shade);
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(shade, gfx::StateValue(gfx::ShadeMode::Flat));
}

}  // namespace
}  // namespace vesk::render

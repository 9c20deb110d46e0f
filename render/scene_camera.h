// The camera the show's 3D scenes are seen with. The show writes eye and target, then
// UpdateCamera turns them into the projection and view matrices on the device, once a frame.
#pragma once

#include "platform/gfx/device.h"
#include "render/matrix4.h"
#include "render/vector3.h"

namespace vesk::render {

constexpr float CameraNearPlane = 0.3f;
constexpr float CameraFarPlane = 700.0f;
constexpr Vector3 CameraUpHint = {0.0f, 1.0f, 0.0f};

struct SceneCamera {
    SceneCamera();

    Matrix4 projection;  // last projection built (identity before the first update)
    Matrix4 view;        // last view built (identity before the first update)
    Vector3 eye = {0.0f, 2.0f, -4.0f};
    Vector3 target = {0.0f, 1.0f, 0.0f};
    float fieldOfView = HalfPi;  // horizontal, radians
};

// Builds projection (for viewportAspect = viewport height / width) and view from the camera's
// current fields, then sets projection and view on the device. When LookAt cannot build a
// view, the previous one is kept.
void UpdateCamera(SceneCamera& camera, gfx::Device& device, float viewportAspect);

}  // namespace vesk::render

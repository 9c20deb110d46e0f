// SceneCamera construction and its per-frame update.
#include "render/scene_camera.h"

namespace vesk::render {

SceneCamera::SceneCamera() {
    // Both start as identity, so a view that LookAt cannot build on the first update stays
    // identity.
    Identity(projection);
    Identity(view);
}

void UpdateCamera(SceneCamera& camera, gfx::Device& device, float viewportAspect) {
    // Rebuilt on every call, so a new fieldOfView or aspect shows from the next update on.
    camera.projection =
        PerspectiveFov(CameraNearPlane, CameraFarPlane, camera.fieldOfView, viewportAspect);
    LookAt(camera.view, camera.eye, camera.target, CameraUpHint);
    device.SetTransform(gfx::TransformKind::Projection, ToDevice(camera.projection));
    device.SetTransform(gfx::TransformKind::View, ToDevice(camera.view));
}

}  // namespace vesk::render

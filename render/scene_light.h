// The single light of the show's lit meshes: a white point light far up and to the side.
#pragma once

#include "platform/gfx/device.h"

namespace vesk::render {

// Light 0 as SetSceneLight sets it.
gfx::Light SceneLight();

// Sets light 0, enables it, turns lighting on and selects flat shading (which stays until a
// layer sets another shade mode).
void SetSceneLight(gfx::Device& device);

}  // namespace vesk::render

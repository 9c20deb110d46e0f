// The show's three meshes and its camera, built once during the loading screen.
#pragma once

#include <memory>

#include "platform/gfx/device.h"
#include "render/mesh.h"
#include "render/scene_camera.h"

namespace vesk::render {

// The show's instances: the meshes are constructed empty at process start, the camera is
// created by BuildShowMeshes.
extern Mesh TubeMesh;   // 10 × 120 cylinder, radius 1, height 25, grey; deformed every frame
extern Mesh TorusMesh;  // 15 × 15 torus, outer radius 4, tube radius 1.4, red
extern Mesh FloorMesh;  // 20 × 20 plane, 30 along x by 20 along z, white; deformed every frame
extern std::unique_ptr<SceneCamera> ShowCamera;

constexpr std::uint32_t TubeColour = 0xFFBBBBBB;
constexpr std::uint32_t TorusColour = 0xFFFF5B5B;

// Creates the camera and builds, scales and colours the three meshes. The torus and the floor
// are uploaded; the tube's GPU copy keeps the unit generator output, because the tube layer
// rewrites and uploads its working copy before every draw.
void BuildShowMeshes(gfx::Device& device, Mesh& tube, Mesh& torus, Mesh& floor,
                     std::unique_ptr<SceneCamera>& camera);

// The same, on the show's instances.
void BuildShowMeshes(gfx::Device& device);

}  // namespace vesk::render

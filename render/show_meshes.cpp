// Building the show's meshes and camera.
#include "render/show_meshes.h"

#include "render/mesh_generators.h"

namespace vesk::render {

Mesh TubeMesh;
Mesh TorusMesh;
Mesh FloorMesh;
std::unique_ptr<SceneCamera> ShowCamera;

void BuildShowMeshes(gfx::Device& device, Mesh& tube, Mesh& torus, Mesh& floor,
                     std::unique_ptr<SceneCamera>& camera) {
    // A fresh camera replaces any previous one, with its fields back at their defaults.
    camera = std::make_unique<SceneCamera>();

    BuildCylinder(tube, device, 10, 120);
    for (MeshVertex& vertex : tube.restVertices) {
        // Radius 0.5 becomes 1, and height 1 becomes 25, with y from −12.5 to 12.5.
        vertex.position.x *= 2.0f;
        vertex.position.y *= 25.0f;
        vertex.position.z *= 2.0f;
        vertex.diffuse = TubeColour;
    }
    // Only the working copy is refreshed; nothing is uploaded here.
    tube.ResetWorkingCopy();

    BuildTorus(torus, device, 15, 15, 0.35f);
    for (MeshVertex& vertex : torus.restVertices) {
        Scale(vertex.position, 4.0f);
        vertex.diffuse = TorusColour;
    }
    torus.ResetWorkingCopy();
    // Uploaded again because BuildTorus already uploaded the unit-size shape.
    torus.UploadVertices();
    torus.UploadIndices();

    BuildPlane(floor, device, 20, 20);
    for (MeshVertex& vertex : floor.restVertices) {
        vertex.position.x *= 30.0f;
        vertex.position.z *= 20.0f;
        // Undoes FillGrid's mirroring, so column c's u is back at about c/20.
        vertex.u = 1.0f - vertex.u;
    }
    floor.ResetWorkingCopy();
    floor.UploadVertices();
    floor.UploadIndices();
}

void BuildShowMeshes(gfx::Device& device) {
    BuildShowMeshes(device, TubeMesh, TorusMesh, FloorMesh, ShowCamera);
}

}  // namespace vesk::render

// The show's meshes and camera as BuildShowMeshes leaves them.
#include "render/show_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vesk::render {
namespace {

// A 16 x 16 back buffer is enough, because these tests read vertex buffers and the camera but
// never pixels.
gfx::PresentParameters SmallTarget() {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 16;
    return parameters;
}

// The vertices the mesh's GPU buffer holds.
std::vector<MeshVertex> GpuVertices(const Mesh& mesh) {
    // The copy is sized from vertexCount, so exactly that many vertices are read back. If the
    // buffer is missing or Lock fails, the vector is returned as constructed and nothing is
    // copied.
    std::vector<MeshVertex> vertices(static_cast<std::size_t>(mesh.vertexCount));
    void* data = nullptr;
    EXPECT_NE(mesh.vertexBuffer, nullptr);
    if (mesh.vertexBuffer && gfx::Succeeded(mesh.vertexBuffer->Lock(0, 0, &data))) {
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(MeshVertex));
        mesh.vertexBuffer->Unlock();
    }
    return vertices;
}

struct Extent {
    // Each bound starts beyond any real coordinate, so the first vertex replaces all six. An empty
    // list leaves these values in place.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // This is the distance from the Y axis in the XZ plane, the radius that the tube and the torus
    // are checked by.
    float maxAxisDistance = 0;
};

Extent Measure(const std::vector<MeshVertex>& vertices) {
    Extent e;
    for (const MeshVertex& v : vertices) {
        const Vector3 p = v.position;
        e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
        e.minZ = std::min(e.minZ, p.z), e.maxZ = std::max(e.maxZ, p.z);
        // For example, a vertex at (3, 0, 4) gives a distance of 5.
        e.maxAxisDistance = std::max(e.maxAxisDistance, std::sqrt(p.x * p.x + p.z * p.z));
    }
    return e;
}

class ShowMeshesTest : public ::testing::Test {
  protected:
    // Every test gets freshly built meshes and a fresh camera, so no test sees another test's
    // changes.
    void SetUp() override { BuildShowMeshes(device, tube, torus, floor, camera); }

    gfx::Device device{SmallTarget(), nullptr};
    Mesh tube, torus, floor;
    std::unique_ptr<SceneCamera> camera;
};

TEST_F(ShowMeshesTest, SizesColoursAndExtents) {
    struct Case {
        const char* name;
        const Mesh& mesh;
        int vertices, indices;
        std::uint32_t colour;
    };
    // The floor's counts fit a 21 x 21 grid: 20 x 20 quads, two triangles each, three indices
    // each, gives 2400. The torus fits 15 x 15 the same way: 225 vertices and 1350 indices.
    const Case cases[] = {{"tube", tube, 1210, 7200, 0xFFBBBBBB},
                          {"torus", torus, 225, 1350, 0xFFFF5B5B},
                          {"floor", floor, 441, 2400, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.mesh.built);
        EXPECT_EQ(c.mesh.vertexCount, c.vertices);
        EXPECT_EQ(c.mesh.indexCount, c.indices);
        // An ASSERT stops at the first wrong colour rather than reporting every vertex.
        for (const MeshVertex& v : c.mesh.restVertices)
            ASSERT_EQ(v.diffuse, c.colour);
        // Right after building, the rest and work copies are byte-identical, since nothing has
        // moved a vertex yet.
        EXPECT_EQ(std::memcmp(c.mesh.restVertices.data(), c.mesh.workVertices.data(),
                              c.mesh.restVertices.size() * sizeof(MeshVertex)),
                  0);
    }

    const Extent t = Measure(tube.restVertices);
    EXPECT_NEAR(t.minY, -12.5f, 1e-5f);
    EXPECT_NEAR(t.maxY, 12.5f, 1e-5f);
    // The tube has radius 1 and a height of 25, centred on the origin.
    EXPECT_NEAR(t.maxAxisDistance, 1.0f, 1e-5f);

    const Extent r = Measure(torus.restVertices);
    EXPECT_NEAR(r.maxAxisDistance, 4.0f, 1e-5f);
    // No vertex lies at the exact top of the tube circle. The highest one is at step 4 of 15
    // around it, so maxY is 1.4·sin(2π·4/15), just under 1.4.
    EXPECT_NEAR(r.maxY, 1.4f * std::sin(2 * M_PI * 4 / 15), 1e-5);  // tube radius 1.4

    const Extent f = Measure(floor.restVertices);
    EXPECT_NEAR(f.minX, -15.0f, 1e-5f);
    EXPECT_NEAR(f.maxX, 15.0f, 1e-5f);
    EXPECT_NEAR(f.minZ, -10.0f, 1e-5f);
    EXPECT_NEAR(f.maxZ, 10.0f, 1e-5f);
    // The floor lies exactly on y = 0, so exact equality is used here.
    EXPECT_EQ(f.minY, 0.0f);
    EXPECT_EQ(f.maxY, 0.0f);
    // The floor's u runs the other way round from the plain plane's: u = c / 20.
    EXPECT_EQ(floor.restVertices[0].u, 0.0f);
    // One row holds 21 vertices: index 20 ends the first row with u = 20/20 = 1, and index 5 gives
    // 5/20 = 0.25.
    EXPECT_EQ(floor.restVertices[20].u, 1.0f);
    EXPECT_NEAR(floor.restVertices[5].u, 0.25f, 1e-6f);
}

// The tube is rewritten and uploaded by its layer before each draw, so its GPU copy is left
// as the generator made it; the torus and the floor are uploaded scaled.
TEST_F(ShowMeshesTest, GpuCopies) {
    const std::vector<MeshVertex> tubeGpu = GpuVertices(tube);
    const Extent t = Measure(tubeGpu);
    // The GPU copy is a unit tube of radius 0.5 and height 1, and it is white, unlike the grey
    // rest vertices of radius 1 and height 25.
    EXPECT_NEAR(t.maxAxisDistance, 0.5f, 1e-6f);
    EXPECT_NEAR(t.minY, -0.5f, 1e-6f);
    EXPECT_NEAR(t.maxY, 0.5f, 1e-6f);
    for (const MeshVertex& v : tubeGpu)
        ASSERT_EQ(v.diffuse, 0xFFFFFFFFu);

    for (const Mesh* mesh : {&torus, &floor}) {
        const std::vector<MeshVertex> gpu = GpuVertices(*mesh);
        EXPECT_EQ(
            std::memcmp(gpu.data(), mesh->workVertices.data(), gpu.size() * sizeof(MeshVertex)), 0);
    }
}

TEST_F(ShowMeshesTest, CameraStartsAtItsInitialPlace) {
    // ASSERT is used so that a null camera stops the test before the lines below dereference it.
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->eye.y, 2.0f);
    EXPECT_EQ(camera->eye.z, -4.0f);
    EXPECT_EQ(camera->target.y, 1.0f);
    EXPECT_EQ(camera->fieldOfView, HalfPi);
}

}  // namespace
}  // namespace vesk::render

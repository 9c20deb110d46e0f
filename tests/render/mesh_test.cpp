// Mesh: normals, working copy, upload and the draw call's state.
#include "render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "render/mesh_generators.h"

namespace vesk::render {
namespace {

constexpr int Side = 32;

gfx::PresentParameters SmallTarget() {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = Side;
    parameters.backBufferHeight = Side;
    return parameters;
}

std::vector<std::uint32_t> BackBuffer(gfx::Device& device) {
    std::vector<std::uint32_t> pixels(Side * Side);
    device.ReadBackBuffer(pixels.data());
    return pixels;
}

std::uint32_t CullMode(gfx::Device& device) {
    std::uint32_t value = 0;
    device.GetRenderState(gfx::RenderState::CullMode, &value);
    return value;
}

// Turns the normal of vertex (ring, segment) back by the ring's angle about y.
Vector3 UnturnedNormal(const Mesh& torus, int ring, int segments, int rings) {
    const float angle = -TwoPi * static_cast<float>(ring) / static_cast<float>(rings);
    return TransformPoint(torus.workVertices[ring * segments].normal, RotationY(angle));
}

TEST(ComputeNormals, FlatPlaneGivesUpNormalsShortenedByTheFastNormalisation) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildPlane(mesh, device, 5, 3);
    for (MeshVertex& vertex : mesh.workVertices)
        vertex.normal = {9, 9, 9};
    mesh.ComputeNormals();
    for (const MeshVertex& vertex : mesh.workVertices) {
        EXPECT_EQ(vertex.normal.x, 0.0f);
        EXPECT_EQ(vertex.normal.z, 0.0f);
        EXPECT_LE(vertex.normal.y, 1.0f);
        EXPECT_GE(vertex.normal.y, 1.0f - 0.0018f);
    }
}

// The torus repeats itself ring by ring about y; when the grid is closed through shared seam
// vertices, the computed normals repeat too, the seam rings included, and stay close to the
// exact normals of the surface.
TEST(ComputeNormals, SmoothAcrossTheSeamsOfATorus) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildTorus(mesh, device, 15, 15, 0.35f);
    mesh.ComputeNormals();
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 15; ++j) {
            const MeshVertex& vertex = mesh.workVertices[i * 15 + j];
            EXPECT_GT(Dot(vertex.normal, mesh.restVertices[i * 15 + j].normal), 0.97f)
                << i << "," << j;
        }
        const Vector3 first = mesh.workVertices[0].normal;
        const Vector3 unturned = UnturnedNormal(mesh, i, 15, 15);
        EXPECT_NEAR(unturned.x, first.x, 1e-4f) << "ring " << i;
        EXPECT_NEAR(unturned.y, first.y, 1e-4f) << "ring " << i;
        EXPECT_NEAR(unturned.z, first.z, 1e-4f) << "ring " << i;
    }
    // Segment 0 and the last segment meet at the seam of the tube's cross-section: mirror
    // images of each other about the outer equator.
    const Vector3 last = mesh.workVertices[14].normal, second = mesh.workVertices[1].normal;
    EXPECT_GT(Dot(last, second), 0.0f);
}

TEST(ComputeNormals, IgnoresTrailingIndicesAndLeavesUnusedVerticesZero) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    mesh.AllocateVertices(device, 4);
    mesh.AllocateIndices(device, 5);
    mesh.restVertices[0].position = {0, 0, 0};
    mesh.restVertices[1].position = {1, 0, 0};
    mesh.restVertices[2].position = {0, 0, 1};
    mesh.restVertices[3].position = {0, 5, 0};
    mesh.indices = {0, 2, 1, 3, 0};
    mesh.ResetWorkingCopy();
    mesh.ComputeNormals();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(mesh.workVertices[i].normal.y, -1.0f, 0.0018f);
    const Vector3 unused = mesh.workVertices[3].normal;
    EXPECT_EQ(unused.x, 0.0f);
    EXPECT_EQ(unused.y, 0.0f);
    EXPECT_EQ(unused.z, 0.0f);
}

TEST(Mesh, ResetWorkingCopyRestoresTheRestShape) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildCylinder(mesh, device, 4, 2);
    for (MeshVertex& vertex : mesh.workVertices) {
        Scale(vertex.position, 3.0f);
        vertex.diffuse = 0;
    }
    mesh.ResetWorkingCopy();
    ASSERT_EQ(mesh.workVertices.size(), mesh.restVertices.size());
    EXPECT_EQ(std::memcmp(mesh.workVertices.data(), mesh.restVertices.data(),
                          mesh.restVertices.size() * sizeof(MeshVertex)),
              0);
}

TEST(Mesh, ConstructedEmptyWithIdentityWorld) {
    const Mesh mesh;
    EXPECT_FALSE(mesh.built);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.indexCount, 0);
    EXPECT_EQ(mesh.vertexBuffer, nullptr);
    EXPECT_EQ(mesh.indexBuffer, nullptr);
    Matrix4 identity;
    Identity(identity);
    EXPECT_EQ(std::memcmp(&mesh.world, &identity, sizeof(Matrix4)), 0);
}

TEST(Mesh, UploadCopiesTheWorkingCopyAndTheIndices) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildPlane(mesh, device, 2, 2);
    ASSERT_NE(mesh.vertexBuffer, nullptr);
    ASSERT_NE(mesh.indexBuffer, nullptr);
    EXPECT_EQ(mesh.vertexBuffer->Size(), 9u * 40u);
    EXPECT_EQ(mesh.indexBuffer->Size(), 24u * 2u);
    for (MeshVertex& vertex : mesh.workVertices)
        vertex.diffuse = 0xFF123456;
    mesh.indices[0] = 7;
    mesh.UploadVertices();
    mesh.UploadIndices();

    void* data = nullptr;
    ASSERT_TRUE(gfx::Succeeded(mesh.vertexBuffer->Lock(0, 0, &data)));
    EXPECT_EQ(std::memcmp(data, mesh.workVertices.data(), 9 * sizeof(MeshVertex)), 0);
    mesh.vertexBuffer->Unlock();
    ASSERT_TRUE(gfx::Succeeded(mesh.indexBuffer->Lock(0, 0, &data)));
    EXPECT_EQ(std::memcmp(data, mesh.indices.data(), 24 * sizeof(std::uint16_t)), 0);
    mesh.indexBuffer->Unlock();
}

// Unlit and untransformed, a plane of one cell rewritten to fill the clip rectangle at depth
// 0.5 as two green triangles, in a device that is inside a scene (it draws only there).
class ClipSquare : public ::testing::Test {
  protected:
    void SetUp() override {
        device.BeginScene();
        device.SetRenderState(gfx::RenderState::Lighting, 0);
        device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
        BuildPlane(mesh, device, 1, 1);
        for (MeshVertex& vertex : mesh.workVertices) {
            vertex.position = {vertex.position.x * 2.0f, vertex.position.z * 2.0f, 0.5f};
            vertex.diffuse = 0xFF00FF00;
        }
        mesh.UploadVertices();
    }

    int CoveredAfterDraw(bool keepCullMode) {
        device.Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f, 0);
        mesh.Draw(device, keepCullMode);
        int covered = 0;
        for (std::uint32_t pixel : BackBuffer(device))
            covered += (pixel & 0xFFFFFF) == 0x00FF00;
        return covered;
    }

    gfx::Device device{SmallTarget(), nullptr};
    Mesh mesh;
};

TEST_F(ClipSquare, DrawsWholeTrianglesOnly) {
    EXPECT_EQ(CoveredAfterDraw(true), Side * Side);
    mesh.indexCount = 5;
    const int half = CoveredAfterDraw(true);
    EXPECT_GT(half, Side * Side / 2 - Side);
    EXPECT_LT(half, Side * Side / 2 + Side);
    mesh.indexCount = 2;
    EXPECT_EQ(CoveredAfterDraw(true), 0);
}

TEST_F(ClipSquare, CullModeIsSetToClockwiseUnlessKept) {
    const auto none = gfx::StateValue(gfx::CullMode::None);
    mesh.Draw(device, true);
    EXPECT_EQ(CullMode(device), none);
    mesh.Draw(device, false);
    EXPECT_EQ(CullMode(device), gfx::StateValue(gfx::CullMode::Clockwise));
}

// Not built: the world matrix is set, and nothing else happens (no draw, no cull change).
TEST_F(ClipSquare, UnbuiltMeshOnlySetsItsWorldMatrix) {
    Mesh empty;
    for (Mesh* unbuilt : {&mesh, &empty}) {
        unbuilt->built = false;
        Identity(unbuilt->world);
        unbuilt->world.m[3][2] = 0.25f;
        device.SetTransform(gfx::TransformKind::World, {});
        const auto none = gfx::StateValue(gfx::CullMode::None);
        device.SetRenderState(gfx::RenderState::CullMode, none);
        device.Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f, 0);
        unbuilt->Draw(device, false);

        gfx::Matrix world{};
        ASSERT_TRUE(gfx::Succeeded(device.GetTransform(gfx::TransformKind::World, &world)));
        EXPECT_EQ(std::memcmp(&world, &unbuilt->world, sizeof(world)), 0);
        EXPECT_EQ(CullMode(device), none);
        for (std::uint32_t pixel : BackBuffer(device))
            ASSERT_EQ(pixel & 0xFFFFFF, 0u);
    }
}

// A built mesh whose GPU buffers are missing (their creation failed) skips its uploads and
// its draw call, keeping the state calls.
TEST_F(ClipSquare, MissingBuffersNeverFault) {
    mesh.vertexBuffer->Release();
    mesh.indexBuffer->Release();
    mesh.vertexBuffer = nullptr;
    mesh.indexBuffer = nullptr;
    mesh.UploadVertices();
    mesh.UploadIndices();
    EXPECT_EQ(CoveredAfterDraw(false), 0);
    EXPECT_EQ(CullMode(device), gfx::StateValue(gfx::CullMode::Clockwise));
}

}  // namespace
}  // namespace vesk::render

// Grid primitives and the plane, cylinder and torus.
#include "render/mesh_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"

namespace vesk::render {
namespace {

gfx::PresentParameters SmallTarget() {
    gfx::PresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 16;
    return parameters;
}

// Each cell takes two triangles of three indices, so 3 × 1 cells need 18 entries.
std::vector<std::uint16_t> GridIndices(int cols, int rows, bool wrapU, bool wrapV, int base = 0) {
    std::vector<std::uint16_t> out(static_cast<std::size_t>(6 * cols * rows));
    FillGridIndices(out.data(), base, cols, rows, wrapU, wrapV);
    return out;
}

// The distance from the y axis in the xz plane, which is the radius of a ring about y.
float AxisDistance(Vector3 p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

// Each undirected edge of a closed surface belongs to exactly two triangles, which run along
// it in opposite directions when the winding is consistent. Returns the edges used once.
int CountBoundaryEdges(const std::vector<std::uint16_t>& indices, bool* consistent) {
    std::map<std::pair<int, int>, int> directed;
    // The condition t + 2 < size skips a trailing partial triangle.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            // Each triangle adds its three edges in winding order, so edge (a, b) and edge (b, a)
            // are kept apart.
            directed[{indices[t + k], indices[t + (k + 1) % 3]}] += 1;
        }
    }
    int boundary = 0;
    *consistent = true;
    for (const auto& [edge, count] : directed) {
        // A directed edge seen twice means two triangles run along it the same way.
        if (count != 1)
            *consistent = false;
        // An edge whose reverse is absent has a triangle on one side only, so it lies on the
        // border.
        if (!directed.contains({edge.second, edge.first}))
            ++boundary;
    }
    return boundary;
}

TEST(FillGridIndices, WrappedInUClosesEachRowOntoItsFirstColumn) {
    // Rows hold 3 vertices with no duplicate seam column, so column 2's right neighbour is column
    // 0 (indices 0 and 3 in the two vertex rows).
    const std::vector<std::uint16_t> expected = {0, 1, 4, 0, 4, 3,   //
                                                 1, 2, 5, 1, 5, 4,   //
                                                 2, 0, 3, 2, 3, 5};  // the seam
    EXPECT_EQ(GridIndices(3, 1, true, false), expected);
}

TEST(FillGridIndices, WrappedInVClosesTheLastRowOntoTheBase) {
    // Vertex rows start at 10 and 12; the second cell row's next row is the base row 10–11, so
    // cell (0, 1) runs 12, 13, 11.
    const std::vector<std::uint16_t> expected = {10, 11, 13, 10, 13, 12,  //
                                                 11, 10, 12, 11, 12, 13,  //
                                                 12, 13, 11, 12, 11, 10,  // last row → base
                                                 13, 12, 10, 13, 10, 11};
    EXPECT_EQ(GridIndices(2, 2, true, true, 10), expected);
}

TEST(FillGridIndices, FlatGridStaysInsideItsVertices) {
    // An unwrapped 4 × 3 grid has (4 + 1) × (3 + 1) = 20 vertices.
    const auto indices = GridIndices(4, 3, false, false);
    for (std::uint16_t i : indices)
        EXPECT_LT(i, 5 * 4);
    bool consistent = false;
    // A 4 × 3 sheet has 2 · (4 + 3) edges on its border.
    EXPECT_EQ(CountBoundaryEdges(indices, &consistent), 14);
    EXPECT_TRUE(consistent);
}

TEST(BuildPlane, OneCellPlane) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildPlane(mesh, device, 1, 1);
    ASSERT_EQ(mesh.vertexCount, 4);
    ASSERT_EQ(mesh.indexCount, 6);
    struct Expected {
        Vector3 position;
        float u, v;
    };
    // Positions span −0.5 to 0.5 in x and z at y = 0, u falls from 1 to 0 as x grows, and v rises
    // with z.
    const Expected expected[] = {{{-0.5f, 0, -0.5f}, 1, 0},
                                 {{0.5f, 0, -0.5f}, 0, 0},
                                 {{-0.5f, 0, 0.5f}, 1, 1},
                                 {{0.5f, 0, 0.5f}, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MeshVertex& vertex = mesh.restVertices[i];
        EXPECT_EQ(vertex.position.x, expected[i].position.x);
        EXPECT_EQ(vertex.position.y, expected[i].position.y);
        EXPECT_EQ(vertex.position.z, expected[i].position.z);
        EXPECT_EQ(vertex.u, expected[i].u);
        EXPECT_EQ(vertex.v, expected[i].v);
        EXPECT_EQ(vertex.normal.y, 1.0f);
        EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(vertex.specular, 0u);
    }
    // This is the same two-triangle pattern as the grid, with a row stride of 2.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0, 1, 3, 0, 3, 2}));
}

TEST(Generators, SizesAndBothCopies) {
    gfx::Device device(SmallTarget(), nullptr);
    struct Case {
        const char* name;
        void (*build)(Mesh&, gfx::Device&);
        int vertices, indices;
    };
    // Plane n × m: (n + 1)(m + 1) vertices. Cylinder wraps around, so 10 × 121 = 1210. Torus wraps
    // both ways, so 15 × 15 = 225. Indices are always 6 per cell, e.g. 10 × 120 × 6 = 7200.
    const Case cases[] = {
        {"plane", [](Mesh& m, gfx::Device& d) { BuildPlane(m, d, 20, 20); }, 441, 2400},
        {"cylinder", [](Mesh& m, gfx::Device& d) { BuildCylinder(m, d, 10, 120); }, 1210, 7200},
        {"torus", [](Mesh& m, gfx::Device& d) { BuildTorus(m, d, 15, 15, 0.35f); }, 225, 1350},
        {"thin plane", [](Mesh& m, gfx::Device& d) { BuildPlane(m, d, 3, 1); }, 8, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        c.build(mesh, device);
        EXPECT_TRUE(mesh.built);
        EXPECT_EQ(mesh.vertexCount, c.vertices);
        EXPECT_EQ(mesh.indexCount, c.indices);
        ASSERT_EQ(mesh.restVertices.size(), static_cast<std::size_t>(c.vertices));
        ASSERT_EQ(mesh.workVertices.size(), static_cast<std::size_t>(c.vertices));
        ASSERT_EQ(mesh.indices.size(), static_cast<std::size_t>(c.indices));
        // Every index must address a built vertex.
        for (std::uint16_t i : mesh.indices)
            ASSERT_LT(i, c.vertices);
        for (int i = 0; i < c.vertices; ++i) {
            // A fresh build leaves the working copy byte-identical to the rest copy.
            EXPECT_EQ(std::memcmp(&mesh.restVertices[i], &mesh.workVertices[i], sizeof(MeshVertex)),
                      0);
        }
    }
}

TEST(BuildCylinder, OpenUnitTubeWithTiltedNormals) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildCylinder(mesh, device, 10, 120);
    for (int r = 0; r <= 120; ++r) {
        for (int c = 0; c < 10; ++c) {
            // Row r is the ring at height r / 120 − 0.5. Column c sits at angle 2πc / 10 on radius
            // 0.5, so c = 5 gives x = −0.5, z ≈ 0 and u = 0.5.
            const MeshVertex& vertex = mesh.restVertices[r * 10 + c];
            const double angle = 2 * M_PI * c / 10;
            ASSERT_NEAR(vertex.position.x, 0.5 * std::cos(angle), 1e-6);
            ASSERT_NEAR(vertex.position.z, 0.5 * std::sin(angle), 1e-6);
            ASSERT_NEAR(vertex.position.y, r / 120.0f - 0.5f, 1e-6f);
            ASSERT_NEAR(vertex.u, 1.0f - c / 10.0f, 1e-6f);
            ASSERT_NEAR(vertex.v, r / 120.0f, 1e-6f);
        }
    }
    // The bottom ring's normals point outward and 45° down; half-way up they are level.
    for (int c = 0; c < 10; ++c) {
        const Vector3 n = mesh.restVertices[c].normal;
        EXPECT_NEAR(n.y, -std::sqrt(0.5f), 1e-5f);
        EXPECT_NEAR(AxisDistance(n), std::sqrt(0.5f), 1e-5f);
        EXPECT_NEAR(mesh.restVertices[60 * 10 + c].normal.y, 0.0f, 1e-6f);
    }
    bool consistent = false;
    // Open at both ends: the bottom and top rings are the only border.
    EXPECT_EQ(CountBoundaryEdges(mesh.indices, &consistent), 20);
    EXPECT_TRUE(consistent);
}

TEST(BuildTorus, RingAboutYWithExactNormals) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    BuildTorus(mesh, device, 15, 15, 0.35f);
    const MeshVertex& first = mesh.restVertices[0];
    // Vertex 0 lies on the outer equator, at 0.65 + 0.35 = 1, with its normal along +x.
    EXPECT_NEAR(first.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(first.position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(first.normal.x, 1.0f, 1e-6f);

    float nearest = 10, farthest = 0;
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 15; ++j) {
            const MeshVertex& vertex = mesh.restVertices[i * 15 + j];
            const Vector3 p = vertex.position, n = vertex.normal;
            nearest = std::min(nearest, AxisDistance(p));
            farthest = std::max(farthest, AxisDistance(p));
            // The normal is the unit direction from the tube's centre circle to the point.
            const float d = AxisDistance(p);
            // The centre circle has radius 0.65; dividing p − centre by the tube radius 0.35 gives
            // a unit vector.
            const Vector3 centre{p.x / d * 0.65f, 0.0f, p.z / d * 0.65f};
            const Vector3 outward = (p - centre) * (1.0f / 0.35f);
            ASSERT_NEAR(n.x, outward.x, 1e-5f);
            ASSERT_NEAR(n.y, outward.y, 1e-5f);
            ASSERT_NEAR(n.z, outward.z, 1e-5f);
            ASSERT_NEAR(Length(n), 1.0f, 1e-6f);
            // u follows j, the segment around the tube, and v follows i, the ring about y.
            ASSERT_NEAR(vertex.u, j / 15.0f, 1e-6f);
            ASSERT_NEAR(vertex.v, i / 15.0f, 1e-6f);
        }
    }
    // The innermost points of a 15-segment tube sit on its inner circle (j = 7.5 is not a
    // vertex, so the nearest is a little farther out than 0.3).
    EXPECT_NEAR(nearest, 0.65f - 0.35f * std::cos(M_PI / 15), 1e-5);
    EXPECT_GE(nearest, 0.3f);
    EXPECT_NEAR(farthest, 1.0f, 1e-6f);

    bool consistent = false;
    // Wrapping in both directions leaves no border edge.
    EXPECT_EQ(CountBoundaryEdges(mesh.indices, &consistent), 0);  // closed in both directions
    EXPECT_TRUE(consistent);
}

// With an even number of segments a vertex lies exactly on the inner circle.
TEST(BuildTorus, InnerRadiusIsOneMinusTwiceTheTube) {
    gfx::Device device(SmallTarget(), nullptr);
    Mesh mesh;
    // With 16 segments, segment 8 is half a turn round the tube, on the inner side, at 0.65 − 0.35
    // = 0.3.
    BuildTorus(mesh, device, 16, 15, 0.35f);
    float nearest = 10;
    for (const MeshVertex& vertex : mesh.restVertices) {
        nearest = std::min(nearest, AxisDistance(vertex.position));
    }
    EXPECT_NEAR(nearest, 0.3f, 1e-6f);
}

}  // namespace
}  // namespace vesk::render

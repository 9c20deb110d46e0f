// Grid primitives and the shapes built on them. Generation runs once during loading, so it
// favours plainness: trigonometry per vertex, no caching.
#include "render/mesh_generators.h"

#include <cassert>
#include <cmath>

namespace vesk::render {

namespace {

// Every channel of the packed colour at full: the opaque white of every generated vertex.
constexpr std::uint32_t White = 0xFFFFFFFF;

// Computed in double precision and narrowed to float.
float Sin(float a) {
    return static_cast<float>(std::sin(static_cast<double>(a)));
}
float Cos(float a) {
    return static_cast<float>(std::cos(static_cast<double>(a)));
}

// Every generator ends the same way: both copies and the GPU buffers hold the shape.
void Finish(Mesh& mesh) {
    // The working copy is refreshed from the rest copy first. A caller that changes the rest copy
    // afterwards must repeat the steps it needs.
    mesh.ResetWorkingCopy();
    mesh.UploadVertices();
    mesh.UploadIndices();
}

}  // namespace

void FillGridIndices(std::uint16_t* out, int base, int cols, int rows, bool wrapU, bool wrapV) {
    // Rows lie stride vertices apart. Unwrapped with cols = 2, stride is 3, and the first cell of
    // row 0 gives triangles (0, 1, 4) and (0, 4, 3).
    const int stride = wrapU ? cols : cols + 1;
    int rowStart = base;
    for (int r = 0; r < rows; ++r) {
        const int next = rowStart + stride;
        // Wrapped in v, the last row's far edge is the first row itself, so no extra row of
        // vertices is needed.
        const int other = (wrapV && r == rows - 1) ? base : next;
        for (int c = 0; c < cols; ++c) {
            // Only matters when wrapped. With cols = 3 the last cell joins column 2 to column 0.
            // Unwrapped, c + 1 never reaches stride.
            const int c1 = (c + 1) % stride;
            *out++ = static_cast<std::uint16_t>(rowStart + c);
            *out++ = static_cast<std::uint16_t>(rowStart + c1);
            *out++ = static_cast<std::uint16_t>(other + c1);
            *out++ = static_cast<std::uint16_t>(rowStart + c);
            *out++ = static_cast<std::uint16_t>(other + c1);
            *out++ = static_cast<std::uint16_t>(other + c);
        }
        rowStart = next;
    }
}

void FillGrid(MeshVertex* out, int cols, int rows, bool cylindrical) {
    const int columns = cylindrical ? cols : cols + 1;
    for (int r = 0; r <= rows; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rows);
        for (int c = 0; c < columns; ++c) {
            const float u = static_cast<float>(c) / static_cast<float>(cols);
            MeshVertex vertex{};
            if (cylindrical) {
                const float angle = u * TwoPi;
                vertex.position = {0.5f * Cos(angle), v - 0.5f, 0.5f * Sin(angle)};
                // Points away from the origin. At the top rim at angle 0, (0.5, 0.5, 0) gives
                // about (0.707, 0.707, 0).
                vertex.normal = DivideBy(vertex.position, Length(vertex.position));
            } else {
                vertex.position = {u - 0.5f, 0.0f, v - 0.5f};
                vertex.normal = {0.0f, 1.0f, 0.0f};
            }
            vertex.diffuse = White;
            // Texture u runs backwards, from 1 at column 0 down to 1/cols or 0.
            vertex.u = 1.0f - u;
            vertex.v = v;
            *out++ = vertex;
        }
    }
}

void BuildPlane(Mesh& mesh, gfx::Device& device, int cols, int rows) {
    assert(cols > 0 && rows > 0);
    mesh.built = true;
    // For example, 20 × 20 gives 441 vertices and 2400 indices.
    mesh.AllocateVertices(device, (cols + 1) * (rows + 1));
    mesh.AllocateIndices(device, 6 * cols * rows);
    FillGrid(mesh.restVertices.data(), cols, rows, false);
    FillGridIndices(mesh.indices.data(), 0, cols, rows, false, false);
    Finish(mesh);
}

void BuildCylinder(Mesh& mesh, gfx::Device& device, int segments, int rings) {
    assert(segments > 0 && rings > 0);
    mesh.built = true;
    // No seam column: 10 × 120 gives 1210 vertices and 7200 indices. The two fills write separate
    // arrays, so their order does not matter.
    mesh.AllocateVertices(device, segments * (rings + 1));
    mesh.AllocateIndices(device, 6 * segments * rings);
    FillGridIndices(mesh.indices.data(), 0, segments, rings, true, false);
    FillGrid(mesh.restVertices.data(), segments, rings, true);
    Finish(mesh);
}

void BuildTorus(Mesh& mesh, gfx::Device& device, int segments, int rings, float tube) {
    assert(segments > 0 && rings > 0);
    const float centre = 1.0f - tube;  // so that the outer radius is 1
    mesh.built = true;
    // Neither the last ring nor the last segment is duplicated. Vertex i·segments + j is the
    // row-major layout FillGridIndices expects, with rings as rows.
    mesh.AllocateVertices(device, segments * rings);
    mesh.AllocateIndices(device, 6 * segments * rings);
    FillGridIndices(mesh.indices.data(), 0, segments, rings, true, true);
    for (int i = 0; i < rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        // Each ring's cross-section circle lies in the XY plane about (centre, 0, 0) and is turned
        // about y by t·2π.
        const Matrix4 turn = RotationY(t * TwoPi);
        for (int j = 0; j < segments; ++j) {
            const float s = static_cast<float>(j) / static_cast<float>(segments);
            const float theta = s * TwoPi;
            const float cosTheta = Cos(theta), sinTheta = Sin(theta);
            MeshVertex& vertex = mesh.restVertices[static_cast<std::size_t>(i * segments + j)];
            vertex.position =
                TransformPoint({tube * cosTheta + centre, tube * sinTheta, 0.0f}, turn);
            // The cross-section direction, turned by the same matrix as the position.
            vertex.normal = TransformPoint({cosTheta, sinTheta, 0.0f}, turn);
            vertex.diffuse = White;
            vertex.specular = 0;
            vertex.u = s;
            vertex.v = t;
        }
    }
    Finish(mesh);
}

}  // namespace vesk::render

// Mesh: the one geometry container of the show. Two vertex copies (a rest shape the generators
// write once, and a working copy that deforming layers rebuild from it every frame), 16-bit
// triangle-list indices, a world matrix, and the GPU buffers the working copy is uploaded to.
// Show layers read and write restVertices, workVertices and world directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "render/matrix4.h"
#include "render/vector3.h"

namespace vesk::render {

// The device's vertex format 0x1D2: position, normal, diffuse, specular, one uv pair.
struct MeshVertex {
    Vector3 position;  // model space
    Vector3 normal;
    std::uint32_t diffuse;   // packed ARGB
    std::uint32_t specular;  // packed ARGB; no generator writes it (they leave 0)
    float u, v;
};
static_assert(sizeof(MeshVertex) == 40, "the device reads 40-byte vertices of format 0x1D2");
static_assert(gfx::VertexFormatMesh == 0x1D2);

class Mesh {
  public:
    // Touches no device, so the show's meshes can be constructed at process start.
    Mesh();
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Sets vertexCount, sizes both vertex copies (zero-filled) and creates the vertex buffer
    // (count × 40 bytes, write-only, managed). A buffer that cannot be created stays null;
    // uploads then do nothing and Draw draws nothing.
    void AllocateVertices(gfx::Device& device, int count);
    // Sets indexCount, sizes the index array and creates the 16-bit index buffer.
    void AllocateIndices(gfx::Device& device, int count);

    // Copies restVertices over workVertices.
    void ResetWorkingCopy();
    // Copy the working vertices / the indices into their whole GPU buffer; nothing happens
    // when the buffer is absent or cannot be locked.
    void UploadVertices();
    void UploadIndices();

    // Recomputes the working normals: each triangle adds its unnormalised face normal
    // Cross(P2 − P0, P1 − P0) to its three vertices (so larger triangles weigh more), then
    // every normal is normalised with NormalizeFast. Trailing indices that do not make a whole
    // triangle are ignored; a vertex no triangle uses keeps (0, 0, 0).
    void ComputeNormals();

    // Sets the world matrix (always, even when not built), then, if built, draws indexCount / 3
    // triangles. Unless keepCullMode, the cull mode is set to clockwise first and stays so.
    void Draw(gfx::Device& device, bool keepCullMode) const;

    std::vector<MeshVertex> restVertices;
    std::vector<MeshVertex> workVertices;
    std::int32_t vertexCount = 0;  // entries in each vertex copy
    Matrix4 world;                 // identity at construction
    std::int32_t indexCount = 0;   // three per triangle
    std::vector<std::uint16_t> indices;
    gfx::VertexBuffer* vertexBuffer = nullptr;  // owned reference
    gfx::IndexBuffer* indexBuffer = nullptr;    // owned reference
    bool built = false;                         // set by every generator; Draw needs it
};

}  // namespace vesk::render

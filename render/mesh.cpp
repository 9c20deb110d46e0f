// Mesh storage, upload, normals and drawing.
#include "render/mesh.h"

#include <cassert>
#include <cstring>

namespace vesk::render {

namespace {

// The same 40-byte stride sizes the vertex buffer, the upload and the stream source, so all three
// agree.
constexpr std::uint32_t VertexStride = sizeof(MeshVertex);

// The pointer is taken by reference so it can be nulled; a second call then finds null and does
// nothing.
template <typename Buffer>
void ReleaseBuffer(Buffer*& buffer) {
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// Copies bytes into the whole of a buffer; skipped when it is absent or will not lock.
template <typename Buffer>
void CopyIntoBuffer(Buffer* buffer, const void* source, std::size_t bytes) {
    if (!buffer || bytes == 0)
        return;
    void* data = nullptr;
    // On a failed lock, or a null data pointer, the function returns without Unlock and the buffer
    // keeps its old contents.
    if (!gfx::Succeeded(buffer->Lock(0, static_cast<std::uint32_t>(bytes), &data, 0)) || !data) {
        return;
    }
    std::memcpy(data, source, bytes);
    buffer->Unlock();
}

}  // namespace

// World starts as identity, so a Draw made before any layer sets it hands the device an identity
// matrix.
Mesh::Mesh() {
    Identity(world);
}

Mesh::~Mesh() {
    ReleaseBuffer(vertexBuffer);
    ReleaseBuffer(indexBuffer);
}

void Mesh::AllocateVertices(gfx::Device& device, int count) {
    // Up to 65536 vertices means indices 0 to 65535, the whole range of a uint16_t.
    assert(count >= 0 && count <= 65536);  // 16-bit indices reach no further
    vertexCount = count;
    restVertices.assign(static_cast<std::size_t>(count), MeshVertex{});
    workVertices.assign(static_cast<std::size_t>(count), MeshVertex{});
    // Releasing first keeps reallocation from leaking the old buffer, and leaves the pointer null
    // going into the create call.
    ReleaseBuffer(vertexBuffer);
    device.CreateVertexBuffer(static_cast<std::uint32_t>(count) * VertexStride, gfx::UsageWriteOnly,
                              gfx::VertexFormatMesh, gfx::Pool::Managed, &vertexBuffer);
}

void Mesh::AllocateIndices(gfx::Device& device, int count) {
    assert(count >= 0);
    indexCount = count;
    indices.assign(static_cast<std::size_t>(count), 0);
    ReleaseBuffer(indexBuffer);
    device.CreateIndexBuffer(static_cast<std::uint32_t>(count) * sizeof(std::uint16_t),
                             gfx::UsageWriteOnly, gfx::Pool::Managed, &indexBuffer);
}

// Only the vectors are copied; vertexCount and the GPU buffer are unchanged until UploadVertices.
void Mesh::ResetWorkingCopy() {
    workVertices = restVertices;
}

void Mesh::UploadVertices() {
    CopyIntoBuffer(vertexBuffer, workVertices.data(),
                   static_cast<std::size_t>(vertexCount) * VertexStride);
}

void Mesh::UploadIndices() {
    CopyIntoBuffer(indexBuffer, indices.data(),
                   static_cast<std::size_t>(indexCount) * sizeof(std::uint16_t));
}

void Mesh::ComputeNormals() {
    // Normals are summed with += below, so they must start from zero.
    for (MeshVertex& vertex : workVertices)
        vertex.normal = {0.0f, 0.0f, 0.0f};
    // Integer division drops the remainder: an indexCount of 7 gives two triangles, and index 6 is
    // never read.
    const int triangles = indexCount / 3;
    for (int t = 0; t < triangles; ++t) {
        const std::uint16_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        assert(i0 < vertexCount && i1 < vertexCount && i2 < vertexCount);
        const Vector3 p0 = workVertices[i0].position;
        const Vector3 n = Cross(workVertices[i2].position - p0, workVertices[i1].position - p0);
        workVertices[i0].normal += n;
        workVertices[i1].normal += n;
        workVertices[i2].normal += n;
    }
    for (MeshVertex& vertex : workVertices)
        NormalizeFast(vertex.normal);
}

void Mesh::Draw(gfx::Device& device, bool keepCullMode) const {
    // The world transform is set before the built check, so an unbuilt mesh still leaves its
    // matrix on the device.
    device.SetTransform(gfx::TransformKind::World, ToDevice(world));
    if (!built)
        return;
    device.SetVertexShader(gfx::VertexFormatMesh);
    device.SetIndices(indexBuffer, 0);
    if (!keepCullMode) {
        device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::Clockwise);
    }
    device.SetStreamSource(0, vertexBuffer, VertexStride);
    // A mesh whose buffers could not be created keeps its state calls but draws nothing.
    if (!vertexBuffer || !indexBuffer)
        return;
    // Arguments: base vertex 0, vertexCount vertices, start index 0, and indexCount / 3 triangles.
    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0,
                                static_cast<std::uint32_t>(vertexCount), 0,
                                static_cast<std::uint32_t>(indexCount / 3));
}

}  // namespace vesk::render

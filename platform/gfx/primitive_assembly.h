// From a validated draw call to triangles: which vertices the call reaches, and the vertex
// numbers of each triangle, three at a time, the flat-shading vertex first. Both backends
// assemble through here, so they agree on fans, indices and dropped triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/types.h"

namespace vesk::gfx {

// One validated draw: `primitiveCount` primitives of `type` over `vertexCount` vertices of
// the current vertex format, `stride` bytes apart from `vertices`. Without indices the
// primitives take the vertices in order; with them, primitive vertex n is
// vertices[indices[n] + baseVertex], and a triangle reaching past `vertexCount` is dropped.
struct DrawCall {
    PrimitiveType type = PrimitiveType::TriangleList;
    std::uint32_t primitiveCount = 0;
    const std::uint8_t* vertices = nullptr;
    std::uint32_t stride = 0;
    std::uint32_t vertexCount = 0;
    const std::uint8_t* indices = nullptr;  // 16-bit, may be unaligned; null: not indexed
    std::uint32_t baseVertex = 0;
};

// Vertices the primitives of `type` take: a fan shares its first vertex, a list does not.
// 64 bits, so that no primitive count can wrap past a bounds check.
std::uint64_t VerticesFor(PrimitiveType type, std::uint64_t primitives);

// The vertices [first, first + count) of call.vertices that the call's primitives reach
// (count 0: none), and the triangles as vertex numbers relative to `first`.
struct AssembledTriangles {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};
AssembledTriangles AssembleTriangles(const DrawCall& call, std::vector<std::uint32_t>& triples);

}  // namespace vesk::gfx

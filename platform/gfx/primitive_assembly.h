// From a validated draw call to triangles: which vertices the call reaches, and the vertex
// numbers of each triangle, three at a time, the flat-shading vertex first. Both backends
// assemble through here, so they agree on fans, indices and dropped triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/backend.h"

namespace vesk::gfx {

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

// Lists and fans, direct or indexed, into triangles.
#include "platform/gfx/primitive_assembly.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vesk::gfx {

namespace {

// Appends the triangles of `primitives` primitives whose n-th vertex is number at(n).
template <class At>
void Assemble(PrimitiveType type, std::uint32_t primitives, At at,
              std::vector<std::uint32_t>& out) {
    for (std::uint32_t p = 0; p < primitives; ++p) {
        if (type == PrimitiveType::TriangleFan) {
            // Starting at vertex p + 1 keeps the winding and makes it the flat-shading vertex.
            out.insert(out.end(), {at(p + 1), at(p + 2), at(0)});
        } else {
            out.insert(out.end(), {at(3 * p), at(3 * p + 1), at(3 * p + 2)});
        }
    }
}

}  // namespace

std::uint64_t VerticesFor(PrimitiveType type, std::uint64_t primitives) {
    return type == PrimitiveType::TriangleFan ? primitives + 2 : primitives * 3;
}

namespace {

// Every vertex number is below `reached.count`: the software backend indexes its processed
// vertices with them and the GL backend the vertex bytes it copies, from `reached.first` on.
[[maybe_unused]] bool WithinReach(const std::vector<std::uint32_t>& triples,
                                  AssembledTriangles reached) {
    return std::all_of(triples.begin(), triples.end(),
                       [&](std::uint32_t v) { return v < reached.count; });
}

}  // namespace

AssembledTriangles AssembleTriangles(const DrawCall& call, std::vector<std::uint32_t>& triples) {
    triples.clear();
    if (!call.indices) {
        Assemble(
            call.type, call.primitiveCount, [](std::uint32_t n) { return n; }, triples);
        // The device checked that the primitives fit in the vertices.
        assert(WithinReach(triples, {0, call.vertexCount}));
        return {0, call.vertexCount};
    }
    auto count = static_cast<std::uint32_t>(VerticesFor(call.type, call.primitiveCount));
    auto vertexOf = [&](std::uint32_t n) {
        std::uint16_t index;
        std::memcpy(&index, call.indices + static_cast<std::size_t>(n) * 2, 2);
        return static_cast<std::uint64_t>(call.baseVertex) + index;
    };
    // Only the vertices the indices reach are processed.
    std::uint64_t lowest = UINT64_MAX, highest = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint64_t v = vertexOf(n);
        if (v >= call.vertexCount)
            continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    if (lowest > highest)
        return {};
    constexpr std::uint32_t Outside = UINT32_MAX;
    Assemble(
        call.type, call.primitiveCount,
        [&](std::uint32_t n) {
            std::uint64_t v = vertexOf(n);
            return v < lowest || v > highest ? Outside : static_cast<std::uint32_t>(v - lowest);
        },
        triples);
    // A triangle with an index past the end of the vertex buffer is dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 2 < triples.size(); i += 3) {
        if (triples[i] == Outside || triples[i + 1] == Outside || triples[i + 2] == Outside)
            continue;
        std::copy(triples.begin() + i, triples.begin() + i + 3, triples.begin() + kept);
        kept += 3;
    }
    triples.resize(kept);
    const AssembledTriangles reached{static_cast<std::uint32_t>(lowest),
                                     static_cast<std::uint32_t>(highest - lowest + 1)};
    assert(WithinReach(triples, reached));
    return reached;
}

}  // namespace vesk::gfx

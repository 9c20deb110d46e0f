// A draw as the GL backend's device side hands it to the renderer, and the rule for when two
// consecutive draws may go to GL as one: when everything GL holds for them (program, fixed
// state, textures, samplers, uniforms, vertex layout) is the same, one draw call of both
// triangle lists rasterises, tests and blends every triangle in the same order, so the pixels
// are those of the two draws.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/gl_program_key.h"
#include "platform/gfx/types.h"
#include "platform/gfx/vertex_processing.h"

namespace vesk::gfx {

struct GlSamplerKey {
    std::uint8_t minFilter = 0, magFilter = 0, mipFilter = 0, addressU = 0, addressV = 0;
    friend bool operator==(const GlSamplerKey&, const GlSamplerKey&) = default;
};

// The fixed-function state of a draw that GL holds outside its program (and the alpha
// reference, a uniform).
struct GlFixedState : PixelOps {
    Viewport viewport{};  // also the scissor rectangle
    CullMode cull = CullMode::None;
};

// Everything a draw needs but its vertices and triangles, copied out of the device state when
// it was made.
struct GlDrawState {
    GlProgramKey key;
    VertexSetup setup;  // transforms, material and camera-space lights
    GlFixedState fixed;
    std::array<std::uint64_t, StageCount> textures{};  // 0: none
    std::array<GlSamplerKey, StageCount> samplers{};
    std::uint32_t stride = 0;
};

struct GlDraw : GlDrawState {
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, the flat vertex first
};

// Whether a draw of state `b` right after one of state `a` may join it in one draw call.
bool GlDrawsMerge(const GlDrawState& a, const GlDrawState& b);

// Whether the lighting uniforms of `a` and `b` are the same.
bool SameLightingUniforms(const VertexSetup& a, const VertexSetup& b);

// How the API is given triangles (see gl_dialect.h).
enum class GlTriangleOrder : std::uint8_t {
    AsRecorded,    // the flat vertex first, as the device records it
    FlatLast,      // the API takes a flat triangle's colours from its last vertex
    EdgesAsLines,  // wireframe where the API only fills triangles: each edge a line
};

// Appends `draw`'s indices, counted from `firstVertex`, in `order`, to `out`.
void AppendDrawnIndices(const GlDraw& draw, std::uint32_t firstVertex, GlTriangleOrder order,
                        std::vector<std::uint32_t>& out);

}  // namespace vesk::gfx

// The GL backend's merging rule and the indices it sends (see gl_draw.h).
#include "platform/gfx/gl_draw.h"

#include <cstring>

namespace vesk::gfx {

namespace {

// Bitwise: values that differ only in a float's sign of zero count as different, which only
// keeps apart draws that could have merged.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Only the fields named here are compared; the viewport and cull mode that GlFixedState adds on
// top of PixelOps are checked separately in GlDrawsMerge.
bool SamePixelOps(const PixelOps& a, const PixelOps& b) {
    return a.specular == b.specular && a.alphaTest == b.alphaTest && a.alphaRef == b.alphaRef &&
           a.alphaFunc == b.alphaFunc && a.depthTest == b.depthTest &&
           a.depthWrite == b.depthWrite && a.depthFunc == b.depthFunc && a.blend == b.blend &&
           a.sourceBlend == b.sourceBlend && a.destBlend == b.destBlend && a.flat == b.flat &&
           a.wireframe == b.wireframe;
}

}  // namespace

bool SameLightingUniforms(const VertexSetup& a, const VertexSetup& b) {
    // The light counts must match before the loop, so it reads the same number of entries from
    // both; lights at or beyond lightCount are never compared, so whatever they hold cannot stop a
    // merge.
    if (a.lightCount != b.lightCount || !Same(a.worldView, b.worldView) ||
        !Same(a.normalMatrix, b.normalMatrix) || !Same(a.material, b.material) ||
        !Same(a.globalAmbient, b.globalAmbient)) {
        return false;
    }
    for (int i = 0; i < a.lightCount; ++i) {
        const auto &x = a.lights[i], &y = b.lights[i];
        if (!Same(x.light, y.light) || !Same(x.position, y.position) ||
            !Same(x.direction, y.direction)) {
            return false;
        }
    }
    return true;
}

bool GlDrawsMerge(const GlDrawState& a, const GlDrawState& b) {
    // Equal program keys mean identical shader code; the texture and sampler arrays are compared
    // whole, unused stages included.
    if (!(a.key == b.key) || a.stride != b.stride || a.textures != b.textures ||
        a.samplers != b.samplers || !SamePixelOps(a.fixed, b.fixed) ||
        !Same(a.fixed.viewport, b.fixed.viewport) || a.fixed.cull != b.fixed.cull) {
        return false;
    }
    // Pre-transformed vertices use no transform or lighting uniforms.
    if (!a.key.meshFormat)
        return true;
    // Every mesh vertex goes through uWorldViewProjection, lit or not, so it must match; the
    // lighting uniforms only matter when the key lights.
    if (!Same(a.setup.worldViewProjection, b.setup.worldViewProjection))
        return false;
    return !a.key.lighting || SameLightingUniforms(a.setup, b.setup);
}

void AppendDrawnIndices(const GlDraw& draw, std::uint32_t firstVertex, GlTriangleOrder order,
                        std::vector<std::uint32_t>& out) {
    const std::vector<std::uint32_t>& in = draw.indices;
    // A count that is not a multiple of three drops its tail: seven indices give two triangles and
    // the seventh is ignored.
    const std::size_t triangles = in.size() / 3;
    switch (order) {
        case GlTriangleOrder::EdgesAsLines:
            for (std::size_t t = 0; t < triangles; ++t) {
                const std::uint32_t a = firstVertex + in[3 * t], b = firstVertex + in[3 * t + 1],
                                    c = firstVertex + in[3 * t + 2];
                // Each triangle becomes three line segments of two indices each: triangle (0, 1,
                // 2) with firstVertex 10 appends 10, 11, 11, 12, 12, 10.
                out.insert(out.end(), {a, b, b, c, c, a});
            }
            break;
        case GlTriangleOrder::FlatLast:
            // Turning the triangle's vertices keeps its winding.
            for (std::size_t t = 0; t < triangles; ++t)
                out.insert(out.end(), {firstVertex + in[3 * t + 1], firstVertex + in[3 * t + 2],
                                       firstVertex + in[3 * t]});
            break;
        case GlTriangleOrder::AsRecorded:
            for (std::size_t i = 0; i < 3 * triangles; ++i)
                out.push_back(firstVertex + in[i]);
            break;
    }
}

}  // namespace vesk::gfx

/*
 * Clips triangles in homogeneous space against up to six planes. OutCode marks which planes a
 * vertex lies outside. ClipPolygon then runs a Sutherland–Hodgman pass per marked plane,
 * ping-ponging between two local buffers. Distance gives the signed test that both functions use,
 * so a vertex OutCode calls inside is never cut by ClipPolygon.
 */
#include "platform/gfx/clipping.h"

#include <utility>

namespace vesk::gfx {

namespace {

constexpr int PlaneCount = 6;

// Signed distance to plane p: inside where it is ≥ 0.
float Distance(int plane, const PipelineVertex& v) {
    const float* p = v.position;
    switch (plane) {
        case 0:
            return p[2];  // near: z ≥ 0
        case 1:
            return p[3] - p[2];  // far: z ≤ w
        case 2:
            // The guard-band planes let x and y reach ±GuardBand·w. For example, with w = 1 and x
            // = −9, the distance is 8 − 9 = −1, which is outside the left plane.
            return GuardBand * p[3] + p[0];  // left
        case 3:
            return GuardBand * p[3] - p[0];  // right
        case 4:
            return GuardBand * p[3] + p[1];  // bottom
        default:
            return GuardBand * p[3] - p[1];  // top
    }
}

// Blends every attribute (position, colour, specular, u, v) by the same t, so t = 0 gives a and t
// = 1 gives b.
PipelineVertex Lerp(const PipelineVertex& a, const PipelineVertex& b, float t) {
    PipelineVertex r;
    for (int i = 0; i < 4; ++i)
        r.position[i] = a.position[i] + (b.position[i] - a.position[i]) * t;
    for (int i = 0; i < 4; ++i)
        r.colour[i] = a.colour[i] + (b.colour[i] - a.colour[i]) * t;
    for (int i = 0; i < 3; ++i)
        r.specular[i] = a.specular[i] + (b.specular[i] - a.specular[i]) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    return r;
}

}  // namespace

std::uint32_t OutCode(const PipelineVertex& v) {
    std::uint32_t code = 0;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        // A NaN position counts as outside every plane, so such triangles are dropped.
        if (!(Distance(plane, v) >= 0.0f))
            code |= 1u << plane;
    }
    return code;
}

int ClipPolygon(const PipelineVertex* in, int count, std::uint32_t planes, PipelineVertex* out) {
    // There are two buffers, one written and one read. Each holds one more than
    // MaxClippedVertices, so a pass can briefly hold the extra vertex before the final clamp.
    PipelineVertex buffers[2][MaxClippedVertices + 1];
    const PipelineVertex* source = in;
    int sourceCount = count;
    int target = 0;
    // The loop stops early once the polygon has vanished, since later planes have nothing to cut.
    for (int plane = 0; plane < PlaneCount && sourceCount > 0; ++plane) {
        if (!(planes & (1u << plane)))
            continue;
        PipelineVertex* dest = buffers[target];
        int n = 0;
        for (int i = 0; i < sourceCount; ++i) {
            const PipelineVertex& a = source[i];
            // The modulo closes the polygon by pairing the last vertex with the first.
            const PipelineVertex& b = source[(i + 1) % sourceCount];
            float da = Distance(plane, a);
            float db = Distance(plane, b);
            if (da >= 0.0f)
                dest[n++] = a;
            // A crossing adds one vertex on the plane. With da = 2 and db = −1, t = 2 / 3 from a
            // toward b. The n bound keeps every write inside dest.
            if ((da >= 0.0f) != (db >= 0.0f) && n < MaxClippedVertices + 1) {
                // Always interpolate from the inside vertex so shared edges clip identically.
                dest[n++] = da >= 0.0f ? Lerp(a, b, da / (da - db)) : Lerp(b, a, db / (db - da));
            }
        }
        source = dest;
        // Fewer than three vertices enclose no area, so the count becomes 0 and the loop ends.
        sourceCount = n < 3 ? 0 : n;
        target ^= 1;
    }
    // Clamped so out never receives more than MaxClippedVertices vertices.
    if (sourceCount > MaxClippedVertices)
        sourceCount = MaxClippedVertices;
    for (int i = 0; i < sourceCount; ++i)
        out[i] = source[i];
    return sourceCount;
}

}  // namespace vesk::gfx

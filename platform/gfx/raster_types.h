// The records the rasteriser hands its span and pixel kernels: where pixels go, and a set-up
// triangle's edges and attribute planes. The bottom of the software backend: every layer above
// reads these, and this header reads nothing of theirs.
#pragma once

#include <cstdint>

namespace vesk::gfx {

// Where pixels go: the back buffer and depth buffer, and the rectangle drawing may touch.
struct RenderTarget {
    std::uint32_t* colour = nullptr;
    float* depth = nullptr;                              // null without a depth buffer
    int pitch = 0;                                       // pixels per row of both buffers
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // [x0, x1) × [y0, y1)
};

enum Attribute {
    AttrZ,
    AttrRhw,
    AttrU,
    AttrV,
    AttrR,
    AttrG,
    AttrB,
    AttrA,
    AttrSR,
    AttrSG,
    AttrSB,
    AttrCount
};

struct RasterTriangle {
    std::int64_t edgeA[3], edgeB[3], edgeC[3];  // E = A·px + B·py + C in 1/256² pixel units
    std::int64_t edgeMin[3];       // covered where E ≥ edgeMin: 0 on top and left edges, else 1
    int rowBegin = 0, rowEnd = 0;  // rows that may be covered, clipped to the target
    float originX = 0, originY = 0;
    float value[AttrCount], dx[AttrCount], dy[AttrCount];  // attr = value + dx·(x−ox) + dy·(y−oy)
    bool perspective = false;                              // 1/w varies over the triangle
    bool colourVaries = false;  // some colour has a gradient; else `diffuse` and `specular` hold
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    bool constantLod = false;
    float lod = 0.0f;    // when constant
    float screen[3][2];  // vertices in pixels (for wireframe edges)
};

// Whether the triangle covers no row: as setup leaves one it rejects in a list of set-up
// triangles.
inline bool CoversNoRow(const RasterTriangle& t) {
    return t.rowBegin >= t.rowEnd;
}

// A colour channel in 0…255 from its interpolated float, rounded and clamped.
inline std::uint32_t ToByte(float c) {
    int i = static_cast<int>(c + 0.5f);
    return static_cast<std::uint32_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

}  // namespace vesk::gfx

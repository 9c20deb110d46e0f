#include "platform/gfx/rasteriser.h"

#include <algorithm>
#include <cmath>

namespace vesk::gfx {

namespace {

constexpr float MaxCoordinate = 1 << 20;  // pixels; keeps the edge functions within 64 bits

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

inline std::uint32_t ToByte(float c) {
    int i = static_cast<int>(c + 0.5f);
    return static_cast<std::uint32_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

inline std::uint32_t PackColour(const float* a) {
    return ToByte(a[3]) << 24 | ToByte(a[0]) << 16 | ToByte(a[1]) << 8 | ToByte(a[2]);
}

inline float LodOf(const PixelState& ps, const RasterTriangle& t, const float* a, float w,
                   float u, float v) {
    float dudx = (t.dx[AttrU] - u * t.dx[AttrRhw]) * w * ps.lodWidth;
    float dvdx = (t.dx[AttrV] - v * t.dx[AttrRhw]) * w * ps.lodHeight;
    float dudy = (t.dy[AttrU] - u * t.dy[AttrRhw]) * w * ps.lodWidth;
    float dvdy = (t.dy[AttrV] - v * t.dy[AttrRhw]) * w * ps.lodHeight;
    (void)a;
    float rx = dudx * dudx + dvdx * dvdx;
    float ry = dudy * dudy + dvdy * dvdy;
    return 0.5f * std::log2(std::max(rx, ry));
}

// What a stage without a texture reads as its texture: white with the diffuse alpha, so the
// default stages show an untextured primitive's own colour and alpha.
inline std::uint32_t Untextured(std::uint32_t diffuse) { return diffuse | 0x00FFFFFFu; }

// One pixel through the whole pipeline; `a` holds the attributes at its centre.
inline void ShadePixel(const PixelState& ps, const RasterTriangle& t, const float* a,
                       std::uint32_t* colourOut, float* depthOut) {
    float z = a[AttrZ];
    // Depth before texturing: a pixel must pass both tests to write anything, so the order
    // of the two tests does not change the result.
    if (ps.depthTest && !pixel::Passes(ps.depthFunc, z, *depthOut)) return;
    std::uint32_t diffuse = PackColour(a + AttrR);
    std::uint32_t colour = diffuse;
    if (ps.stageCount > 0) {
        std::uint32_t texels[StageCount];
        if (ps.textured) {
            float w = 1.0f / a[AttrRhw];
            float u = a[AttrU] * w;
            float v = a[AttrV] * w;
            float lod = 0.0f;
            if (ps.needsLod) lod = t.constantLod ? t.lod : LodOf(ps, t, a, w, u, v);
            for (int s = 0; s < ps.stageCount; ++s) {
                texels[s] = ps.stages[s].textured ? Sample(ps.stages[s].sampler, u, v, lod)
                                                  : Untextured(diffuse);
            }
        } else {
            for (int s = 0; s < ps.stageCount; ++s) texels[s] = Untextured(diffuse);
        }
        colour = pixel::Combine(ps, diffuse, texels);
    }
    if (ps.specular) {
        std::uint32_t specular =
            ToByte(a[AttrSR]) << 16 | ToByte(a[AttrSG]) << 8 | ToByte(a[AttrSB]);
        colour = pixel::AddSaturate(colour, specular);
    }
    if (ps.alphaTest && !pixel::Passes(ps.alphaFunc, colour >> 24, ps.alphaRef)) return;
    if (ps.depthWrite) *depthOut = z;
    if (ps.blend) colour = pixel::BlendColours(colour, *colourOut, ps.sourceBlend, ps.destBlend);
    *colourOut = ps.quantise565 ? pixel::Quantise565(colour) : (colour | 0xFF000000u);
}

void ShadeSpan(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int y,
               int x0, int x1) {
    float fx = static_cast<float>(x0) - t.originX;
    float fy = static_cast<float>(y) - t.originY;
    float start[AttrCount];
    for (int k = 0; k < AttrCount; ++k) start[k] = t.value[k] + t.dx[k] * fx + t.dy[k] * fy;
    std::uint32_t* colour = target.colour + static_cast<std::ptrdiff_t>(y) * target.pitch;
    float* depth = target.depth ? target.depth + static_cast<std::ptrdiff_t>(y) * target.pitch
                                : nullptr;
    float a[AttrCount];
    for (int x = x0; x <= x1; ++x) {
        // Evaluated from the span start, not accumulated, so long spans do not drift.
        float i = static_cast<float>(x - x0);
        for (int k = 0; k < AttrCount; ++k) a[k] = start[k] + t.dx[k] * i;
        ShadePixel(ps, t, a, colour + x, depth ? depth + x : nullptr);
    }
}

void PlotLinePixel(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
                   int x, int y) {
    if (x < target.clipX0 || x >= target.clipX1 || y < target.clipY0 || y >= target.clipY1) return;
    float fx = static_cast<float>(x) - t.originX;
    float fy = static_cast<float>(y) - t.originY;
    float a[AttrCount];
    for (int k = 0; k < AttrCount; ++k) a[k] = t.value[k] + t.dx[k] * fx + t.dy[k] * fy;
    std::size_t offset = static_cast<std::size_t>(y) * target.pitch + x;
    ShadePixel(ps, t, a, target.colour + offset, target.depth ? target.depth + offset : nullptr);
}

int Round(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Steps along the longer axis from the first end's pixel to the second's, leaving out the
// last; the attributes come from the triangle's planes at each pixel.
void DrawLine(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
              const float* p, const float* q) {
    float dx = q[0] - p[0], dy = q[1] - p[1];
    if (std::fabs(dx) >= std::fabs(dy)) {
        int xs = Round(p[0]), xe = Round(q[0]);
        int step = xe > xs ? 1 : -1;
        for (int x = xs; x != xe; x += step) {
            float y = p[1] + (static_cast<float>(x) - p[0]) * dy / dx;
            PlotLinePixel(ps, t, target, x, Round(y));
        }
    } else {
        int ys = Round(p[1]), ye = Round(q[1]);
        int step = ye > ys ? 1 : -1;
        for (int y = ys; y != ye; y += step) {
            float x = p[0] + (static_cast<float>(y) - p[1]) * dx / dy;
            PlotLinePixel(ps, t, target, Round(x), y);
        }
    }
}

}  // namespace

bool SetupTriangle(const PipelineVertex& v0, const PipelineVertex& v1, const PipelineVertex& v2,
                   CullMode cull, const PixelState& ps, const RenderTarget& target,
                   RasterTriangle& out) {
    const PipelineVertex* v[3] = {&v0, &v1, &v2};
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        float x = v[i]->position[0], y = v[i]->position[1];
        if (!(std::fabs(x) < MaxCoordinate) || !(std::fabs(y) < MaxCoordinate)) return false;
        X[i] = std::llrint(static_cast<double>(x) * 256.0);
        Y[i] = std::llrint(static_cast<double>(y) * 256.0);
    }
    // With y pointing down, a positive cross product is a clockwise triangle on screen.
    std::int64_t cross = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (cross == 0) return false;
    if (cull == CullMode::Clockwise && cross > 0) return false;
    if (cull == CullMode::CounterClockwise && cross < 0) return false;

    std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    std::int64_t rowBegin = std::max<std::int64_t>(CeilDiv(minY, 256), target.clipY0);
    std::int64_t rowEnd = std::min<std::int64_t>(FloorDiv(maxY, 256) + 1, target.clipY1);
    std::int64_t colBegin = std::max<std::int64_t>(CeilDiv(minX, 256), target.clipX0);
    std::int64_t colEnd = std::min<std::int64_t>(FloorDiv(maxX, 256) + 1, target.clipX1);
    if (rowBegin >= rowEnd || colBegin >= colEnd) return false;
    out.rowBegin = static_cast<int>(rowBegin);
    out.rowEnd = static_cast<int>(rowEnd);

    // Edges run so that the inside is where every edge function is positive.
    int order[3] = {0, 1, 2};
    if (cross < 0) std::swap(order[1], order[2]);
    for (int e = 0; e < 3; ++e) {
        int i = order[e], j = order[(e + 1) % 3];
        std::int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        out.edgeA[e] = -dy * 256;
        out.edgeB[e] = dx * 256;
        out.edgeC[e] = dy * X[i] - dx * Y[i];
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        out.edgeMin[e] = topLeft ? 0 : 1;
    }

    // Attribute planes through the snapped vertices.
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<double>(X[i]) / 256.0;
        y[i] = static_cast<double>(Y[i]) / 256.0;
        out.screen[i][0] = static_cast<float>(x[i]);
        out.screen[i][1] = static_cast<float>(y[i]);
    }
    double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    out.originX = static_cast<float>(x[0]);
    out.originY = static_cast<float>(y[0]);
    for (int k = 0; k < AttrCount; ++k) {
        double f[3];
        for (int i = 0; i < 3; ++i) {
            const PipelineVertex& p = ps.flat && k >= AttrR ? *v[0] : *v[i];
            switch (k) {
                case AttrZ: f[i] = p.position[2]; break;
                case AttrRhw: f[i] = p.position[3]; break;
                case AttrU: f[i] = static_cast<double>(p.u) * p.position[3]; break;
                case AttrV: f[i] = static_cast<double>(p.v) * p.position[3]; break;
                case AttrR: case AttrG: case AttrB: case AttrA: f[i] = p.colour[k - AttrR]; break;
                default: f[i] = p.specular[k - AttrSR]; break;
            }
        }
        double d1 = f[1] - f[0], d2 = f[2] - f[0];
        out.value[k] = static_cast<float>(f[0]);
        out.dx[k] = static_cast<float>((d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / det);
        out.dy[k] = static_cast<float>((d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / det);
    }
    out.perspective = !(v0.position[3] == v1.position[3] && v0.position[3] == v2.position[3]);
    out.constantLod = !out.perspective;
    if (out.constantLod && ps.needsLod) {
        float w = 1.0f / v0.position[3];
        float dudx = out.dx[AttrU] * w * ps.lodWidth, dvdx = out.dx[AttrV] * w * ps.lodHeight;
        float dudy = out.dy[AttrU] * w * ps.lodWidth, dvdy = out.dy[AttrV] * w * ps.lodHeight;
        out.lod = 0.5f * std::log2(std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy));
    }
    return true;
}

void FillTriangles(const PixelState& ps, const RasterTriangle* triangles, std::size_t count,
                   const RenderTarget& target, int rowBegin, int rowEnd) {
    for (std::size_t n = 0; n < count; ++n) {
        const RasterTriangle& t = triangles[n];
        int r0 = std::max(t.rowBegin, rowBegin), r1 = std::min(t.rowEnd, rowEnd);
        for (int y = r0; y < r1; ++y) {
            std::int64_t left = target.clipX0, right = target.clipX1 - 1;
            for (int e = 0; e < 3 && left <= right; ++e) {
                std::int64_t a = t.edgeA[e];
                std::int64_t k = t.edgeB[e] * y + t.edgeC[e];
                // Solve a·x + k ≥ min for the integer x.
                std::int64_t need = t.edgeMin[e] - k;
                if (a > 0) {
                    left = std::max(left, CeilDiv(need, a));
                } else if (a < 0) {
                    right = std::min(right, FloorDiv(-need, -a));
                } else if (need > 0) {
                    right = left - 1;
                }
            }
            if (left <= right) {
                ShadeSpan(ps, t, target, y, static_cast<int>(left), static_cast<int>(right));
            }
        }
    }
}

void DrawTriangleEdges(const PixelState& ps, const RasterTriangle* triangles, std::size_t count,
                       const RenderTarget& target) {
    for (std::size_t n = 0; n < count; ++n) {
        const RasterTriangle& t = triangles[n];
        for (int e = 0; e < 3; ++e) DrawLine(ps, t, target, t.screen[e], t.screen[(e + 1) % 3]);
    }
}

}  // namespace vesk::gfx

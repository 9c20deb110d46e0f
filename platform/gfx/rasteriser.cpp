#include "platform/gfx/rasteriser.h"

#include "platform/gfx/span_attributes.h"
#include "platform/gfx/span_shading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::gfx {

namespace {

constexpr float MaxCoordinate = 1 << 20;  // pixels; keeps the edge functions within 64 bits

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    return -FloorDiv(-n, d);
}

void PlotLinePixel(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target, int x,
                   int y) {
    if (x < target.clipX0 || x >= target.clipX1 || y < target.clipY0 || y >= target.clipY1)
        return;
    ShadeSpan(ps, t, PlanSpans(ps, t), target, y, x, x);
}

// n / d (d ≠ 0) without the division when n is zero, as for an attribute alike at all three
// vertices: the same zero with the same sign.
double Over(double n, double d) {
    return n == 0.0 ? n * std::copysign(1.0, d) : n / d;
}

// llrint inline: the conversion instruction rounds by the same current mode (to nearest even).
std::int64_t RoundToInteger(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

int Round(float v) {
    return static_cast<int>(std::floor(v + 0.5f));
}

// Steps along the longer axis from the first end's pixel to the second's, leaving out the
// last; the attributes come from the triangle's planes at each pixel. Only the steps that may
// land in the target's rows are taken, so a band of rows costs what it draws.
void DrawLine(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target,
              const float* p, const float* q) {
    float dx = q[0] - p[0], dy = q[1] - p[1];
    if (std::fabs(dx) >= std::fabs(dy)) {
        int xs = Round(p[0]), xe = Round(q[0]);
        int step = xe > xs ? 1 : -1;
        if (dy != 0.0f) {
            // x where the line is a few rows outside the target's rows: the float steps below
            // are within a pixel of the exact line, so nothing beyond those x is drawn.
            double slope = static_cast<double>(dx) / dy;
            double xa = p[0] + (target.clipY0 - 4.0 - p[1]) * slope;
            double xb = p[0] + (target.clipY1 + 4.0 - p[1]) * slope;
            constexpr double Far = 4.0 * MaxCoordinate;  // beyond every end, and an int
            double lo = std::clamp(std::floor(std::min(xa, xb)), -Far, Far);
            double hi = std::clamp(std::ceil(std::max(xa, xb)), -Far, Far);
            if (step > 0) {
                xs = static_cast<int>(std::max<double>(xs, lo));
                xe = static_cast<int>(std::max<double>(std::min<double>(xe, hi + 1), xs));
            } else {
                xs = static_cast<int>(std::min<double>(xs, hi));
                xe = static_cast<int>(std::min<double>(std::max<double>(xe, lo - 1), xs));
            }
        } else if (Round(p[1]) < target.clipY0 || Round(p[1]) >= target.clipY1) {
            return;
        }
        for (int x = xs; x != xe; x += step) {
            float y = p[1] + (static_cast<float>(x) - p[0]) * dy / dx;
            PlotLinePixel(ps, t, target, x, Round(y));
        }
    } else {
        int ys = Round(p[1]), ye = Round(q[1]);
        int step = ye > ys ? 1 : -1;
        if (step > 0) {
            ys = std::max(ys, target.clipY0);
            ye = std::max(std::min(ye, target.clipY1), ys);
        } else {
            ys = std::min(ys, target.clipY1 - 1);
            ye = std::min(std::max(ye, target.clipY0 - 1), ys);
        }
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
        if (!(std::fabs(x) < MaxCoordinate) || !(std::fabs(y) < MaxCoordinate))
            return false;
        X[i] = RoundToInteger(static_cast<double>(x) * 256.0);
        Y[i] = RoundToInteger(static_cast<double>(y) * 256.0);
    }
    // With y pointing down, a positive cross product is a clockwise triangle on screen.
    std::int64_t cross = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (cross == 0)
        return false;
    if (cull == CullMode::Clockwise && cross > 0)
        return false;
    if (cull == CullMode::CounterClockwise && cross < 0)
        return false;

    std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    std::int64_t rowBegin = std::max<std::int64_t>(CeilDiv(minY, 256), target.clipY0);
    std::int64_t rowEnd = std::min<std::int64_t>(FloorDiv(maxY, 256) + 1, target.clipY1);
    std::int64_t colBegin = std::max<std::int64_t>(CeilDiv(minX, 256), target.clipX0);
    std::int64_t colEnd = std::min<std::int64_t>(FloorDiv(maxX, 256) + 1, target.clipX1);
    if (rowBegin >= rowEnd || colBegin >= colEnd)
        return false;
    out.rowBegin = static_cast<int>(rowBegin);
    out.rowEnd = static_cast<int>(rowEnd);

    // Edges run so that the inside is where every edge function is positive.
    int order[3] = {0, 1, 2};
    if (cross < 0)
        std::swap(order[1], order[2]);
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
    // Only the planes the state reads: texture coordinates and the slope of 1/w when textured,
    // depth when depth-tested, specular when it is added. 1/w itself is always there.
    const bool textured = ps.textured || ps.wireframe;
    for (int k = 0; k < AttrCount; ++k) {
        bool needed = (k != AttrU && k != AttrV && k != AttrRhw) || textured;
        needed = needed && (k < AttrSR || ps.specular) && (k != AttrZ || ps.depthTest);
        if (!needed) {
            out.value[k] = k == AttrRhw ? v0.position[3] : 0.0f;
            out.dx[k] = out.dy[k] = 0.0f;
            continue;
        }
        double f[3];
        for (int i = 0; i < 3; ++i) {
            const PipelineVertex& p = *v[i];
            switch (k) {
                case AttrZ:
                    f[i] = p.position[2];
                    break;
                case AttrRhw:
                    f[i] = p.position[3];
                    break;
                case AttrU:
                    f[i] = static_cast<double>(p.u) * p.position[3];
                    break;
                case AttrV:
                    f[i] = static_cast<double>(p.v) * p.position[3];
                    break;
                case AttrR:
                case AttrG:
                case AttrB:
                case AttrA:
                    f[i] = p.colour[k - AttrR];
                    break;
                default:
                    f[i] = p.specular[k - AttrSR];
                    break;
            }
        }
        double d1 = f[1] - f[0], d2 = f[2] - f[0];
        out.value[k] = static_cast<float>(f[0]);
        out.dx[k] = static_cast<float>(Over(d1 * (y[2] - y[0]) - d2 * (y[1] - y[0]), det));
        out.dy[k] = static_cast<float>(Over(d2 * (x[1] - x[0]) - d1 * (x[2] - x[0]), det));
    }
    out.perspective = !(v0.position[3] == v1.position[3] && v0.position[3] == v2.position[3]);
    out.colourVaries = false;
    for (int k = AttrR; k < AttrCount; ++k) {
        if (out.dx[k] != 0.0f || out.dy[k] != 0.0f)
            out.colourVaries = true;
    }
    const float* c = out.value + AttrR;
    out.diffuse = ToByte(c[3]) << 24 | ToByte(c[0]) << 16 | ToByte(c[1]) << 8 | ToByte(c[2]);
    out.specular = ToByte(out.value[AttrSR]) << 16 | ToByte(out.value[AttrSG]) << 8 |
                   ToByte(out.value[AttrSB]);
    out.constantLod = !out.perspective;
    // An affine triangle's level of detail is the same at every pixel: the pixels' own rule, once
    // (1/w has no slope, so u and v do not count).
    if (out.constantLod && ps.needsLod)
        out.lod = LodOf(ps, out, 1.0f / v0.position[3], 0.0f, 0.0f);
    return true;
}

namespace {

// One sloped edge's bound on the covered pixels of successive rows, stepped from row to row so
// that only the first row divides. A left edge (a > 0) bounds x from below by ⌈need / a⌉, a
// right edge (a < 0) from above by ⌊−need / −a⌋, where need = min − (b·y + c) falls by b a row.
// Both are kept as a value that grows by b / |a| a row: the right bound itself, the left one
// negated.
struct EdgeStep {
    std::int64_t value = 0;
    std::int64_t rest = 0;   // value's remainder, 0 ≤ rest < d
    std::int64_t d = 1;      // |a|
    std::int64_t stepQ = 0;  // b = stepQ·d + stepR, 0 ≤ stepR < d
    std::int64_t stepR = 0;

    // `need` is min − k on the first row. A left edge's value −⌈need / a⌉ is ⌊−need / a⌋, the
    // right edge's formula, so both start alike.
    EdgeStep(std::int64_t a, std::int64_t b, std::int64_t need) : d(a > 0 ? a : -a) {
        value = FloorDiv(-need, d);
        rest = -need - value * d;
        stepQ = FloorDiv(b, d);
        stepR = b - stepQ * d;
    }
    EdgeStep() = default;

    // Without a branch: whether the remainder carries changes from row to row with no pattern
    // a predictor could learn.
    void Next() {
        rest += stepR;                                // < 2d
        const std::int64_t stays = (rest - d) >> 63;  // −1 when rest < d, else 0
        rest -= d & ~stays;
        value += stepQ + 1 + stays;
    }
};

// The rows [r0, r1) of a triangle with `Lefts` left and `Rights` right sloped edges.
template <int Lefts, int Rights, class Span>
VESK_INLINE void StepRows(const EdgeStep* leftEdges, const EdgeStep* rightEdges,
                          const RenderTarget& target, std::int64_t r0, std::int64_t r1,
                          Span& span) {
    EdgeStep lefts[Lefts], rights[Rights];
    std::copy(leftEdges, leftEdges + Lefts, lefts);
    std::copy(rightEdges, rightEdges + Rights, rights);
    for (std::int64_t y = r0; y < r1; ++y) {
        std::int64_t left = target.clipX0, right = target.clipX1 - 1;
        for (EdgeStep& e : lefts) {
            left = std::max(left, -e.value);
            e.Next();
        }
        for (EdgeStep& e : rights) {
            right = std::min(right, e.value);
            e.Next();
        }
        if (left <= right)
            span(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
    }
}

// Calls span(y, left, right) for every row of [rowBegin, rowEnd) where the triangle covers the
// pixels left…right (inclusive), within the target's columns.
template <class Span>
VESK_INLINE void ForEachSpan(const RasterTriangle& t, const RenderTarget& target,
                             std::int64_t rowBegin, std::int64_t rowEnd, Span span) {
    std::int64_t r0 = std::max<std::int64_t>(t.rowBegin, rowBegin);
    std::int64_t r1 = std::min<std::int64_t>(t.rowEnd, rowEnd);
    // A horizontal edge takes whole rows: those where its need ≤ 0.
    for (int e = 0; e < 3; ++e) {
        const std::int64_t b = t.edgeB[e];
        if (t.edgeA[e] != 0 || r0 >= r1)
            continue;
        const std::int64_t need = t.edgeMin[e] - (b * r0 + t.edgeC[e]);
        if (b > 0)
            r0 = std::max(r0, r0 + CeilDiv(need, b));
        else
            r1 = std::min(r1, r0 + FloorDiv(-need, -b) + 1);
    }
    if (r0 >= r1)
        return;
    EdgeStep lefts[2], rights[2];
    int leftCount = 0, rightCount = 0;
    for (int e = 0; e < 3; ++e) {
        const std::int64_t a = t.edgeA[e], b = t.edgeB[e];
        const std::int64_t need = t.edgeMin[e] - (b * r0 + t.edgeC[e]);
        if (a > 0)
            lefts[leftCount++] = EdgeStep(a, b, need);
        else if (a < 0)
            rights[rightCount++] = EdgeStep(a, b, need);
    }
    // The edges' a (−dy) sum to zero and are not all zero, so a triangle has one or two left
    // edges and one or two right ones, three at most: the row loop is made for each count, its
    // edges held in registers.
    if (leftCount == 2)
        return StepRows<2, 1>(lefts, rights, target, r0, r1, span);
    if (rightCount == 2)
        return StepRows<1, 2>(lefts, rights, target, r0, r1, span);
    StepRows<1, 1>(lefts, rights, target, r0, r1, span);
}

}  // namespace

void FillTriangles(const PixelState& ps, const RasterTriangle* triangles,
                   const std::uint32_t* order, std::size_t count, const RenderTarget& target,
                   int rowBegin, int rowEnd) {
    for (std::size_t n = 0; n < count; ++n) {
        const RasterTriangle& t = triangles[order ? order[n] : n];
        const SpanPlan plan = PlanSpans(ps, t);
        const bool constant = plan.path == SpanPath::Constant;
        if (constant && !plan.visible)
            continue;  // the alpha test rejects every pixel
        if (!constant || ps.depthTest) {
            ForEachSpan(t, target, rowBegin, rowEnd,
                        [&](int y, int x0, int x1) { ShadeSpan(ps, t, plan, target, y, x0, x1); });
            continue;
        }
        // Long thin triangles of one colour (silhouettes) have a few pixels a row: written
        // here, without a call per row.
        const std::uint32_t colour = plan.colour;
        ForEachSpan(t, target, rowBegin, rowEnd,
                    [&](int y, int x0, int x1) { FillConstantSpan(target, colour, y, x0, x1); });
    }
}

void DrawTriangleEdges(const PixelState& ps, const RasterTriangle* triangles, std::size_t count,
                       const RenderTarget& target) {
    for (std::size_t n = 0; n < count; ++n) {
        const RasterTriangle& t = triangles[n];
        if (CoversNoRow(t))
            continue;
        for (int e = 0; e < 3; ++e)
            DrawLine(ps, t, target, t.screen[e], t.screen[(e + 1) % 3]);
    }
}

}  // namespace vesk::gfx

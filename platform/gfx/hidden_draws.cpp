#include "platform/gfx/hidden_draws.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace vesk::gfx {

namespace {

// The alphas a pixel can have, lo…hi. Every stage op is non-decreasing in both arguments and
// filtering only averages texels, so the bounds of the inputs bound the output.
struct AlphaRange {
    std::uint32_t lo = 0;
    std::uint32_t hi = 255;
};

AlphaRange TexelAlphas(const Sampler& s) {
    AlphaRange r{255, 0};
    for (int level = 0; level < s.levelCount; ++level) {
        const SamplerLevel& l = s.levels[level];
        const std::size_t count = static_cast<std::size_t>(l.width) * l.height;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t a = l.texels[i] >> 24;
            r.lo = std::min(r.lo, a);
            r.hi = std::max(r.hi, a);
        }
    }
    return r;
}

AlphaRange Operate(TextureOp op, AlphaRange a1, AlphaRange a2) {
    auto alpha = [op](std::uint32_t x, std::uint32_t y) {
        return pixel::Operate(op, x << 24, y << 24) >> 24;
    };
    return {alpha(a1.lo, a2.lo), alpha(a1.hi, a2.hi)};
}

// The alpha the cascade gives, from the diffuse alpha of the draw's triangles; none when it
// varies over a triangle.
std::optional<AlphaRange> OutputAlphas(const RecordedOp& op, const RasterTriangle* triangles) {
    AlphaRange diffuse{255, 0};
    for (std::uint32_t n = 0; n < op.count; ++n) {
        const RasterTriangle& t = triangles[op.first + n];
        if (t.colourVaries)
            return std::nullopt;
        diffuse.lo = std::min(diffuse.lo, t.diffuse >> 24);
        diffuse.hi = std::max(diffuse.hi, t.diffuse >> 24);
    }
    const PixelState& ps = op.ps;
    AlphaRange current = diffuse;
    for (int s = 0; s < ps.stageCount; ++s) {
        const StageSetup& st = ps.stages[s];
        const AlphaRange texel =
            ps.textured && st.textured ? TexelAlphas(st.sampler) : diffuse;  // untextured: white
        auto argument = [&](TextureArg arg) {
            return arg == TextureArg::Texture ? texel
                                              : (arg == TextureArg::Diffuse ? diffuse : current);
        };
        if (st.alphaOp != TextureOp::Disable)
            current = Operate(st.alphaOp, argument(st.alphaArg1), argument(st.alphaArg2));
    }
    return current;
}

bool EveryAlphaPasses(Compare func, AlphaRange r, std::uint32_t ref) {
    for (std::uint32_t alpha = r.lo; alpha <= r.hi; ++alpha) {
        if (!pixel::Passes(func, alpha, ref))
            return false;
    }
    return true;
}

// Two triangles that are the halves of one axis-aligned rectangle, split along a diagonal,
// whose left and top edges are at or before the first pixel centres and whose right and bottom
// edges are beyond the last: the fill rule gives every centre inside (or on the left or top
// edge, or on the diagonal) to exactly one half.
bool RectangleCovers(const RasterTriangle* halves, int width, int height) {
    float xs[2], ys[2];
    int xCount = 0, yCount = 0;
    for (int h = 0; h < 2; ++h) {
        for (const auto& p : halves[h].screen) {
            if (std::find(xs, xs + xCount, p[0]) == xs + xCount) {
                if (xCount == 2)
                    return false;
                xs[xCount++] = p[0];
            }
            if (std::find(ys, ys + yCount, p[1]) == ys + yCount) {
                if (yCount == 2)
                    return false;
                ys[yCount++] = p[1];
            }
        }
    }
    if (xCount != 2 || yCount != 2)
        return false;
    // Each half has three distinct corners (set-up triangles are not degenerate); they share
    // exactly two, which must be opposite corners, or the halves overlap and leave a gap.
    int shared = 0;
    const float* sharedCorners[2] = {};
    for (const auto& p : halves[0].screen) {
        for (const auto& q : halves[1].screen) {
            if (p[0] == q[0] && p[1] == q[1]) {
                if (shared < 2)
                    sharedCorners[shared] = p;
                ++shared;
            }
        }
    }
    if (shared != 2 || sharedCorners[0][0] == sharedCorners[1][0] ||
        sharedCorners[0][1] == sharedCorners[1][1]) {
        return false;
    }
    const float left = std::min(xs[0], xs[1]), right = std::max(xs[0], xs[1]);
    const float top = std::min(ys[0], ys[1]), bottom = std::max(ys[0], ys[1]);
    return left <= 0.0f && top <= 0.0f && right > static_cast<float>(width - 1) &&
           bottom > static_cast<float>(height - 1);
}

// Whether `op` writes every pixel of the back buffer whatever was there: no blending, no depth
// test, an alpha test that passes for every colour the state can make, and triangles that
// together cover every pixel centre.
bool CoversEveryPixel(const RecordedOp& op, const RasterTriangle* triangles, int width,
                      int height) {
    const PixelState& ps = op.ps;
    if (op.isClear || ps.blend || ps.depthTest || ps.wireframe || op.count != 2)
        return false;
    const RenderTarget& target = op.target;
    if (target.clipX0 != 0 || target.clipY0 != 0 || target.clipX1 != width ||
        target.clipY1 != height) {
        return false;
    }
    const RasterTriangle* halves = triangles + op.first;
    if (CoversNoRow(halves[0]) || CoversNoRow(halves[1]) || !RectangleCovers(halves, width, height))
        return false;
    if (!ps.alphaTest)
        return true;
    const std::optional<AlphaRange> alphas = OutputAlphas(op, triangles);
    return alphas && EveryAlphaPasses(ps.alphaFunc, *alphas, ps.alphaRef);
}

}  // namespace

void MarkHiddenDraws(std::vector<RecordedOp>& ops, const RasterTriangle* triangles, int width,
                     int height) {
    // Marking happens once a frame, before the draws that are not hidden are set up.
    assert(std::none_of(ops.begin(), ops.end(), [](const RecordedOp& op) { return op.hidden; }));
    for (std::size_t cover = ops.size(); cover-- > 0;) {
        if (!CoversEveryPixel(ops[cover], triangles, width, height))
            continue;
        for (std::size_t n = 0; n < cover; ++n) {
            // A clear keeps its depth part; nothing before the cover reads colour
            // that the cover does not then replace.
            if (ops[n].isClear)
                ops[n].clear.colour = false;
            else if (!ops[n].ps.depthWrite)
                ops[n].hidden = true;
        }
        return;
    }
}

}  // namespace vesk::gfx

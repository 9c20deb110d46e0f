// The rows' covered spans (solved once per triangle and stepped from row to row) against the
// edge functions evaluated at every pixel centre: random triangles, including long thin ones
// and ones reaching far outside the target, must cover exactly the pixels where every edge
// function reaches its minimum. The same for the pixels filled there: the triangle loop's own
// constant-colour writes and the planes setup leaves out must give what the one-pixel path
// gives on each covered row.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/gfx/rasteriser.h"
#include "platform/gfx/span_shading.h"

namespace vesk::gfx {
namespace {

constexpr int Width = 83, Height = 67;

bool Inside(const RasterTriangle& t, int x, int y) {
    for (int e = 0; e < 3; ++e) {
        if (t.edgeA[e] * x + t.edgeB[e] * y + t.edgeC[e] < t.edgeMin[e])
            return false;
    }
    return true;
}

TEST(SpanSolver, CoversExactlyThePixelsInsideEveryEdge) {
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    PixelState ps;  // untextured, unblended: each covered pixel takes the vertex colour
    std::vector<std::uint32_t> pixels(Width * Height);
    RenderTarget target{pixels.data(), nullptr, Width, 3, 2, Width - 4, Height - 1};
    int drawn = 0;
    for (int round = 0; round < 3000; ++round) {
        PipelineVertex v[3];
        // Near the target at sub-pixel positions, now and then far off or on a shared row,
        // column or nearly so, where the steps per row are largest or zero.
        const float reach = random() % 8 == 0 ? 4000.0f : 120.0f;
        for (auto& p : v) {
            p.position[0] = unit(random) * reach - reach / 2 + Width / 2;
            p.position[1] = unit(random) * reach - reach / 2 + Height / 2;
            p.position[3] = 1.0f;
            for (float& c : p.colour)
                c = 255.0f;
        }
        if (random() % 3 == 0) {
            // On a grid of half pixels, where edges pass exactly through pixel centres.
            for (auto& p : v) {
                p.position[0] = std::round(p.position[0] * 2) / 2;
                p.position[1] = std::round(p.position[1] * 2) / 2;
            }
        }
        if (random() % 4 == 0)
            v[1].position[1] = v[0].position[1] + unit(random) * 0.01f;
        if (random() % 4 == 0)
            v[2].position[0] = v[0].position[0] + (random() % 2 ? 0.0f : unit(random) * 0.01f);
        RasterTriangle t;
        if (!SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, target, t))
            continue;
        ++drawn;
        std::fill(pixels.begin(), pixels.end(), 0u);
        FillTriangles(ps, &t, nullptr, 1, target, target.clipY0, target.clipY1);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const bool clipped = x < target.clipX0 || x >= target.clipX1 || y < target.clipY0 ||
                                     y >= target.clipY1;
                const bool expected = !clipped && Inside(t, x, y);
                ASSERT_EQ(pixels[y * Width + x] != 0, expected)
                    << "round " << round << " pixel " << x << "," << y;
            }
        }
    }
    EXPECT_GT(drawn, 1000);
}

template <class T>
T Pick(std::mt19937& random, std::initializer_list<T> choices) {
    return choices.begin()[random() % choices.size()];
}

// Untextured states, mostly the constant fills the triangle loop writes itself (with and
// without depth, alpha test, stage ops on the diffuse colour, specular, 16-bit), now and then
// blended so the triangle goes to the span shader.
PixelState RandomUntexturedState(std::mt19937& random) {
    using enum TextureOp;
    using enum TextureArg;
    PixelState ps;
    if (random() % 2 == 0) {
        ps.stageCount = 1;
        StageSetup& st = ps.stages[0];
        st.colourOp = Pick(random, {SelectArg1, SelectArg2, Modulate, Add});
        st.alphaOp = Pick(random, {Disable, SelectArg1, Modulate});
        for (TextureArg* arg : {&st.colourArg1, &st.colourArg2, &st.alphaArg1, &st.alphaArg2})
            *arg = Pick(random, {Texture, Diffuse, Current});
    }
    ps.specular = random() % 3 == 0;
    ps.alphaTest = random() % 3 == 0;
    ps.alphaRef = static_cast<std::uint32_t>(random() % 256);
    ps.alphaFunc = static_cast<Compare>(1 + random() % 8);
    ps.depthTest = random() % 2 == 0;
    ps.depthWrite = ps.depthTest && random() % 3 != 0;
    ps.depthFunc = static_cast<Compare>(1 + random() % 8);
    ps.quantise565 = random() % 4 == 0;
    ps.blend = random() % 5 == 0;
    ps.sourceBlend = ps.destBlend = Blend::One;
    return ps;
}

// A triangle near the target: often of one colour (as a silhouette), often long and thin
// (a few pixels a row over many rows), now and then flat in depth.
void RandomTriangle(std::mt19937& random, PipelineVertex* v) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const bool oneColour = random() % 4 != 0;
    for (int k = 0; k < 3; ++k) {
        PipelineVertex& p = v[k];
        p.position[0] = unit(random) * (Width + 20) - 10;
        p.position[1] = unit(random) * (Height + 20) - 10;
        p.position[2] = unit(random);
        p.position[3] = 1.0f;
        for (int c = 0; c < 4; ++c)
            p.colour[c] = k > 0 && oneColour ? v[0].colour[c] : unit(random) * 255.0f;
        for (int c = 0; c < 3; ++c)
            p.specular[c] = k > 0 && oneColour ? v[0].specular[c] : unit(random) * 255.0f;
    }
    if (random() % 2 == 0) {
        v[1].position[0] = v[0].position[0] + unit(random) * 3.0f;
        v[2].position[0] = v[0].position[0] + unit(random) * 3.0f;
    }
    if (random() % 4 == 0)
        v[1].position[2] = v[2].position[2] = v[0].position[2];
}

// The covered span of each row from the edge functions, shaded one pixel at a time.
void ReferenceFill(const PixelState& ps, const RasterTriangle& t, const RenderTarget& target) {
    for (int y = target.clipY0; y < target.clipY1; ++y) {
        int x0 = target.clipX1, x1 = target.clipX0 - 1;
        for (int x = target.clipX0; x < target.clipX1; ++x) {
            if (Inside(t, x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        }
        if (x0 <= x1)
            ShadeSpan(ps, t, PlanSpans(ps, t, false), target, y, x0, x1);
    }
}

// Draws `count` random triangles in order both ways over one random background, and compares.
struct FillComparison {
    std::vector<std::uint32_t> colours[2];
    std::vector<float> depths[2];
    RenderTarget targets[2];

    explicit FillComparison(std::mt19937& random) {
        std::vector<std::uint32_t> colour(Width * Height);
        std::vector<float> depth(Width * Height);
        for (int i = 0; i < Width * Height; ++i) {
            colour[i] = static_cast<std::uint32_t>(random());
            depth[i] = static_cast<float>(random() % 1024) / 1023.0f;
        }
        for (int k = 0; k < 2; ++k) {
            colours[k] = colour;
            depths[k] = depth;
            targets[k] = {colours[k].data(), depths[k].data(), Width, 3, 2, Width - 4, Height - 1};
        }
    }

    void ExpectSame(int round) {
        for (int i = 0; i < Width * Height; ++i) {
            ASSERT_EQ(colours[0][i], colours[1][i])
                << "round " << round << " pixel " << i % Width << "," << i / Width;
            ASSERT_EQ(depths[0][i], depths[1][i])
                << "round " << round << " depth " << i % Width << "," << i / Width;
        }
    }
};

TEST(SpanSolver, FilledTrianglesShadeAsTheOnePixelPathOnEachCoveredRow) {
    std::mt19937 random(1711);
    for (int round = 0; round < 300; ++round) {
        const PixelState ps = RandomUntexturedState(random);
        FillComparison compare(random);
        for (int n = 0; n < 12; ++n) {
            PipelineVertex v[3];
            RandomTriangle(random, v);
            RasterTriangle t;
            if (!SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, compare.targets[0], t))
                continue;
            const RenderTarget& whole = compare.targets[0];
            FillTriangles(ps, &t, nullptr, 1, whole, whole.clipY0, whole.clipY1);
            ReferenceFill(ps, t, compare.targets[1]);
        }
        compare.ExpectSame(round);
        if (HasFailure())
            return;
    }
}

// Setup leaves out the planes an untextured state never reads (texture coordinates, the slope
// of 1/w, depth without a depth test); as wireframe with a depth test it sets up every one.
TEST(SpanSolver, PlanesLeftOutAreNeverRead) {
    std::mt19937 random(1302);
    for (int round = 0; round < 300; ++round) {
        const PixelState ps = RandomUntexturedState(random);
        PixelState every = ps;
        every.wireframe = every.depthTest = true;
        FillComparison compare(random);
        for (int n = 0; n < 12; ++n) {
            PipelineVertex v[3];
            RandomTriangle(random, v);
            for (auto& p : v)
                p.position[3] = 0.5f + static_cast<float>(random() % 64) / 32.0f;
            RasterTriangle lean, full;
            if (!SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, compare.targets[0], lean))
                continue;
            ASSERT_TRUE(
                SetupTriangle(v[0], v[1], v[2], CullMode::None, every, compare.targets[1], full));
            for (int k = 0; k < 2; ++k) {
                const RenderTarget& target = compare.targets[k];
                FillTriangles(ps, k == 0 ? &lean : &full, nullptr, 1, target, target.clipY0,
                              target.clipY1);
            }
        }
        compare.ExpectSame(round);
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace vesk::gfx

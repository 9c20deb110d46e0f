// The rows' covered spans (solved once per triangle and stepped from row to row) against the
// edge functions evaluated at every pixel centre: random triangles, including long thin ones
// and ones reaching far outside the target, must cover exactly the pixels where every edge
// function reaches its minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/gfx/rasteriser.h"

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

}  // namespace
}  // namespace vesk::gfx

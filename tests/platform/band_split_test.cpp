// Drawing in bands of rows (how the software device shares a draw between cores) against
// drawing the whole target at once: random triangles, filled and as wireframe lines, must give
// the same pixels whatever the bands.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gfx/rasteriser.h"

namespace vesk::gfx {
namespace {

constexpr int Width = 97, Height = 71;

std::vector<RasterTriangle> RandomTriangles(std::mt19937& random, const PixelState& ps,
                                            const RenderTarget& bounds) {
    std::uniform_real_distribution<float> coordinate(-40.0f, 140.0f), unit(0.0f, 1.0f);
    std::vector<RasterTriangle> triangles;
    while (triangles.size() < 40) {
        PipelineVertex v[3];
        for (auto& p : v) {
            p.position[0] = coordinate(random);
            p.position[1] = coordinate(random);
            // Now and then nearly flat or nearly upright, where line stepping is steepest.
            if (random() % 6 == 0)
                p.position[1] = v[0].position[1] + unit(random) * 0.3f;
            p.position[2] = unit(random);
            p.position[3] = 1.0f;
            for (float& c : p.colour)
                c = unit(random) * 255.0f;
        }
        RasterTriangle t;
        if (SetupTriangle(v[0], v[1], v[2], CullMode::None, ps, bounds, t))
            triangles.push_back(t);
    }
    return triangles;
}

TEST(BandSplit, BandsDrawThePixelsOfOneWholePass) {
    std::mt19937 random(2002);
    for (int round = 0; round < 30; ++round) {
        PixelState ps;
        ps.wireframe = round % 2 == 0;
        ps.blend = true;  // additive: every pixel drawn twice would show
        ps.sourceBlend = ps.destBlend = Blend::One;
        std::vector<std::uint32_t> whole(Width * Height, 0xFF000000u), banded = whole;
        RenderTarget target{whole.data(), nullptr, Width, 0, 0, Width, Height};
        std::vector<RasterTriangle> triangles = RandomTriangles(random, ps, target);
        auto draw = [&](const RenderTarget& t, int begin, int end) {
            RenderTarget band = t;
            band.clipY0 = begin;
            band.clipY1 = end;
            if (ps.wireframe)
                DrawTriangleEdges(ps, triangles.data(), triangles.size(), band);
            else
                FillTriangles(ps, triangles.data(), nullptr, triangles.size(), band, begin, end);
        };
        draw(target, 0, Height);
        target.colour = banded.data();
        const int rows = 1 + static_cast<int>(random() % 17);
        for (int begin = 0; begin < Height; begin += rows)
            draw(target, begin, std::min(begin + rows, Height));
        for (int i = 0; i < Width * Height; ++i) {
            ASSERT_EQ(whole[i], banded[i])
                << "round " << round << (ps.wireframe ? " lines" : "") << " bands of " << rows
                << " pixel " << i % Width << "," << i / Width;
        }
    }
}

}  // namespace
}  // namespace vesk::gfx

// Coverage, culling, clipping, flat shading and wireframe of the software device.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::CullMode;
using gfx::RenderState;

// Each channel is 1, so under additive blending the low byte read by Count equals the number of
// triangles that covered a pixel.
constexpr std::uint32_t One = 0xFF010101;  // adds 1 per covering triangle under additive blend

// Pixels covered exactly once go in once and pixels covered two or more times go in more;
// uncovered pixels are in neither.
struct Coverage {
    int once = 0;
    int more = 0;
};

// Reads only the low 8 bits of each pixel, so 0xFF010101 counts as once and 0xFF020202 as more.
Coverage Count(TestDevice& d) {
    Coverage c;
    for (std::uint32_t p : d.Pixels()) {
        int v = static_cast<int>(p & 0xFF);
        if (v == 1)
            ++c.once;
        if (v > 1)
            ++c.more;
    }
    return c;
}

// The 5 × 5 rectangle covers 25 pixels. Its upper-right half holds the 10 pixels strictly above
// the diagonal plus the 5 whose centres lie on it, making 15. The lower-left half gets the other
// 10, so 15 + 10 = 25 and no diagonal pixel is drawn twice.
TEST(Rasteriser, FillRuleCountsRectangleAndItsHalves) {
    struct Case {
        const char* name;
        std::vector<ScreenVertex> vertices;
        int covered;
    };
    const std::vector<Case> cases = {
        {"rectangle",
         {{0, 0, 0, 1, One, 0, 0},
          {5, 0, 0, 1, One, 0, 0},
          {5, 5, 0, 1, One, 0, 0},
          {0, 0, 0, 1, One, 0, 0},
          {5, 5, 0, 1, One, 0, 0},
          {0, 5, 0, 1, One, 0, 0}},
         25},
        {"upper right half",
         {{0, 0, 0, 1, One, 0, 0}, {5, 0, 0, 1, One, 0, 0}, {5, 5, 0, 1, One, 0, 0}},
         15},
        {"lower left half",
         {{0, 0, 0, 1, One, 0, 0}, {5, 5, 0, 1, One, 0, 0}, {0, 5, 0, 1, One, 0, 0}},
         10},
    };
    for (const auto& c : cases) {
        TestDevice d;
        d.SetAdditive();
        d->SetVertexShader(gfx::VertexFormatScreen);
        // The triangle count is vertices / 3: the rectangle's 6 vertices make 2 triangles.
        d->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList,
                           static_cast<std::uint32_t>(c.vertices.size() / 3), c.vertices.data(),
                           sizeof(ScreenVertex));
        Coverage got = Count(d);
        EXPECT_EQ(got.once, c.covered) << c.name;
        EXPECT_EQ(got.more, 0) << c.name;
        // Only the full rectangle checks its corners. Pixels in column 5 or row 5 lie past the
        // right and bottom edges, so the covered block runs from (0, 0) to (4, 4).
        if (c.covered == 25) {
            EXPECT_EQ(d.Rgb(0, 0), 0x010101u);
            EXPECT_EQ(d.Rgb(4, 4), 0x010101u);
            EXPECT_EQ(d.Rgb(5, 4), 0u);
            EXPECT_EQ(d.Rgb(4, 5), 0u);
        }
    }
}

TEST(Rasteriser, SharedEdgesAreNeitherDoubledNorGapped) {
    // A convex polygon with sub-pixel corners, once as a fan round an inner point and once as
    // a fan from its first corner: both cover the same pixels, each exactly once.
    std::vector<std::pair<float, float>> corners;
    // The 11 corners lie on an ellipse centred at (16, 16) with radii 13.3 and 11.7. It spans x
    // 2.7 to 29.3 and y 4.3 to 27.7, inside the 32 × 32 target.
    for (int i = 0; i < 11; ++i) {
        double a = 2 * M_PI * i / 11 + 0.1;
        corners.push_back({static_cast<float>(16 + 13.3 * std::cos(a)),
                           static_cast<float>(16 + 11.7 * std::sin(a))});
    }
    // Around the centre, the fan has 1 inner point, 11 corners and the first corner again: 13
    // vertices and 11 triangles. From the first corner, it has the 11 corners alone: 9 triangles.
    // Either way fan.size() - 2 triangles.
    auto draw = [&](bool aroundCentre) {
        TestDevice d(32, 32);
        d.SetAdditive();
        std::vector<ScreenVertex> fan;
        if (aroundCentre)
            fan.push_back({15.37f, 16.61f, 0, 1, One, 0, 0});
        for (auto [x, y] : corners)
            fan.push_back({x, y, 0, 1, One, 0, 0});
        // fan[1] is the first corner because fan[0] is the inner point; repeating it closes the
        // last wedge.
        if (aroundCentre)
            fan.push_back(fan[1]);
        d->SetVertexShader(gfx::VertexFormatScreen);
        d->DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan,
                           static_cast<std::uint32_t>(fan.size() - 2), fan.data(),
                           sizeof(ScreenVertex));
        return Count(d);
    };
    Coverage centre = draw(true), corner = draw(false);
    EXPECT_EQ(centre.more, 0);
    EXPECT_EQ(corner.more, 0);
    EXPECT_EQ(centre.once, corner.once);
    // The 11-gon's area is 5.5 · 13.3 · 11.7 · sin(2π/11), about 463 pixels, so 400 checks that
    // most of it was filled.
    EXPECT_GT(centre.once, 400);
}

TEST(Rasteriser, CullingOfBothWindingsScreenAndMesh) {
    // On screen with y down, (1,1) (9,1) (1,9) runs clockwise.
    struct Case {
        CullMode cull;
        bool clockwise;
        bool drawn;
    };
    // Clockwise culls only clockwise triangles, CounterClockwise only counter-clockwise ones, and
    // None draws both.
    const Case cases[] = {
        {CullMode::None, true, true},
        {CullMode::None, false, true},
        {CullMode::Clockwise, true, false},
        {CullMode::Clockwise, false, true},
        {CullMode::CounterClockwise, true, true},
        {CullMode::CounterClockwise, false, false},
    };
    for (const auto& c : cases) {
        // Every cull case runs once with pre-transformed screen vertices and once through the mesh
        // path, and both must agree.
        for (bool mesh : {false, true}) {
            TestDevice d;
            d->SetRenderState(RenderState::CullMode, c.cull);
            if (mesh) {
                // Identity transforms: clip space, y up, so the screen winding flips.
                MeshVertex a{-0.8f, 0.8f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0};
                MeshVertex b{0.2f, 0.8f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0};
                MeshVertex e{-0.8f, -0.2f, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0};
                // The clockwise flag picks the order a, b, e or a, e, b, matching the screen
                // case's choice between the same two orders.
                d.MeshTriangles(c.clockwise ? std::vector<MeshVertex>{a, b, e}
                                            : std::vector<MeshVertex>{a, e, b});
            } else {
                ScreenVertex a{1, 1, 0, 1, 0xFFFFFFFF, 0, 0}, b{9, 1, 0, 1, 0xFFFFFFFF, 0, 0},
                    e{1, 9, 0, 1, 0xFFFFFFFF, 0, 0};
                if (c.clockwise) {
                    d.Triangles({a, b, e});
                } else {
                    d.Triangles({a, e, b});
                }
            }
            // The centre of pixel (3, 3) is (3.5, 3.5), and 3.5 + 3.5 < 10 puts it inside the
            // triangle (1,1) (9,1) (1,9), so any colour there means the triangle was drawn.
            EXPECT_EQ(d.Rgb(3, 3) != 0, c.drawn)
                << "cull " << static_cast<int>(c.cull) << " clockwise " << c.clockwise << " mesh "
                << mesh;
        }
    }
}

TEST(Rasteriser, FlatShadingTakesTheFirstVertexOfEachTriangle) {
    TestDevice d;
    d->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
    d.Triangles({{0, 0, 0, 1, 0xFFFF0000, 0, 0},
                 {8, 0, 0, 1, 0xFF00FF00, 0, 0},
                 {0, 8, 0, 1, 0xFF0000FF, 0, 0}});
    // All three checked pixels are red, even (5, 1) near the green corner and (1, 5) near the blue
    // one.
    EXPECT_EQ(d.Rgb(1, 1), 0xFF0000u);
    EXPECT_EQ(d.Rgb(5, 1), 0xFF0000u);
    EXPECT_EQ(d.Rgb(1, 5), 0xFF0000u);

    // A fan's triangle i takes vertex i + 1.
    d.Fan({{8, 8, 0, 1, 0xFFFFFFFF, 0, 0},
           {16, 8, 0, 1, 0xFFFF0000, 0, 0},
           {16, 16, 0, 1, 0xFF00FF00, 0, 0},
           {8, 16, 0, 1, 0xFF0000FF, 0, 0}});
    // Pixel (14, 10) lies in triangle (8,8) (16,8) (16,16), which takes red from vertex 1. Pixel
    // (10, 14) lies in triangle (8,8) (16,16) (8,16), which takes green from vertex 2.
    EXPECT_EQ(d.Rgb(14, 10), 0xFF0000u);
    EXPECT_EQ(d.Rgb(10, 14), 0x00FF00u);

    // Where the near plane cuts the first vertex away, the corners clipping makes keep its colour.
    TestDevice c;
    c->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
    c.MeshTriangles({{0.0f, 0.9f, -1.0f, 0, 0, -1, 0xFFFF0000, 0, 0, 0},
                     {-0.9f, -0.9f, 0.5f, 0, 0, -1, 0xFF00FF00, 0, 0, 0},
                     {0.9f, -0.9f, 0.5f, 0, 0, -1, 0xFF0000FF, 0, 0, 0}});
    for (const auto& [x, y] : {std::pair{8, 13}, {3, 14}, {12, 11}})
        EXPECT_EQ(c.Rgb(x, y), 0xFF0000u) << x << "," << y;

    // Gouraud blends the corners.
    TestDevice g;
    g.Triangles({{0, 0, 0, 1, 0xFFFF0000, 0, 0},
                 {16, 0, 0, 1, 0xFF00FF00, 0, 0},
                 {0, 16, 0, 1, 0xFF0000FF, 0, 0}});
    // Channel shifts 16, 8 and 0 pick red, green and blue; all three are non-zero where the
    // corners blend.
    std::uint32_t mid = g.Rgb(5, 5);
    EXPECT_GT(Channel(mid, 16), 0);
    EXPECT_GT(Channel(mid, 8), 0);
    EXPECT_GT(Channel(mid, 0), 0);
}

// Row-vector projection with w = z. Depth is z·f/(f−n) − n·f/(f−n) over w, so with n = 0.3 and f =
// 100, z = 0.3 gives depth 0 and z = 100 gives 1. X and y are left unscaled.
gfx::Matrix Perspective(float nearZ, float farZ) {
    gfx::Matrix m{};
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    return m;
}

TEST(Rasteriser, TriangleThroughTheCameraIsClippedAtTheNearPlane) {
    // A floor triangle at y = -1 reaching from behind the camera to far ahead: only the
    // ground below the horizon is drawn.
    TestDevice d(32, 32);
    d->SetTransform(gfx::TransformKind::Projection, Perspective(0.3f, 100.0f));
    std::uint32_t c = 0xFF00FF00;
    d.MeshTriangles({{-40, -1, -20, 0, 1, 0, c, 0, 0, 0},
                     {0, -1, 60, 0, 1, 0, c, 0, 0, 0},
                     {40, -1, -20, 0, 1, 0, c, 0, 0, 0}});
    for (int x : {0, 8, 16, 24, 31}) {
        EXPECT_EQ(d.Rgb(x, 31), 0x00FF00u) << x;
        EXPECT_EQ(d.Rgb(x, 20), 0x00FF00u) << x;
        EXPECT_EQ(d.Rgb(x, 10), 0u) << x;
        EXPECT_EQ(d.Rgb(x, 0), 0u) << x;
    }
    // A triangle wholly behind the camera draws nothing.
    TestDevice behind(32, 32);
    behind->SetTransform(gfx::TransformKind::Projection, Perspective(0.3f, 100.0f));
    behind.MeshTriangles({{-1, -1, -5, 0, 1, 0, c, 0, 0, 0},
                          {0, 1, -5, 0, 1, 0, c, 0, 0, 0},
                          {1, -1, -5, 0, 1, 0, c, 0, 0, 0}});
    // Masking with 0xFFFFFF ignores alpha and checks colour only.
    for (std::uint32_t p : behind.Pixels())
        ASSERT_EQ(p & 0xFFFFFF, 0u);
}

TEST(Rasteriser, WireframeDrawsOnlyTheEdges) {
    TestDevice d;
    d->SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
    d.Quad(2, 2, 12, 12, 0xFFFFFFFF);
    EXPECT_EQ(d.Rgb(9, 5), 0u);  // inside either triangle
    EXPECT_EQ(d.Rgb(5, 9), 0u);
    EXPECT_EQ(d.Rgb(0, 0), 0u);          // outside
    EXPECT_EQ(d.Rgb(2, 7), 0xFFFFFFu);   // left edge
    EXPECT_EQ(d.Rgb(7, 2), 0xFFFFFFu);   // top edge
    EXPECT_EQ(d.Rgb(12, 7), 0xFFFFFFu);  // right edge
    EXPECT_EQ(d.Rgb(7, 12), 0xFFFFFFu);  // bottom edge
    // Pixel (6, 6) lies on the diagonal from (2, 2) to (12, 12) that splits the quad into its two
    // triangles.
    EXPECT_EQ(d.Rgb(6, 6), 0xFFFFFFu);   // the diagonal between the fan's two triangles

    // Culling applies to wireframe too.
    d->SetRenderState(RenderState::CullMode, CullMode::Clockwise);
    // Clearing to black first makes any pixel the culled quad drew show up.
    d->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    d.Quad(2, 2, 12, 12, 0xFFFFFFFF);  // clockwise on screen
    for (std::uint32_t p : d.Pixels())
        ASSERT_EQ(p & 0xFFFFFF, 0u);
}

TEST(Rasteriser, ViewportLimitsDrawingAndOffsetsScreenVertices) {
    TestDevice d;
    d->SetViewport({4, 4, 8, 8, 0.0f, 1.0f});
    d.Quad(-10, -10, 30, 30, 0xFFFFFFFF);
    EXPECT_EQ(d.Rgb(3, 3), 0u);
    EXPECT_EQ(d.Rgb(4, 4), 0xFFFFFFu);
    EXPECT_EQ(d.Rgb(11, 11), 0xFFFFFFu);
    EXPECT_EQ(d.Rgb(12, 12), 0u);
    d->Clear(gfx::ClearTarget, 0, 1, 0);
    // Screen vertices are offset by the viewport origin, so (0, 0) lands on pixel (4, 4) and
    // covers it alone.
    d.Quad(0, 0, 1, 1, 0xFFFFFFFF);  // pixel (0, 0) of the viewport
    EXPECT_EQ(d.Rgb(4, 4), 0xFFFFFFu);
    EXPECT_EQ(d.Rgb(5, 4), 0u);
}

TEST(Rasteriser, DrawingNeedsAScene) {
    TestDevice d;
    d->EndScene();
    // After EndScene the draw is refused with InvalidCall, and the target keeps its colour.
    EXPECT_EQ(d.Quad(0, 0, 8, 8, 0xFFFFFFFF), gfx::Result::InvalidCall);
    EXPECT_EQ(d.Rgb(2, 2), 0u);
}

}  // namespace
}  // namespace vesk::test

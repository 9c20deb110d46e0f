// The behaviours both device backends must share, run as one table over the software
// rasteriser and OpenGL (offscreen through EGL; skipped where no GL can be had). Exact rules
// (coverage, first vertex, alpha test, depth) are checked pixel for pixel; arithmetic allows
// the rounding GPUs differ in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/matrix4.h"
#include "render/mesh.h"
#include "render/mesh_generators.h"
#include "tests/platform/device_fixture.h"

namespace vesk {
namespace {

using gfx::Blend;
using gfx::Compare;
using gfx::RenderState;
using test::Backend;
using test::TestDevice;

// A value-parameterised fixture: every TEST_P below runs once per backend listed at the
// instantiation, and GetParam() names the backend under test.
class BackendParity : public ::testing::TestWithParam<Backend> {
  protected:
    // A device of the backend under test, or a skip when that backend cannot run here.
    std::unique_ptr<TestDevice> Make(std::uint32_t width = 16, std::uint32_t height = 16,
                                     gfx::Format format = gfx::Format::X8R8G8B8) {
        // The backend chosen for this run goes to the device together with the requested size and
        // pixel format.
        auto device = std::make_unique<TestDevice>(width, height, format, GetParam());
        // A backend that cannot start here gives nullptr rather than a failure, so MAKE_OR_SKIP
        // can turn it into a skip.
        if (!device->Available())
            return nullptr;
        return device;
    }
};

// Declares the device variable and skips the test when Make returned nullptr. The trailing
// static_assert(true) takes the semicolon the caller writes after the macro.
#define MAKE_OR_SKIP(name, ...)           \
    auto name = Make(__VA_ARGS__);        \
    if (!name)                            \
        GTEST_SKIP() << "no OpenGL here"; \
    static_assert(true)

// Counts the pixels whose low 24 bits equal colour, ignoring the alpha byte. Each comparison adds
// 0 or 1.
int Covered(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    int n = 0;
    for (std::uint32_t p : pixels)
        n += (p & 0xFFFFFF) == colour;
    return n;
}

// The first check sees the plain quad. The triangle checks then run on a cleared target with depth
// off, so the second triangle at the same depth is not rejected.
TEST_P(BackendParity, FillRuleCoversRectangleAndHalvesOnce) {
    MAKE_OR_SKIP(d, 16, 16);
    // A 5 × 5 rectangle from (0,0) to (5,5) covers 25 pixels; its diagonal halves 15 and 10.
    d->Quad(0, 0, 5, 5, 0xFF404040);
    // Pixel centres lie at x + 0.5, so columns and rows 0 to 4 fall inside (0,0)-(5,5), giving 25.
    EXPECT_EQ(Covered(d->Pixels(), 0x404040), 25);
    (*d)->Clear(gfx::ClearTarget, 0, 1.0f, 0);
    (*d)->SetRenderState(RenderState::ZEnable, 0);
    // With additive blending, a pixel that both triangles drew would read 0x400000 + 0x004000 =
    // 0x404000, which the last check counts.
    d->SetAdditive();
    // Ten pixel centres lie strictly above the diagonal (x + y ≤ 3). The five with x + y = 4 sit
    // exactly on it, and this test expects them with the first triangle, making 15.
    d->Triangles({{0, 0, 0.5f, 1, 0xFF400000, 0, 0},
                  {5, 0, 0.5f, 1, 0xFF400000, 0, 0},
                  {0, 5, 0.5f, 1, 0xFF400000, 0, 0}});
    EXPECT_EQ(Covered(d->Pixels(), 0x400000), 15);
    d->Triangles({{5, 0, 0.5f, 1, 0xFF004000, 0, 0},
                  {5, 5, 0.5f, 1, 0xFF004000, 0, 0},
                  {0, 5, 0.5f, 1, 0xFF004000, 0, 0}});
    auto pixels = d->Pixels();
    EXPECT_EQ(Covered(pixels, 0x400000), 15);
    EXPECT_EQ(Covered(pixels, 0x004000), 10);
    // Zero doubles means the five diagonal pixels went to exactly one of the two triangles.
    EXPECT_EQ(Covered(pixels, 0x404000), 0) << "a shared edge drew a pixel twice";
}

TEST_P(BackendParity, HalfPixelShiftedQuadMapsTexelsOneToOne) {
    MAKE_OR_SKIP(d, 16, 16);
    // Red is x·16, green y·16 and blue (x + y)·8, so every texel of the 16-wide texture differs
    // and no channel passes 240. The first argument is ignored.
    auto texel = [](std::uint32_t, std::uint32_t x, std::uint32_t y) {
        return 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x + y) * 8);
    };
    gfx::Texture* texture = d->MakeTexture(16, 1, texel);
    (*d)->SetTexture(0, texture);
    // Shifted by half a pixel, each pixel centre meets a texel centre.
    d->Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    // Each pixel must equal its own texel exactly. ASSERT stops at the first mismatch instead of
    // reporting up to 256.
    auto pixels = d->Pixels();
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pixels[y * 16 + x] & 0xFFFFFF, texel(0, x, y) & 0xFFFFFF) << x << "," << y;
    }
    texture->Release();
}

// The texel a clamped sample at (u, v) of a 4 × 4 texture takes or blends, in 1/256 steps.
std::uint32_t ClampedSample(const std::function<std::uint32_t(int, int)>& texel, float u, float v,
                            bool bilinear) {
    // Indices are clamped to 0..3, the edge texels of a 4-texel side.
    auto clamp = [](int i) { return i < 0 ? 0 : (i > 3 ? 3 : i); };
    // Point sampling takes floor(u·4). For example u = -0.016 gives floor(-0.064) = -1, which
    // clamps to 0.
    if (!bilinear)
        return texel(clamp(static_cast<int>(std::floor(u * 4))),
                     clamp(static_cast<int>(std::floor(v * 4))));
    // Texel centres sit at (i + 0.5)/4, so half a texel is taken off before splitting into an
    // index and a fraction.
    const float tu = u * 4 - 0.5f, tv = v * 4 - 0.5f;
    const int x0 = static_cast<int>(std::floor(tu)), y0 = static_cast<int>(std::floor(tv));
    // For u = 1.016, tu = 3.564, x0 = 3 and fx = 0.564. The tap x0 + 1 = 4 clamps to 3, so both
    // taps are the edge texel.
    const float fx = tu - static_cast<float>(x0), fy = tv - static_cast<float>(y0);
    std::uint32_t result = 0;
    // Blue, green and red are interpolated separately. The result gets no alpha byte.
    for (int shift : {0, 8, 16}) {
        auto channel = [&](int x, int y) {
            return static_cast<float>(texel(clamp(x), clamp(y)) >> shift & 0xFF);
        };
        const float top = channel(x0, y0) * (1 - fx) + channel(x0 + 1, y0) * fx;
        const float bottom = channel(x0, y0 + 1) * (1 - fx) + channel(x0 + 1, y0 + 1) * fx;
        // Each channel is rounded to the nearest whole value and placed back at its shift.
        result |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return result;
}

// Clamp addressing, point and bilinear: the quad maps u and v from -0.25 to 1.25, so its outer
// pixels sample just below 0 (-0.016) and just above 1 (1.016) and beyond: they take the edge
// texels, never the opposite edge or the next row.
TEST_P(BackendParity, ClampAddressingTakesTheEdgeTexelsJustOutside) {
    MAKE_OR_SKIP(d, 16, 16);
    // Red is 20 + 60x and green 20 + 60y, so the edge texels are 20 and 200 and neighbours differ
    // by 60, far beyond the tolerance.
    const std::function<std::uint32_t(int, int)> texel = [](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(20 + 60 * x) << 16 |
               static_cast<std::uint32_t>(20 + 60 * y) << 8 | 0x80u;
    };
    gfx::Texture* texture =
        d->MakeTexture(4, 1, [&](std::uint32_t, std::uint32_t x, std::uint32_t y) {
            return texel(static_cast<int>(x), static_cast<int>(y));
        });
    (*d)->SetTexture(0, texture);
    (*d)->SetTextureStageState(0, gfx::StageState::AddressU, gfx::TextureAddress::Clamp);
    (*d)->SetTextureStageState(0, gfx::StageState::AddressV, gfx::TextureAddress::Clamp);
    (*d)->SetRenderState(RenderState::ZEnable, 0);
    // The same quad is drawn and checked once with point filtering and once with bilinear.
    for (const gfx::TextureFilter filter :
         {gfx::TextureFilter::Point, gfx::TextureFilter::Linear}) {
        (*d)->SetTextureStageState(0, gfx::StageState::MinFilter, filter);
        (*d)->SetTextureStageState(0, gfx::StageState::MagFilter, filter);
        // Shifted by half a pixel, as pixel centres lie on whole coordinates.
        d->Fan({{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, -0.25f, -0.25f},
                {15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1.25f, -0.25f},
                {15.5f, 15.5f, 0.5f, 1, 0xFFFFFFFF, 1.25f, 1.25f},
                {-0.5f, 15.5f, 0.5f, 1, 0xFFFFFFFF, -0.25f, 1.25f}});
        const auto pixels = d->Pixels();
        const bool bilinear = filter == gfx::TextureFilter::Linear;
        int outside = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // These are the texture coordinates at pixel centre x. For x = 2, u = -0.25 +
                // 1.5·2.5/16 = -0.016. For x = 3, u = 0.078, which is inside.
                const float u = -0.25f + 1.5f * (static_cast<float>(x) + 0.5f) / 16;
                const float v = -0.25f + 1.5f * (static_cast<float>(y) + 0.5f) / 16;
                // Only pixels whose u or v falls outside (0, 1) are checked. Columns and rows 3 to
                // 12 are inside on both axes.
                if (u > 0 && u < 1 && v > 0 && v < 1)
                    continue;
                ++outside;
                const std::uint32_t expected = ClampedSample(texel, u, v, bilinear);
                // Point sampling must match exactly. Bilinear may differ by 2 for GPU rounding.
                EXPECT_TRUE(test::Near(pixels[y * 16 + x], expected, bilinear ? 2 : 0))
                    << (bilinear ? "bilinear" : "point") << " at u " << u << " v " << v << ": "
                    << std::hex << (pixels[y * 16 + x] & 0xFFFFFF) << " expected "
                    << (expected & 0xFFFFFF);
            }
        }
        // 3 outside columns and rows on each side leave a 10 × 10 inner block: 256 − 100 = 156
        // pixels checked.
        EXPECT_EQ(outside, 16 * 16 - 10 * 10);
    }
    texture->Release();
}

TEST_P(BackendParity, DepthTestKeepsTheNearerSurfaceWhateverTheOrder) {
    MAKE_OR_SKIP(d, 16, 16);
    // Green at depth 0.25 is drawn first, so the red quad at 0.75 over the same area fails the
    // depth test.
    d->Quad(0, 0, 8, 8, 0xFF00FF00, 0.25f);
    d->Quad(0, 0, 8, 8, 0xFFFF0000, 0.75f);  // behind: hidden
    // Blue at 0.1 is nearer than green where they overlap (4..8) and stands alone beyond.
    d->Quad(4, 4, 12, 12, 0xFF0000FF, 0.1f);
    EXPECT_EQ(d->Rgb(2, 2), 0x00FF00u);
    EXPECT_EQ(d->Rgb(6, 6), 0x0000FFu);
    EXPECT_EQ(d->Rgb(10, 10), 0x0000FFu);
    (*d)->SetRenderState(RenderState::ZWriteEnable, 0);
    // With depth writes off, white passes at 0.0 but leaves the stored depth at 0.25 in the green
    // area.
    d->Quad(0, 0, 16, 16, 0xFFFFFFFF, 0.0f);  // drawn everywhere, writes no depth
    // At (2,2), 0.05 still passes against the stored 0.25, so grey covers the white.
    d->Quad(0, 0, 16, 16, 0xFF808080, 0.05f);
    EXPECT_EQ(d->Rgb(2, 2), 0x808080u);
}

TEST_P(BackendParity, AlphaTestComparesAlphaOnItsByteScale) {
    struct Case {
        Compare compare;
        std::uint32_t alpha;
        bool drawn;
    };
    // AlphaRef is 0x80, so each row tests one comparison either side of that byte value.
    const Case cases[] = {
        {Compare::GreaterEqual, 0x80, true}, {Compare::GreaterEqual, 0x7F, false},
        {Compare::Greater, 0x80, false},     {Compare::Less, 0x7F, true},
        {Compare::Equal, 0x80, true},        {Compare::NotEqual, 0x80, false},
        {Compare::Never, 0xFF, false},       {Compare::Always, 0x00, true},
    };
    MAKE_OR_SKIP(d, 16, 16);
    (*d)->SetRenderState(RenderState::AlphaTestEnable, 1);
    (*d)->SetRenderState(RenderState::AlphaRef, 0x80);
    for (const Case& c : cases) {
        (*d)->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f, 0);
        (*d)->SetRenderState(RenderState::AlphaFunc, c.compare);
        // The alpha byte of the vertex colour is what gets compared with AlphaRef.
        d->Quad(0, 0, 4, 4, c.alpha << 24 | 0x00FF00u);
        EXPECT_EQ(d->Rgb(1, 1) == 0x00FF00u, c.drawn)
            << "compare " << static_cast<int>(c.compare) << " alpha " << c.alpha;
        // A failing pixel writes no depth either: a farther quad still shows.
        d->Quad(0, 0, 4, 4, 0xFF0000FFu, 0.9f);
        (*d)->SetRenderState(RenderState::AlphaFunc, Compare::Always);
        // After switching to Always, the blue quad at 0.9 shows only where the green quad wrote no
        // nearer depth. It should therefore show exactly when green was rejected.
        d->Quad(0, 0, 4, 4, 0xFF0000FFu, 0.9f);
        EXPECT_EQ(d->Rgb(1, 1) == 0x0000FFu, !c.drawn);
    }
}

TEST_P(BackendParity, EachBlendFactorPairMixesAsDefined) {
    struct Case {
        Blend source, dest;
        // a = 128/255, so (1 − a)·s = (100, 50, 0) and a·d = (20, 40, 80). Inverse and source
        // alpha swapped then also give (120, 90, 80) = 0x785A50, within rounding.
        std::uint32_t expected;  // source 0x80 alpha, rgb (200, 100, 0) over (40, 80, 160)
    };
    // a = 128/255: sa·s = (100, 50, 0), (1 − sa)·d = (20, 40, 80).
    const Case cases[] = {
        {Blend::One, Blend::Zero, 0xC86400},
        {Blend::Zero, Blend::One, 0x2850A0},
        {Blend::One, Blend::One, 0xF0B4A0},
        {Blend::SourceAlpha, Blend::InverseSourceAlpha, 0x785A50},
        {Blend::SourceAlpha, Blend::One, 0x8C82A0},
        {Blend::InverseSourceAlpha, Blend::SourceAlpha, 0x785A50},
        {Blend::Zero, Blend::Zero, 0x000000},
    };
    MAKE_OR_SKIP(d, 16, 16);
    (*d)->SetRenderState(RenderState::ZEnable, 0);
    for (const Case& c : cases) {
        (*d)->SetRenderState(RenderState::AlphaBlendEnable, 0);
        // The destination patch is redrawn unblended before every case, so no case blends over the
        // previous result.
        d->Quad(0, 0, 4, 4, 0xFF2850A0u);
        (*d)->SetRenderState(RenderState::AlphaBlendEnable, 1);
        (*d)->SetRenderState(RenderState::SrcBlend, c.source);
        (*d)->SetRenderState(RenderState::DestBlend, c.dest);
        d->Quad(0, 0, 4, 4, 0x80C86400u);
        // A tolerance of 2 covers the 128/255 versus 127/255 rounding GPUs differ in.
        EXPECT_TRUE(test::Near(d->Pixel(1, 1), c.expected, 2))
            << std::hex << d->Rgb(1, 1) << " expected " << c.expected;
    }
}

TEST_P(BackendParity, FlatShadingTakesTheFirstVertexOfListsAndFans) {
    MAKE_OR_SKIP(d, 16, 16);
    (*d)->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
    d->Triangles({{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                  {8, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                  {0, 8, 0.5f, 1, 0xFF0000FF, 0, 0}});
    // (2,2) lies inside the triangle, so it shows only the first vertex's red.
    EXPECT_EQ(d->Rgb(2, 2), 0xFF0000u);
    // Fan triangle i takes vertex i + 1.
    d->Fan({{16, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0},
            {16, 8, 0.5f, 1, 0xFFFFFF00, 0, 0},
            {8, 8, 0.5f, 1, 0xFF00FFFF, 0, 0},
            {8, 16, 0.5f, 1, 0xFFFF00FF, 0, 0}});
    // (14,10) lies in the fan's first triangle (vertices 0, 1, 2), which takes vertex 1's yellow.
    EXPECT_EQ(d->Rgb(14, 10), 0xFFFF00u);
    // (10,14) lies in the second triangle (vertices 0, 2, 3), which takes vertex 2's cyan.
    EXPECT_EQ(d->Rgb(10, 14), 0x00FFFFu);
}

TEST_P(BackendParity, CullingRemovesTheNamedScreenWinding) {
    MAKE_OR_SKIP(d, 16, 16);
    // On screen, y down: (0,0) (8,0) (0,8) runs clockwise.
    auto clockwise = [&](std::uint32_t colour) {
        d->Triangles({{0, 0, 0.5f, 1, colour, 0, 0},
                      {8, 0, 0.5f, 1, colour, 0, 0},
                      {0, 8, 0.5f, 1, colour, 0, 0}});
    };
    (*d)->SetRenderState(RenderState::CullMode, gfx::CullMode::Clockwise);
    // The clockwise triangle is culled, so (2,2) stays black.
    clockwise(0xFFFF0000);
    EXPECT_EQ(d->Rgb(2, 2), 0u);
    (*d)->SetRenderState(RenderState::CullMode, gfx::CullMode::CounterClockwise);
    // Culling counter-clockwise keeps the same clockwise triangle.
    clockwise(0xFF00FF00);
    EXPECT_EQ(d->Rgb(2, 2), 0x00FF00u);
}

TEST_P(BackendParity, WireframeDrawsEdgesOnly) {
    // A 24-pixel quad on a 32 × 32 target leaves room for the interior checks.
    MAKE_OR_SKIP(d, 32, 32);
    (*d)->SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
    d->Quad(4, 4, 28, 28, 0xFFFFFFFF);
    // (16,10) lies inside the quad and on neither of its diagonals.
    EXPECT_EQ(d->Rgb(16, 10), 0u) << "inside stays empty";
    EXPECT_EQ(d->Rgb(16, 4), 0xFFFFFFu) << "top edge";
    EXPECT_EQ(d->Rgb(4, 16), 0xFFFFFFu) << "left edge";
    int lit = Covered(d->Pixels(), 0xFFFFFF);
    // The bounds allow four edges of about 24 pixels each, plus the one diagonal the quad's two
    // triangles share.
    EXPECT_GT(lit, 4 * 20);
    EXPECT_LT(lit, 4 * 24 + 30);  // the outline and the diagonal, one pixel wide
}

TEST_P(BackendParity, RgbMode565QuantisesWrites) {
    MAKE_OR_SKIP(d, 16, 16, gfx::Format::R5G6B5);
    d->Quad(0, 0, 4, 4, 0xFF0F0F0F);
    std::uint32_t p = d->Rgb(1, 1);
    // What is read back is a 5-6-5 colour widened again, so 15 does not survive. The reference
    // rounds (15 → 2 of 31 and 4 of 63, both widened to 16); a GPU may truncate instead (1 and
    // 3, widened to 8 and 12): how GPUs narrow is their own.
    if (GetParam() == Backend::Software)
        EXPECT_EQ(p, 0x101010u) << std::hex << p;
    else
        EXPECT_TRUE(p == 0x101010u || p == 0x080C08u) << std::hex << p;
}

// The lit, specular torus of the show, rendered by the backend under test and by the
// reference: the colours of a correct lighting mapping agree closely at nearly every pixel.
TEST_P(BackendParity, LitTorusMatchesTheReference) {
    // The software backend renders the reference, so comparing it with itself proves nothing.
    if (GetParam() == Backend::Software)
        GTEST_SKIP() << "the reference itself";
    // One lambda sets up both devices, so the reference and the backend get identical geometry,
    // state, light and transforms.
    auto draw = [](TestDevice& d) {
        render::Mesh torus;
        render::BuildTorus(torus, *d, 24, 24, 0.4f);
        // The colours are written into the rest vertices, before the working copy is reset and
        // uploaded.
        for (auto& v : torus.restVertices) {
            v.diffuse = 0xFFFF5B5B;
            v.specular = 0xFFFFFFFF;
        }
        torus.ResetWorkingCopy();
        torus.UploadVertices();
        d->SetRenderState(RenderState::Lighting, 1);
        d->SetRenderState(RenderState::SpecularEnable, 1);
        d->SetRenderState(RenderState::NormalizeNormals, 1);
        d->SetRenderState(RenderState::Ambient, 0xFF202020);
        gfx::Material m{};
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        m.specular = {1, 1, 1, 1};
        m.power = 20.0f;
        d->SetMaterial(m);
        // Specular colour comes from the material rather than from the vertex's specular.
        d->SetRenderState(RenderState::SpecularMaterialSource, gfx::MaterialSource::Material);
        gfx::Light light{};
        light.type = gfx::LightType::Point;
        light.diffuse = {1, 1, 1, 1};
        light.specular = {1, 1, 1, 1};
        light.position = {2, 3, -4};
        light.range = 100;
        // The light is zero-initialised, so only the constant attenuation term is set, and a value
        // of 1 gives no falloff with distance.
        light.attenuation0 = 1;
        d->SetLight(0, light);
        d->LightEnable(0, true);
        render::Matrix4 view, projection = render::PerspectiveFov(0.1f, 100.0f, 1.0f, 1.0f);
        render::LookAt(view, {0, 1.5f, -3}, {0, 0, 0}, {0, 1, 0});
        d->SetTransform(gfx::TransformKind::View, render::ToDevice(view));
        d->SetTransform(gfx::TransformKind::Projection, render::ToDevice(projection));
        torus.world = render::RotationX(0.6f);
        torus.Draw(*d, false);
        return d.Pixels();
    };
    MAKE_OR_SKIP(gl, 96, 96);
    // The device built without a backend argument serves as the reference.
    TestDevice reference(96, 96);
    auto expected = draw(reference);
    auto actual = draw(*gl);
    // lit counts non-black reference pixels. near counts pixels within a tolerance of 16 of the
    // reference.
    int near = 0, lit = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        lit += (expected[i] & 0xFFFFFF) != 0;
        near += test::Near(expected[i], actual[i], 16);
    }
    // 96·96/10 = 921 lit pixels at least, so a blank frame cannot pass the comparison trivially.
    EXPECT_GT(lit, 96 * 96 / 10) << "the torus fills a good part of the frame";
    // 9216·99/100 = 9123 pixels must agree in integer arithmetic, leaving about 93 that may
    // differ.
    EXPECT_GE(near, static_cast<int>(expected.size() * 99 / 100));
}

// The name generator gives each backend's tests a readable suffix from BackendName instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Backends, BackendParity,
                         ::testing::Values(Backend::Software, Backend::OpenGl),
                         [](const auto& info) {
                             return std::string(test::BackendName(info.param));
                         });

}  // namespace
}  // namespace vesk

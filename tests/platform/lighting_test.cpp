// The lighting formula of the software device at chosen normals, read back from the pixels of
// a flat-shaded triangle (flat shading shows the first vertex's lit colour everywhere).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/device_fixture.h"

namespace vesk::test {
namespace {

using gfx::RenderState;

// The inputs of one lit triangle: a point light (its position and whether it is on), the one
// normal every vertex shares, the vertex diffuse and specular colours, the global ambient and
// whether specular is on.
struct Scene {
    gfx::Vector lightPosition;
    bool lightOn;
    gfx::Vector normal;
    std::uint32_t diffuse;
    std::uint32_t specular;
    std::uint32_t globalAmbient;
    bool specularOn;
};

// The camera looks along +z; the triangle's first vertex sits at (0, 0, 0.5) in camera space.
std::uint32_t LitColour(const Scene& s) {
    // A fresh device on each call, so no light, material or state carries over from one case to
    // the next.
    TestDevice d;
    d->SetRenderState(RenderState::Lighting, 1);
    d->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
    d->SetRenderState(RenderState::Ambient, s.globalAmbient);
    d->SetRenderState(RenderState::SpecularEnable, s.specularOn);
    gfx::Material m{};
    // Material ambient (1, 0.5, 0.25) times a global ambient of 0x40 gives 0x40, 0x20, 0x10: the
    // 0x402010 of the first case.
    m.ambient = {1.0f, 0.5f, 0.25f, 1.0f};
    m.power = 35.0f;
    d->SetMaterial(m);
    gfx::Light light{};
    light.type = gfx::LightType::Point;
    light.diffuse = {1, 1, 1, 1};
    light.specular = {1, 1, 1, 1};
    light.position = s.lightPosition;
    // With a range of 1000 and attenuation0 = 1, the light is not dimmed at the distance of 10
    // these cases use.
    light.range = 1000.0f;
    light.attenuation0 = 1.0f;
    d->SetLight(0, light);
    d->LightEnable(0, s.lightOn);
    const gfx::Vector& n = s.normal;
    // All three vertices share the same normal and colours, so the flat colour depends only on the
    // first vertex at (0, 0, 0.5).
    d.MeshTriangles({{0, 0, 0.5f, n.x, n.y, n.z, s.diffuse, s.specular, 0, 0},
                     {1, 0, 0.5f, n.x, n.y, n.z, s.diffuse, s.specular, 0, 0},
                     {0, -1, 0.5f, n.x, n.y, n.z, s.diffuse, s.specular, 0, 0}});
    return d.Rgb(9, 9);
}

TEST(Lighting, FormulaAtChosenNormals) {
    // 20° in radians.
    const float angle = 20.0f * static_cast<float>(M_PI) / 180.0f;
    const gfx::Vector towardsCamera{0, 0, -1};
    // A point 10 units from the first vertex, tilted 20° from −z towards +x, so N·L = cos 20°.
    const gfx::Vector atAngle{10 * std::sin(angle), 0, 0.5f - 10 * std::cos(angle)};
    // Specular: H lies half-way between the eye and light directions, so N·H = cos(10°).
    const int highlight = static_cast<int>(std::lround(255 * std::pow(std::cos(angle / 2), 35.0)));
    // 0x80 × cos 20° = 128 × 0.940 ≈ 120.3, which rounds to 120. Adding the highlight gives 120 +
    // 149 = 269, clamped to 255, so the specular case expects white.
    const int diffuseAtAngle = static_cast<int>(std::lround(0x80 * std::cos(angle)));
    struct Case {
        const char* name;
        Scene scene;
        std::uint32_t expected;
    };
    // In the back-facing case the light is at +10, behind the surface. The global ambient is 0, so
    // the expected colour is pure black.
    const Case cases[] = {
        {"ambient only: material ambient × global ambient",
         {{0, 0, -10}, false, towardsCamera, 0xFF808080, 0, 0xFF404040, false},
         0x402010},
        {"N·L = 1: the full diffuse colour",
         {{0, 0, -10}, true, towardsCamera, 0xFF806040, 0, 0, false},
         0x806040},
        {"back-facing: no diffuse, no highlight",
         {{0, 0, 10}, true, towardsCamera, 0xFF806040, 0xFFFFFFFF, 0, true},
         0x000000},
        {"specular with power 35",
         {atAngle, true, towardsCamera, 0xFF808080, 0xFFFFFFFF, 0, true},
         static_cast<std::uint32_t>(std::min(255, diffuseAtAngle + highlight) * 0x010101)},
        {"specular off adds nothing",
         {atAngle, true, towardsCamera, 0xFF808080, 0xFFFFFFFF, 0, false},
         static_cast<std::uint32_t>(diffuseAtAngle * 0x010101)},
    };
    for (const auto& c : cases) {
        std::uint32_t got = LitColour(c.scene);
        EXPECT_TRUE(Near(got, c.expected, 1))
            << c.name << ": got " << std::hex << got << " expected " << c.expected;
    }
}

// The light sits at z = −9.5 and the vertex at 0.5, a distance of exactly 10: inside a range of
// 100, outside a range of 5.
TEST(Lighting, AttenuationAndRange) {
    // 1 / (a0 + a1·d + a2·d²) with d = 10: 1 / (1 + 0.1·10) = 0.5; beyond the range, nothing.
    for (float range : {100.0f, 5.0f}) {
        TestDevice d;
        d->SetRenderState(RenderState::Lighting, 1);
        d->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Flat);
        gfx::Light light{};
        light.type = gfx::LightType::Point;
        light.diffuse = {1, 1, 1, 1};
        light.ambient = {1, 1, 1, 1};
        light.position = {0, 0, -9.5f};
        light.range = range;
        light.attenuation0 = 1.0f;
        light.attenuation1 = 0.1f;
        d->SetLight(0, light);
        d->LightEnable(0, true);
        gfx::Material m{};
        m.ambient = {0.2f, 0.2f, 0.2f, 1};
        // Material diffuse stays zero. The full-white vertex diffuse is what receives the 0.5 of
        // diffuse light.
        d->SetMaterial(m);
        d.MeshTriangles({{0, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0},
                         {1, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0},
                         {0, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0}});
        // Diffuse 0.5 plus the light's own ambient 0.2 × 0.5.
        std::uint32_t expected = range > 10 ? 0x999999 : 0x000000;
        // 0.5 + 0.1 = 0.6, and 0.6 × 255 = 153 = 0x99. Out of range, even the light's ambient is
        // gone, and the default global ambient adds nothing.
        EXPECT_TRUE(Near(d.Rgb(9, 9), expected)) << range << " " << std::hex << d.Rgb(9, 9);
    }
}

}  // namespace
}  // namespace vesk::test

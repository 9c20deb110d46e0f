// The lit torus as the part frames draw it, through the real software device, checked by the
// rules of the lighting and shading it is drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "app/frame.h"
#include "platform/gfx/device.h"
#include "render/mesh_generators.h"
#include "render/scene_camera.h"
#include "render/scene_light.h"
#include "render/show_meshes.h"

namespace vesk::render {
namespace {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr float Aspect = static_cast<float>(Height) / Width;
constexpr std::uint32_t Clear = 0xFF000000;
constexpr std::uint32_t PlaneColour = 0xFF0000FF;

int Red(std::uint32_t c) {
    return (c >> 16) & 0xFF;
}
int Green(std::uint32_t c) {
    return (c >> 8) & 0xFF;
}
int Blue(std::uint32_t c) {
    return c & 0xFF;
}

struct Options {
    float partTime = 0.7f;
    bool specular = true;
    gfx::ShadeMode shade = gfx::ShadeMode::Flat;
    bool keepCullMode = true;  // the part frames keep "none"; the tag flash culls clockwise
    enum { TorusOnly, TorusThenPlane, PlaneThenTorus } order = TorusOnly;
};

class TorusImage : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildShowMeshes(device, tube, torus, floor, camera);
        BuildPlane(plane, device, 1, 1);
        // The start-up's material and states the torus relies on.
        app::SetMaterialFromColour(device, 0x101010);
        device.SetRenderState(gfx::RenderState::NormalizeNormals, 1u);
        device.SetRenderState(gfx::RenderState::AlphaRef, 2u);
        device.SetRenderState(gfx::RenderState::AlphaFunc, gfx::Compare::GreaterEqual);
        device.SetRenderState(gfx::RenderState::AlphaTestEnable, 1u);
    }

    // A square through the torus's centre, facing the eye, large enough to cut it whole.
    void PlaceSlicingPlane() {
        const Vector3 centre{-1, -5, -10};
        Vector3 toEye = camera->eye - centre;
        toEye = DivideBy(toEye, Length(toEye));
        Vector3 across = Cross({0, 1, 0}, toEye);
        across = DivideBy(across, Length(across));
        const Vector3 along = Cross(toEye, across);
        const float size = 30.0f;
        Matrix4& w = plane.world;
        Identity(w);
        w.m[0][0] = across.x * size, w.m[0][1] = across.y * size, w.m[0][2] = across.z * size;
        w.m[1][0] = toEye.x, w.m[1][1] = toEye.y, w.m[1][2] = toEye.z;
        w.m[2][0] = along.x * size, w.m[2][1] = along.y * size, w.m[2][2] = along.z * size;
        w.m[3][0] = centre.x, w.m[3][1] = centre.y, w.m[3][2] = centre.z;
        for (MeshVertex& vertex : plane.workVertices)
            vertex.diffuse = PlaneColour;
        plane.UploadVertices();
    }

    void DrawTorus(const Options& options) {
        app::SetLighting(device, true);
        app::SetCullMode(device, gfx::CullMode::None);
        SetSceneLight(device);
        device.SetRenderState(gfx::RenderState::SpecularMaterialSource,
                              gfx::MaterialSource::Colour1);
        torus.world = EulerRotation(1.8707964f, options.partTime, 0.0f);
        torus.world.m[3][0] = -1.0f;
        torus.world.m[3][1] = -5.0f;
        torus.world.m[3][2] = -10.0f;
        device.SetRenderState(gfx::RenderState::ShadeMode, options.shade);
        device.SetRenderState(gfx::RenderState::SpecularEnable, options.specular ? 1u : 0u);
        device.SetRenderState(gfx::RenderState::ZEnable, 1u);
        torus.Draw(device, options.keepCullMode);
    }

    void DrawPlane() {
        app::SetLighting(device, false);
        app::SetCullMode(device, gfx::CullMode::None);
        device.SetRenderState(gfx::RenderState::SpecularEnable, 0u);
        plane.Draw(device, true);
    }

    std::vector<std::uint32_t> Render(const Options& options) {
        device.BeginScene();
        device.Clear(gfx::ClearTarget | gfx::ClearDepth, Clear, 1.0f, 0);
        camera->eye = {10, -3, 3};
        camera->target = {0, 0, 0};
        UpdateCamera(*camera, device, Aspect);
        PlaceSlicingPlane();
        if (options.order == Options::PlaneThenTorus)
            DrawPlane();
        DrawTorus(options);
        if (options.order == Options::TorusThenPlane)
            DrawPlane();
        device.EndScene();
        std::vector<std::uint32_t> pixels(Width * Height);
        device.ReadBackBuffer(pixels.data());
        for (std::uint32_t& p : pixels)
            p |= 0xFF000000;
        return pixels;
    }

    static gfx::PresentParameters Target() {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = Width;
        parameters.backBufferHeight = Height;
        return parameters;
    }

    gfx::Device device{Target(), nullptr};
    Mesh tube, torus, floor, plane;
    std::unique_ptr<SceneCamera> camera;
};

// Lit by a white light, a vertex of colour (255, 91, 91) with specular taken from the same
// colour comes out as ambient grey 16 plus k · (255, 91, 91): red and green/blue keep the
// ratio 255 : 91 above 16 until red saturates, and green = blue throughout.
TEST_F(TorusImage, RedByTheLightingFormula) {
    const auto pixels = Render({});
    int covered = 0, lit = 0;
    for (std::uint32_t c : pixels) {
        if (c == Clear)
            continue;
        ++covered;
        const int r = Red(c), g = Green(c), b = Blue(c);
        ASSERT_LE(std::abs(g - b), 1) << std::hex << c;
        if (r == 255)
            continue;
        ASSERT_NEAR((r - 16) * 91, (g - 16) * 255, 2 * 255) << std::hex << c;
        if (r > 40)
            ++lit;
    }
    EXPECT_GT(covered, Width * Height / 50);
    EXPECT_GT(lit, covered / 4);
}

// Diffuse light alone brings green to at most 16 + 91 = 107; above that is the specular add.
TEST_F(TorusImage, SpecularHighlight) {
    auto maxGreen = [](const std::vector<std::uint32_t>& pixels) {
        int most = 0;
        for (std::uint32_t c : pixels)
            most = std::max(most, Green(c));
        return most;
    };
    Options plain;
    plain.specular = false;
    EXPECT_LE(maxGreen(Render(plain)), 108);
    const auto pixels = Render({});
    EXPECT_GT(maxGreen(pixels), 115);
}

// Flat shading gives each triangle one colour: the torus shows no more colours than it has
// triangles, and most neighbouring pixels match. Gouraud shading of the same frame varies from
// pixel to pixel.
struct Shading {
    std::size_t colours = 0;
    double matchingNeighbours = 0;  // share of horizontally adjacent torus pixels that are equal
};

Shading Measure(const std::vector<std::uint32_t>& pixels) {
    std::set<std::uint32_t> distinct;
    int pairs = 0, equal = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t c = pixels[y * Width + x];
            if (c == Clear)
                continue;
            distinct.insert(c);
            if (x + 1 < Width && pixels[y * Width + x + 1] != Clear) {
                ++pairs;
                equal += pixels[y * Width + x + 1] == c;
            }
        }
    }
    return {distinct.size(), pairs ? static_cast<double>(equal) / pairs : 0.0};
}

TEST_F(TorusImage, FlatShaded) {
    const Shading flat = Measure(Render({}));
    EXPECT_LE(flat.colours, 450u);
    EXPECT_GT(flat.matchingNeighbours, 0.75);
    Options smooth;
    smooth.shade = gfx::ShadeMode::Gouraud;
    EXPECT_LT(Measure(Render(smooth)).matchingNeighbours, 0.3);
}

// The generators wind outward faces counter-clockwise on screen, so culling clockwise
// triangles removes only faces the depth test would have hidden anyway.
TEST_F(TorusImage, OutwardFacesSurviveClockwiseCulling) {
    const auto unculled = Render({});
    Options culled;
    culled.keepCullMode = false;
    const auto pixels = Render(culled);
    int differing = 0;
    for (int i = 0; i < Width * Height; ++i)
        differing += pixels[i] != unculled[i];
    EXPECT_LT(differing, Width * Height / 1000);
}

// A plane through the torus's centre, facing the eye: the nearer half of the ring shows in
// front of it and the farther half is hidden, whichever of the two is drawn first.
TEST_F(TorusImage, DepthCorrectAgainstASecondMesh) {
    const auto alone = Render({});
    Options first;
    first.order = Options::TorusThenPlane;
    const auto torusFirst = Render(first);
    first.order = Options::PlaneThenTorus;
    const auto planeFirst = Render(first);

    int differing = 0, torusShown = 0, torusHidden = 0;
    for (int i = 0; i < Width * Height; ++i) {
        if (torusFirst[i] != planeFirst[i])
            ++differing;
        if (alone[i] == Clear)
            continue;
        if (planeFirst[i] == alone[i])
            ++torusShown;
        if (planeFirst[i] == PlaneColour)
            ++torusHidden;
    }
    EXPECT_LT(differing, Width * Height / 1000);  // only ties along the cut may differ
    EXPECT_GT(torusShown, 500);
    EXPECT_GT(torusHidden, 500);
}

}  // namespace
}  // namespace vesk::render

// Each picture is a small scene: the torus as the hero, lit like a photograph, with a word or
// two of lettering; the logo is lettering alone. Sizes are in scene units, angles in radians.
#include "tools/pictures/scenes.h"

#include <cmath>

#include "tools/pictures/lettering.h"

namespace vesk::pictures {
namespace {

constexpr int Size = 256;
constexpr int Samples = 3;  // 3 × 3 rays per pixel
constexpr float Quarter = 1.5707964f;

int AddMaterial(Scene& s, Material m) {
    s.materials.push_back(m);
    return static_cast<int>(s.materials.size()) - 1;
}

Object Torus(Vec3 pos, Mat3 rot, float ring, float tube, int material) {
    return {Shape::Torus, ring, tube, 0, 0, pos, rot, material};
}

// The rotation whose columns (images of local x, y, z) are the given axes.
Mat3 Columns(Vec3 x, Vec3 y, Vec3 z) {
    return {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
}

Object Floor(float y, int material) {
    return {Shape::Plane, 0, 0, 0, 0, {0, y, 0}, {}, material};
}

void Caption(ColourImage& image, const std::string& font, const std::string& text, float pixels,
             float top, const LetterStyle& style, float centreX = Size / 2.0f) {
    PaintLettering(image, TextMask(font, text, pixels, Size, Size, centreX, top, pixels * 0.04f),
                   style);
}

// JUDO: a white torus in a black belt throws a red ball across the dojo mats.
ColourImage Judo(const std::string& font) {
    Scene s;
    int mats = AddMaterial(
        s, {{0.78f, 0.72f, 0.42f}, {0.62f, 0.66f, 0.38f}, Pattern::Mats, 0.5f, 0.1f, 10});
    int wall = AddMaterial(
        s, {{0.55f, 0.33f, 0.17f}, {0.35f, 0.2f, 0.1f}, Pattern::Noise, 1.5f, 0.05f, 10});
    int judogi = AddMaterial(s, {{0.92f, 0.92f, 0.9f}, {}, Pattern::Plain, 1, 0.5f, 30});
    int belt = AddMaterial(s, {{0.04f, 0.04f, 0.04f}, {}, Pattern::Plain, 1, 0.4f, 20});
    int ball = AddMaterial(s, {{0.85f, 0.08f, 0.05f}, {}, Pattern::Plain, 1, 0.8f, 60});
    s.objects.push_back(Floor(0, mats));
    s.objects.push_back({Shape::Plane, 0, 0, 0, 0, {0, 0, -6}, Rotation(Quarter, 0, 0), wall});
    // Standing on its rim, leaning into the throw.
    Mat3 stance = Rotation(Quarter, 0.5f, -0.25f);
    s.objects.push_back(Torus({0, 1.45f, 0}, stance, 1.0f, 0.42f, judogi));
    // The belt circles the tube at the top right, like a waist, its two ends hanging down.
    const float waistAngle = -0.8f;  // around the ring, in the torus's own frame
    Vec3 out{std::cos(waistAngle), 0, std::sin(waistAngle)};
    Vec3 along{-std::sin(waistAngle), 0, std::cos(waistAngle)};
    Mat3 beltFrame = Multiply(stance, Columns(out, along, Cross(out, along)));
    Vec3 centre{0, 1.45f, 0};
    Vec3 waist = centre + Apply(stance, out * 1.0f);
    s.objects.push_back(Torus(waist, beltFrame, 0.44f, 0.09f, belt));
    Vec3 knot = centre + Apply(stance, out * 1.46f);
    s.objects.push_back({Shape::Capsule, 0.6f, 0.08f, 0, 0, knot, Rotation(0.3f, 0, 2.7f), belt});
    s.objects.push_back({Shape::Capsule, 0.55f, 0.08f, 0, 0, knot, Rotation(-0.3f, 0, 2.3f), belt});
    s.objects.push_back({Shape::Sphere, 0.55f, 0, 0, 0, {-2.0f, 3.0f, -0.8f}, {}, ball});
    s.sky = {{0.5f, 0.45f, 0.4f}, {0.6f, 0.55f, 0.5f}, {0.3f, 0.25f, 0.2f}};
    s.sun = {{0.5f, 0.9f, 0.6f}, {1.1f, 1.0f, 0.85f}, 6, {0.35f, 0.33f, 0.3f}};
    s.camera = {{0.5f, 2.4f, 6.5f}, {-0.3f, 1.6f, 0}, 50};
    ColourImage image = Render(s, Size, Size, Samples);
    Caption(image, font, "JUDO!", 62, 196,
            {{1, 0.95f, 0.4f}, {1, 0.45f, 0.05f}, {0.25f, 0.02f, 0.02f}, 3, 3, 0.7f});
    return image;
}

// RING: one golden torus floats over a dark lava field under a burning sky.
ColourImage Ring(const std::string& font) {
    Scene s;
    int rock = AddMaterial(
        s, {{0.16f, 0.1f, 0.08f}, {0.05f, 0.04f, 0.04f}, Pattern::Rock, 0.6f, 0.2f, 20});
    int gold = AddMaterial(s, {{1.0f, 0.72f, 0.28f}, {}, Pattern::Plain, 1, 1.2f, 90, 0.55f});
    s.objects.push_back(Floor(0, rock));
    s.objects.push_back({Shape::Sphere, 5, 0, 0, 0, {-9, -2.5f, -14}, {}, rock});
    s.objects.push_back({Shape::Sphere, 7, 0, 0, 0, {10, -3.5f, -20}, {}, rock});
    s.objects.push_back(Torus({0, 2.1f, 0}, Rotation(1.05f, 0.3f, 0.2f), 1.35f, 0.36f, gold));
    s.glows.push_back({{0, 0.4f, 0.5f}, {2.2f, 0.7f, 0.15f}});
    s.sky = {{0.1f, 0.02f, 0.05f}, {0.75f, 0.25f, 0.07f},
             {0.1f, 0.05f, 0.03f}, 0.45f,
             {0.35f, 0.1f, 0.08f}, 90};
    s.sun = {{0.2f, 0.25f, -1}, {1.3f, 0.6f, 0.3f}, 10, {0.25f, 0.12f, 0.1f}};
    s.camera = {{0, 2.6f, 7}, {0, 1.9f, 0}, 45};
    ColourImage image = Render(s, Size, Size, Samples);
    Caption(image, font, "THE RING", 44, 206,
            {{1, 0.95f, 0.7f}, {0.95f, 0.6f, 0.15f}, {0.1f, 0.02f, 0.0f}, 2, 3, 0.7f});
    return image;
}

// POWR: a torus on a steel plinth, charged with light, lightning forking down to the floor.
ColourImage Power(const std::string& font) {
    Scene s;
    int floor = AddMaterial(
        s, {{0.25f, 0.27f, 0.35f}, {0.08f, 0.08f, 0.12f}, Pattern::Checker, 1.0f, 0.8f, 60, 0.35f});
    int steel = AddMaterial(s, {{0.5f, 0.52f, 0.6f}, {}, Pattern::Plain, 1, 1.0f, 50, 0.3f});
    int charged = AddMaterial(
        s, {{0.55f, 0.75f, 1.0f}, {}, Pattern::Plain, 1, 1.0f, 80, 0.2f, {0.25f, 0.45f, 0.9f}});
    int bolt = AddMaterial(s, {{1, 1, 1}, {}, Pattern::Plain, 1, 0, 1, 0, {1.6f, 1.7f, 2.0f}});
    s.objects.push_back(Floor(0, floor));
    s.objects.push_back({Shape::Cylinder, 0.9f, 0.4f, 0, 0, {0, 0.4f, 0}, {}, steel});
    s.objects.push_back(Torus({0, 2.05f, 0}, Rotation(Quarter, 0.35f, 0), 1.15f, 0.4f, charged));
    // Zig-zag bolts from the ring's sides down to the floor.
    const Vec3 paths[2][4] = {
        {{-1.3f, 1.9f, 0.2f}, {-1.9f, 1.2f, 0.5f}, {-1.6f, 0.7f, 0.7f}, {-2.4f, 0.0f, 1.0f}},
        {{1.3f, 1.8f, -0.1f}, {2.0f, 1.3f, 0.2f}, {1.7f, 0.6f, 0.5f}, {2.5f, 0.0f, 0.6f}}};
    for (const auto& path : paths)
        for (int i = 0; i < 3; ++i) {
            Vec3 d = path[i + 1] - path[i];
            float len = Length(d);
            Vec3 u = d * (1 / len);
            // Turn local y onto the segment.
            float ax = std::atan2(std::sqrt(u.x * u.x + u.z * u.z), u.y);
            float ay = std::atan2(u.x, u.z);
            Mat3 r = Multiply(Rotation(0, ay, 0), Rotation(ax, 0, 0));
            s.objects.push_back({Shape::Capsule, len, 0.035f, 0, 0, path[i], r, bolt});
        }
    s.glows.push_back({{0, 2.05f, 0.6f}, {1.2f, 1.6f, 3.0f}});
    s.sky = {{0.01f, 0.01f, 0.05f}, {0.18f, 0.1f, 0.3f}, {0.02f, 0.02f, 0.04f}, 0, {}, 25};
    s.sun = {{-0.6f, 0.7f, 0.5f}, {0.5f, 0.45f, 0.6f}, 8, {0.08f, 0.08f, 0.15f}};
    s.camera = {{0, 2.3f, 6.8f}, {0, 1.55f, 0}, 48};
    ColourImage image = Render(s, Size, Size, Samples);
    Caption(image, font, "POWER!", 58, 196,
            {{1, 1, 0.55f}, {1, 0.55f, 0.0f}, {0.05f, 0.02f, 0.15f}, 3, 3, 0.7f});
    return image;
}

// PEAC: a white torus hovers like a halo over green hills, people gathered beneath it.
ColourImage Peace(const std::string& font) {
    Scene s;
    int grass = AddMaterial(
        s, {{0.25f, 0.55f, 0.12f}, {0.55f, 0.75f, 0.2f}, Pattern::Grass, 0.4f, 0.05f, 8});
    int halo = AddMaterial(
        s, {{0.95f, 0.95f, 1.0f}, {}, Pattern::Plain, 1, 0.9f, 60, 0.1f, {0.15f, 0.15f, 0.12f}});
    s.objects.push_back(Floor(0, grass));
    s.objects.push_back({Shape::Sphere, 9, 0, 0, 0, {-10, -6.5f, -16}, {}, grass});
    s.objects.push_back({Shape::Sphere, 12, 0, 0, 0, {12, -9, -22}, {}, grass});
    s.objects.push_back(Torus({0, 3.0f, -1}, Rotation(0.35f, 0, 0.1f), 1.3f, 0.32f, halo));
    // People: a body and a head each, in shirts of many colours, around the torus.
    const Vec3 shirts[] = {{0.85f, 0.2f, 0.15f}, {0.15f, 0.35f, 0.85f}, {0.95f, 0.75f, 0.1f},
                           {0.6f, 0.2f, 0.7f},   {0.9f, 0.45f, 0.1f},   {0.1f, 0.6f, 0.6f}};
    const Vec3 spots[] = {{-2.2f, 0, 0.4f}, {-1.2f, 0, 1.3f}, {0.1f, 0, 1.7f},
                          {1.3f, 0, 1.2f},  {2.3f, 0, 0.3f},  {0.2f, 0, -0.2f}};
    int skin = AddMaterial(s, {{0.9f, 0.68f, 0.5f}, {}, Pattern::Plain, 1, 0.2f, 20});
    for (int i = 0; i < 6; ++i) {
        int shirt = AddMaterial(s, {shirts[i], {}, Pattern::Plain, 1, 0.2f, 20});
        Vec3 p = spots[i];
        s.objects.push_back({Shape::Capsule, 0.45f, 0.24f, 0, 0, p + Vec3{0, 0.25f, 0}, {}, shirt});
        s.objects.push_back({Shape::Sphere, 0.2f, 0, 0, 0, p + Vec3{0, 1.16f, 0}, {}, skin});
        // Arms raised towards the torus.
        s.objects.push_back({Shape::Capsule, 0.55f, 0.07f, 0, 0, p + Vec3{-0.17f, 0.8f, 0},
                             Rotation(0, 0, 0.45f), shirt});
        s.objects.push_back({Shape::Capsule, 0.55f, 0.07f, 0, 0, p + Vec3{0.17f, 0.8f, 0},
                             Rotation(0, 0, -0.45f), shirt});
    }
    s.sky = {{0.2f, 0.45f, 0.9f}, {0.75f, 0.85f, 0.95f}, {0.3f, 0.4f, 0.2f}, 0.5f, {1, 1, 1}, 40};
    s.sun = {{0.4f, 0.8f, 0.5f}, {1.15f, 1.1f, 0.95f}, 8, {0.35f, 0.42f, 0.55f}};
    s.camera = {{0, 1.8f, 8}, {0, 1.9f, 0}, 50};
    ColourImage image = Render(s, Size, Size, Samples);
    // The show's own caption stands at the right, so the picture's word sits lower left.
    Caption(image, font, "PEACE", 58, 198,
            {{1, 1, 1}, {0.75f, 0.85f, 1}, {0.05f, 0.15f, 0.45f}, 3, 3, 0.6f}, 110);
    return image;
}

// GAY: a small aeroplane loops through a giant rainbow torus high above the clouds.
ColourImage Pilots(const std::string& font) {
    Scene s;
    int rainbow = AddMaterial(s, {{}, {}, Pattern::Rainbow, 1, 0.8f, 50});
    int paint = AddMaterial(s, {{0.95f, 0.95f, 0.97f}, {}, Pattern::Plain, 1, 1.0f, 60, 0.15f});
    int trim = AddMaterial(s, {{0.9f, 0.2f, 0.5f}, {}, Pattern::Plain, 1, 0.6f, 40});
    Mat3 ringFrame = Rotation(Quarter, -0.75f, 0.1f);
    s.objects.push_back(Torus({0, 0, 0}, ringFrame, 2.0f, 0.45f, rainbow));
    // The plane flies out of the ring along its axis, towards the viewer, banking a little.
    Vec3 nose = Apply(ringFrame, {0, 1, 0});
    if (nose.z < 0)
        nose = -nose;
    Vec3 wing = Normalise(Cross(nose, {0, 1, 0}));
    Vec3 up = Cross(wing, nose);
    Mat3 frame = Multiply(Columns(nose, up, wing), Rotation(1.1f, 0, 0.1f));
    Vec3 centre = nose * 0.4f + Vec3{0, -0.1f, 0};
    auto part = [&](Shape shape, Vec3 at, Vec3 size, Mat3 local, int material) {
        s.objects.push_back({shape, size.x, size.y, size.z, shape == Shape::Box ? 0.04f : 0,
                             centre + Apply(frame, at), Multiply(frame, local), material});
    };
    // In the plane's frame: x forward, y up, z along the right wing.
    part(Shape::Capsule, {1.1f, 0, 0}, {2.2f, 0.2f, 0}, Rotation(0, 0, Quarter), paint);
    part(Shape::Box, {0.2f, -0.05f, 0}, {0.4f, 0.04f, 1.6f}, {}, trim);
    part(Shape::Box, {-0.95f, 0.03f, 0}, {0.16f, 0.03f, 0.55f}, {}, trim);
    part(Shape::Box, {-0.95f, 0.32f, 0}, {0.2f, 0.3f, 0.03f}, {}, trim);
    s.sky = {
        {0.12f, 0.35f, 0.85f}, {0.7f, 0.82f, 0.95f}, {0.95f, 0.95f, 0.97f}, 0.6f, {1, 1, 1}, 0};
    s.sun = {{0.3f, 0.7f, 0.6f}, {1.1f, 1.05f, 0.95f}, 8, {0.4f, 0.45f, 0.55f}};
    s.camera = {{0, 1.6f, 8}, {0, 0.1f, 0}, 45};
    ColourImage image = Render(s, Size, Size, Samples);
    Caption(image, font, "TORUS AIR", 42, 208,
            {{1, 0.85f, 0.95f}, {1, 0.35f, 0.7f}, {0.2f, 0.0f, 0.15f}, 2, 3, 0.6f});
    return image;
}

// LOGO: "VESK" over "2002" in bevelled chrome on a deep blue ground, with a margin all round
// so that the letters stay whole when the floor tiles it.
ColourImage Logo(const std::string& font) {
    ColourImage image{Size, Size, std::vector<Vec3>(Size * Size)};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            float dx = (x - 128) / 128.0f, dy = (y - 128) / 128.0f;
            float glow = Clamp01(1 - 0.7f * std::sqrt(dx * dx + dy * dy));
            float lines = (y % 8 < 2) ? 0.85f : 1.0f;  // scanlines, for the TV
            image.At(x, y) = Vec3{0.08f, 0.06f, 0.25f} * lines + Vec3{0.2f, 0.1f, 0.45f} * glow;
        }
    LetterStyle chrome{{1, 1, 1}, {1, 0.9f, 0.75f}, {0.02f, 0.02f, 0.08f}, 3, 4, 0.8f, true};
    PaintLettering(image, TextMask(font, "VESK", 82, Size, Size, 128, 44, 5), chrome);
    LetterStyle gold{{1, 0.95f, 0.6f}, {1, 0.55f, 0.1f}, {0.02f, 0.02f, 0.08f}, 3, 4, 0.8f, true};
    PaintLettering(image, TextMask(font, "2002", 74, Size, Size, 128, 148, 5), gold);
    return image;
}

}  // namespace

const std::vector<PictureSpec>& Pictures() {
    static const std::vector<PictureSpec> pictures = {
        {"LOGO", Logo},  {"PIC0", Judo},  {"PIC1", Ring},
        {"PIC2", Power}, {"PIC3", Peace}, {"PIC4", Pilots},
    };
    return pictures;
}

}  // namespace vesk::pictures

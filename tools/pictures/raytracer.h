// A small distance-field ray tracer for the show's pictures: a few solid shapes, a sky, one
// sun with soft shadows, sky light with ambient occlusion and one bounce of reflection.
// Not a general renderer: just enough light to make 256 × 256 pictures look photographed.
#pragma once

#include <vector>

#include "tools/pictures/vec3.h"

namespace vesk::pictures {

enum class Shape { Torus, Sphere, Box, Capsule, Plane, Cylinder };

// Surface patterns, evaluated in the shape's own frame.
enum class Pattern { Plain, Checker, Mats, Noise, Rainbow, Grass, Rock };

struct Material {
    Vec3 colour{0.8f, 0.8f, 0.8f};
    Vec3 colour2{0.2f, 0.2f, 0.2f};  // second colour of a pattern
    Pattern pattern = Pattern::Plain;
    float patternScale = 1;
    float specular = 0.3f;  // strength of the sun's highlight
    float shininess = 40;
    float reflect = 0;  // share of mirror reflection at normal incidence
    Vec3 emission{};    // light of its own (glowing things)
};

// A shape at a place. Sizes: Torus (a = ring radius, b = tube radius), Sphere (a),
// Box (half extents a, b, c, rounded by `round`), Capsule (from `pos` along local y for
// a, radius b), Plane (y = 0 of its frame), Cylinder (radius a, half height b).
struct Object {
    Shape shape = Shape::Sphere;
    float a = 1, b = 0, c = 0, round = 0;
    Vec3 pos{};
    Mat3 rot{};
    int material = 0;
};

struct Sky {
    Vec3 zenith{0.15f, 0.3f, 0.7f};
    Vec3 horizon{0.7f, 0.8f, 0.95f};
    Vec3 ground{0.3f, 0.25f, 0.2f};
    float clouds = 0;  // 0 = clear
    Vec3 cloudColour{1, 1, 1};
    float fogDistance = 0;  // 0 = no haze
};

struct Light {
    Vec3 direction{-0.5f, 0.8f, 0.4f};  // towards the sun
    Vec3 colour{1.0f, 0.95f, 0.85f};
    float softness = 8;  // lower = softer shadows
    Vec3 ambient{0.35f, 0.4f, 0.5f};
};

struct PointLight {
    Vec3 pos{};
    Vec3 colour{};  // intensity at distance 1
};

struct Camera {
    Vec3 eye{0, 2, 8};
    Vec3 target{};
    float fovDegrees = 40;
};

struct Scene {
    std::vector<Object> objects;
    std::vector<Material> materials;
    std::vector<PointLight> glows;
    Sky sky;
    Light sun;
    Camera camera;
};

// Linear RGB, width × height, rows from the top.
struct ColourImage {
    int width = 0;
    int height = 0;
    std::vector<Vec3> pixels;
    Vec3& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Vec3& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Renders with samples × samples rays per pixel; display-ready (gamma applied).
ColourImage Render(const Scene& scene, int width, int height, int samples);

// Deterministic value noise in 0..1 and its fractal sum, for skies and surfaces.
float Noise(Vec3 p);
float Fractal(Vec3 p, int octaves);

}  // namespace vesk::pictures

// Sphere tracing over signed distances; shading in linear light, gamma at the end.
#include "tools/pictures/raytracer.h"

#include <cmath>
#include <cstdint>

namespace vesk::pictures {
namespace {

// A ray that has neither hit nor passed MaxDistance after this many steps counts as a miss.
constexpr int MaxSteps = 160;
// Also the starting "nothing nearer" distance in Map.
constexpr float MaxDistance = 200;
// Scaled by the distance travelled in Trace, so at t = 100 a ray stops within 0.15 of a surface.
constexpr float SurfaceEpsilon = 0.0015f;

std::uint32_t Hash(int x, int y, int z) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(z) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Smoothstep on 0..1 has zero slope at both ends, so interpolated noise shows no creases at cell
// borders; Smooth(0.5) is 0.5.
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Signed distance in the object's own frame, negative inside. Torus: ring radius a, tube radius b;
// Box: half extents a, b, c with edges rounded by round; Capsule from y 0 to y a with radius b;
// Plane is y = 0; Cylinder has radius a and half height b.
float ShapeDistance(const Object& o, Vec3 p) {
    switch (o.shape) {
        case Shape::Torus: {
            float ring = std::sqrt(p.x * p.x + p.z * p.z) - o.a;
            return std::sqrt(ring * ring + p.y * p.y) - o.b;
        }
        case Shape::Sphere:
            return Length(p) - o.a;
        case Shape::Box: {
            Vec3 q{std::fabs(p.x) - o.a + o.round, std::fabs(p.y) - o.b + o.round,
                   std::fabs(p.z) - o.c + o.round};
            Vec3 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
            return Length(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - o.round;
        }
        case Shape::Capsule: {
            float y = std::clamp(p.y, 0.0f, o.a);
            return Length({p.x, p.y - y, p.z}) - o.b;
        }
        case Shape::Plane:
            return p.y;
        case Shape::Cylinder: {
            float dr = std::sqrt(p.x * p.x + p.z * p.z) - o.a;
            float dy = std::fabs(p.y) - o.b;
            return std::min(std::max(dr, dy), 0.0f) +
                   Length({std::max(dr, 0.0f), std::max(dy, 0.0f), 0});
        }
    }
    // A shape value not listed above sits at MaxDistance, so it never wins in Map.
    return MaxDistance;
}

// The transpose undoes rot when rot is a pure rotation.
Vec3 ToLocal(const Object& o, Vec3 p) {
    return Apply(Transposed(o.rot), p - o.pos);
}

struct Hit {
    float distance = 0;
    int object = -1;
};

// The union of all objects, taking the smallest distance and its object; with no objects, or all
// at MaxDistance or farther, the result is -1.
Hit Map(const Scene& s, Vec3 p) {
    Hit best{MaxDistance, -1};
    for (std::size_t i = 0; i < s.objects.size(); ++i) {
        float d = ShapeDistance(s.objects[i], ToLocal(s.objects[i], p));
        if (d < best.distance)
            best = {d, static_cast<int>(i)};
    }
    return best;
}

Hit Trace(const Scene& s, Vec3 origin, Vec3 dir) {
    // Starting at 0.01 keeps a ray cast from a surface from stopping on it at once.
    float t = 0.01f;
    for (int i = 0; i < MaxSteps && t < MaxDistance; ++i) {
        Hit h = Map(s, origin + dir * t);
        // A hit counts once the distance falls under a tolerance that grows with t.
        if (h.distance < SurfaceEpsilon * t)
            return {t, h.object};
        t += h.distance * 0.9f;  // a little under-stepping keeps thin tubes solid
    }
    return {MaxDistance, -1};
}

// Four samples at the corners of a tetrahedron, weighted by their directions, give the gradient of
// the distance field with four calls to Map instead of six.
Vec3 NormalAt(const Scene& s, Vec3 p) {
    const float e = 0.0008f;
    Vec3 k1{1, -1, -1}, k2{-1, -1, 1}, k3{-1, 1, -1}, k4{1, 1, 1};
    return Normalise(k1 * Map(s, p + k1 * e).distance + k2 * Map(s, p + k2 * e).distance +
                     k3 * Map(s, p + k3 * e).distance + k4 * Map(s, p + k4 * e).distance);
}

// Keeps the smallest clearance-to-distance ratio times softness, so a near miss close to the point
// darkens more than one far along the ray. Clearance under 0.0005 means full shadow, and steps are
// held within 0.01..0.5.
float SoftShadow(const Scene& s, Vec3 p, Vec3 dir, float softness) {
    float light = 1, t = 0.02f;
    for (int i = 0; i < 64 && t < 40; ++i) {
        float d = Map(s, p + dir * t).distance;
        if (d < 0.0005f)
            return 0;
        light = std::min(light, softness * d / t);
        t += std::clamp(d, 0.01f, 0.5f);
    }
    return Clamp01(light);
}

// Five samples along the normal from 0.06 to 0.3; wherever the scene is nearer than the sample
// height, the shortfall adds occlusion, each sample weighted 0.6 of the one before. Above a flat
// floor every term is zero and the result is 1.
float Occlusion(const Scene& s, Vec3 p, Vec3 n) {
    float occlusion = 0, weight = 1;
    for (int i = 1; i <= 5; ++i) {
        float h = 0.06f * static_cast<float>(i);
        occlusion += weight * (h - Map(s, p + n * h).distance);
        weight *= 0.6f;
    }
    return Clamp01(1 - 2.5f * occlusion);
}

Vec3 SkyColour(const Scene& s, Vec3 dir) {
    const Sky& sky = s.sky;
    Vec3 colour;
    if (dir.y >= 0) {
        colour = Mix(sky.horizon, sky.zenith, std::pow(dir.y, 0.6f));
        if (sky.clouds > 0 && dir.y > 0.02f) {
            // Dividing by dir.y projects the direction onto a flat cloud layer; clouds 0.4 means
            // noise above 0.6 shows as cloud, faded out when dir.y is below about 1/6.
            Vec3 q = dir * (1.0f / dir.y);
            float c = Fractal({q.x * 0.7f, 0, q.z * 0.7f}, 5);
            float cover = Clamp01((c - (1 - sky.clouds)) * 2.5f) * Clamp01(dir.y * 6);
            colour = Mix(colour, sky.cloudColour, cover * 0.85f);
        }
    } else {
        colour = Mix(sky.horizon, sky.ground, std::pow(-dir.y, 0.4f));
    }
    float sun = std::max(0.0f, Dot(dir, Normalise(s.sun.direction)));
    // Exponent 24 gives a broad halo and 900 a small bright disc; both are added in any direction,
    // including below the horizon.
    colour += s.sun.colour * (0.25f * std::pow(sun, 24.0f) + 2.0f * std::pow(sun, 900.0f));
    return colour;
}

// Local coordinates tie a pattern to its object so it turns with it; Noise, Grass and Rock use
// world coordinates instead.
Vec3 Albedo(const Material& m, Vec3 local, Vec3 world) {
    float k = m.patternScale;
    switch (m.pattern) {
        case Pattern::Plain:
            return m.colour;
        case Pattern::Checker: {
            // Parity of the summed cell indices; -1 & 1 is 1, so negative cells alternate as well.
            int c = static_cast<int>(std::floor(local.x * k) + std::floor(local.z * k));
            return (c & 1) ? m.colour2 : m.colour;
        }
        case Pattern::Mats: {  // woven mats with dark seams, slightly uneven
            float u = local.x * k, v = local.z * k * 0.5f;
            float fu = u - std::floor(u), fv = v - std::floor(v);
            float seam = (fu < 0.04f || fv < 0.02f) ? 0.55f : 1.0f;
            float weave = 0.9f + 0.1f * std::sin(local.z * k * 60);
            float spot = 0.9f + 0.2f * Noise(local * (k * 3));
            return Mix(m.colour, m.colour2, Noise({std::floor(u), 0, std::floor(v)})) *
                   (seam * weave * spot);
        }
        case Pattern::Noise:
            return Mix(m.colour, m.colour2, Fractal(world * k, 4));
        case Pattern::Rainbow: {  // hue runs round the ring
            // The angle around y is mapped to 0..6; each channel is a triangle over that range
            // shifted by 0, 4 and 2, so red is full at h = 0 and zero at h = 3.
            float h = (std::atan2(local.z, local.x) / 6.2831853f + 0.5f) * 6;
            auto channel = [h](float offset) {
                float d = std::fabs(std::fmod(h + offset, 6.0f) - 3.0f);
                return Clamp01(d - 1.0f);
            };
            return Vec3{channel(0), channel(4), channel(2)} * 0.85f + Vec3{0.05f, 0.05f, 0.05f};
        }
        case Pattern::Grass: {
            float n = Fractal(world * k, 4);
            float blades = 0.85f + 0.15f * Noise(world * (k * 25));
            return Mix(m.colour, m.colour2, n) * blades;
        }
        case Pattern::Rock: {
            float n = Fractal(world * k, 5);
            float crack = std::fabs(Noise(world * (k * 4)) - 0.5f) < 0.04f ? 0.4f : 1.0f;
            return Mix(m.colour, m.colour2, n) * crack;
        }
    }
    return m.colour;
}

// Lighting is linear: sun diffuse shadowed only where the surface faces it, ambient scaled by a
// sky term (0.2 facing down, 1 facing up) and by occlusion, specular shadowed, point glows falling
// off with squared distance floored at 0.05, and emission added unlit.
Vec3 Shade(const Scene& s, Vec3 origin, Vec3 dir, int depth) {
    Hit hit = Trace(s, origin, dir);
    if (hit.object < 0)
        return SkyColour(s, dir);
    Vec3 p = origin + dir * hit.distance;
    Vec3 n = NormalAt(s, p);
    const Object& o = s.objects[hit.object];
    const Material& m = s.materials[o.material];
    Vec3 albedo = Albedo(m, ToLocal(o, p), p);
    Vec3 sunDir = Normalise(s.sun.direction);
    // Shadow and reflection rays start just off the surface so they do not hit it at once.
    Vec3 lifted = p + n * 0.004f;

    float diffuse = std::max(0.0f, Dot(n, sunDir));
    float shadow = diffuse > 0 ? SoftShadow(s, lifted, sunDir, s.sun.softness) : 0;
    float ao = Occlusion(s, p, n);
    float skyLight = 0.6f + 0.4f * n.y;
    Vec3 colour = albedo * (s.sun.colour * (diffuse * shadow) + s.sun.ambient * (skyLight * ao));
    Vec3 half = Normalise(sunDir - dir);
    colour +=
        s.sun.colour * (m.specular * std::pow(std::max(0.0f, Dot(n, half)), m.shininess) * shadow);

    for (const PointLight& g : s.glows) {
        Vec3 to = g.pos - p;
        float d2 = std::max(Dot(to, to), 0.05f);
        float lambert = std::max(0.0f, Dot(n, Normalise(to)));
        colour += albedo * g.colour * (lambert / d2);
    }
    colour += m.emission;

    // Only one bounce: the reflected Shade runs at depth 1 and does not reflect again. At a
    // head-on view fresnel equals reflect; at grazing it is reflect + (1 - reflect) × 0.6, so
    // reflect 0.2 gives 0.68.
    if (m.reflect > 0 && depth < 1) {
        float cosine = Clamp01(-Dot(dir, n));
        float fresnel = m.reflect + (1 - m.reflect) * std::pow(1 - cosine, 5.0f) * 0.6f;
        Vec3 mirrored = Shade(s, lifted, Normalise(Reflect(dir, n)), depth + 1);
        colour = Mix(colour, mirrored * (Vec3{0.3f, 0.3f, 0.3f} + albedo), fresnel);
    }
    if (s.sky.fogDistance > 0) {
        // At a hit distance equal to fogDistance, about 63% of the colour is the horizon.
        float haze = 1 - std::exp(-hit.distance / s.sky.fogDistance);
        colour = Mix(colour, s.sky.horizon, haze);
    }
    return colour;
}

// A gentle film curve: keeps highlights from clipping flat, like a photograph.
float Tone(float v) {
    v = std::max(v, 0.0f);
    // An input of 1 becomes 0.96 and 4 becomes 2.4 before clamping, so only inputs above about
    // 1.05 reach white; gamma 1/2.2 follows.
    v = v / (1 + 0.25f * v) * 1.2f;
    return std::pow(Clamp01(v), 1 / 2.2f);
}

}  // namespace

// The eight lattice corners hash to values in 0..1 and are blended trilinearly with smoothstep
// weights, so the result stays within 0..1 and equals the corner value at integer points.
float Noise(Vec3 p) {
    int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
    int iz = static_cast<int>(std::floor(p.z));
    float fx = Smooth(p.x - static_cast<float>(ix)), fy = Smooth(p.y - static_cast<float>(iy));
    float fz = Smooth(p.z - static_cast<float>(iz));
    auto v = [&](int dx, int dy, int dz) {
        return static_cast<float>(Hash(ix + dx, iy + dy, iz + dz) & 0xFFFF) / 65535.0f;
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float x00 = lerp(v(0, 0, 0), v(1, 0, 0), fx), x10 = lerp(v(0, 1, 0), v(1, 1, 0), fx);
    float x01 = lerp(v(0, 0, 1), v(1, 0, 1), fx), x11 = lerp(v(0, 1, 1), v(1, 1, 1), fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

// Each octave has 2.03 times the frequency and half the amplitude, with a shift so the lattices do
// not line up; dividing by the total amplitude keeps the sum in 0..1.
float Fractal(Vec3 p, int octaves) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(p) * amplitude;
        total += amplitude;
        p = p * 2.03f + Vec3{17.1f, 3.7f, 9.3f};
        amplitude *= 0.5f;
    }
    return sum / total;
}

ColourImage Render(const Scene& scene, int width, int height, int samples) {
    ColourImage image{width, height, std::vector<Vec3>(static_cast<std::size_t>(width) * height)};
    const Camera& cam = scene.camera;
    Vec3 forward = Normalise(cam.target - cam.eye);
    Vec3 right = Normalise(Cross(forward, {0, 1, 0}));
    Vec3 up = Cross(right, forward);
    // The tangent of half the field of view: 90 degrees gives scale 1. Since v is scaled by
    // height/width, the angle spans the width.
    float scale = std::tan(cam.fovDegrees * 3.14159265f / 360.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Vec3 sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // With samples 2, rays pass at 0.25 and 0.75 of each pixel; u maps 0..width to
                    // -1..1, and v is flipped so that rows grow downward.
                    float u = (static_cast<float>(x) + (sx + 0.5f) / samples) / width * 2 - 1;
                    float v = 1 - (static_cast<float>(y) + (sy + 0.5f) / samples) / height * 2;
                    Vec3 dir = Normalise(forward + right * (u * scale) +
                                         up * (v * scale * height / width));
                    sum += Shade(scene, cam.eye, dir, 0);
                }
            }
            // The average is taken in linear light, before Tone.
            Vec3 c = sum * (1.0f / static_cast<float>(samples * samples));
            image.At(x, y) = {Tone(c.x), Tone(c.y), Tone(c.z)};
        }
    }
    return image;
}

}  // namespace vesk::pictures

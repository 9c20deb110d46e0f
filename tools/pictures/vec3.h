// Three floats for points, directions and linear RGB colours in the picture generator.
#pragma once

#include <algorithm>
#include <cmath>

namespace vesk::pictures {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, Vec3 a) {
    return a * s;
}
// Multiplies component by component rather than taking a dot product, which is how one colour
// tints another.
inline Vec3 operator*(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3& operator+=(Vec3& a, Vec3 b) {
    return a = a + b;
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalise(Vec3 a) {
    float l = Length(a);
    // A zero-length vector comes back unchanged rather than being divided by zero.
    return l > 0 ? a * (1.0f / l) : a;
}
// t = 0 gives a and t = 1 gives b; t is not clamped, so values outside 0..1 extrapolate.
inline Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline Vec3 Reflect(Vec3 d, Vec3 n) {
    // Mirrors d about the plane with normal n, which must be unit length: d = (1, -1, 0) with n =
    // (0, 1, 0) gives (1, 1, 0).
    return d - n * (2.0f * Dot(d, n));
}

// Rows of a rotation: local = Transposed(rows) applied to world, world = rows applied to local.
struct Mat3 {
    Vec3 r0{1, 0, 0}, r1{0, 1, 0}, r2{0, 0, 1};
};

inline Vec3 Apply(const Mat3& m, Vec3 v) {
    return {Dot(m.r0, v), Dot(m.r1, v), Dot(m.r2, v)};
}
inline Mat3 Transposed(const Mat3& m) {
    return {{m.r0.x, m.r1.x, m.r2.x}, {m.r0.y, m.r1.y, m.r2.y}, {m.r0.z, m.r1.z, m.r2.z}};
}
inline Mat3 Multiply(const Mat3& a, const Mat3& b) {
    // Transposing b turns its columns into rows, so each entry is a row of a dotted with a row of
    // t.
    Mat3 t = Transposed(b);
    return {{Dot(a.r0, t.r0), Dot(a.r0, t.r1), Dot(a.r0, t.r2)},
            {Dot(a.r1, t.r0), Dot(a.r1, t.r1), Dot(a.r1, t.r2)},
            {Dot(a.r2, t.r0), Dot(a.r2, t.r1), Dot(a.r2, t.r2)}};
}
// Rotation about x, then y, then z (radians).
inline Mat3 Rotation(float ax, float ay, float az) {
    float cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
    float cz = std::cos(az), sz = std::sin(az);
    Mat3 rx{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    Mat3 ry{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    Mat3 rz{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    // Multiply(a, b) applied to v equals a applied to (b applied to v), so rx acts first.
    // Rotation(Quarter, 0, 0) sends local y (0, 1, 0) to (0, cx, sx) = (0, 0, 1).
    return Multiply(rz, Multiply(ry, rx));
}

}  // namespace vesk::pictures

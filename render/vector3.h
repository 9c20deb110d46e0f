// Vector3 and its operations: three 32-bit floats, the layout of positions and normals inside
// vertices. Square roots are taken in double precision and stored as float; normalising goes
// through FastInverseSqrt because deforming meshes renormalise every normal every frame.
#pragma once

#include <cstdint>

namespace vesk::render {

struct Vector3 {
    float x, y, z;
};
static_assert(sizeof(Vector3) == 12);

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3& operator+=(Vector3& a, Vector3 b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

// a.x·b.x + a.y·b.y + a.z·b.z
constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x)
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vector3 Negate(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}

// √(x² + y² + z²); the sum in float, the root in double.
float Length(Vector3 v);

// Multiplies v in place by s.
void Scale(Vector3& v, float s);

// v · (1 / s): the reciprocal is formed once and each component multiplied by it.
Vector3 DivideBy(Vector3 v, float s);

// 1/√s by the bit trick with the constant 0x5F3759DF and one Newton step (s ≥ 0). The result
// is never above the true value and at most about 0.18 % below it. For s = 0 it is a large
// finite number (about 2·10¹⁹), so a zero vector normalises to zero.
float FastInverseSqrt(float s);

// Scales v in place by FastInverseSqrt(x² + y² + z²).
void NormalizeFast(Vector3& v);

}  // namespace vesk::render

// Matrix4 and its operations: sixteen floats, row-major (m[r][c]), points as row vectors
// multiplied on the left (p′ = p · M), translation in row 3. This is the device's own matrix
// layout, so handing one to the device is a plain copy (ToDevice). Trigonometry is evaluated
// in double precision and stored as float.
#pragma once

#include "platform/bit_cast.h"
#include "platform/gfx/types.h"
#include "render/vector3.h"

namespace vesk::render {

struct Matrix4 {
    float m[4][4];
};
static_assert(sizeof(Matrix4) == sizeof(gfx::Matrix));

inline gfx::Matrix ToDevice(const Matrix4& matrix) {
    return BitCast<gfx::Matrix>(matrix);
}

// The constants as the show holds them.
constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;

// p · M with the translation row always added; no w, no divide.
Vector3 TransformPoint(Vector3 p, const Matrix4& m);

// Zeros, then ones on the diagonal.
void Identity(Matrix4& out);

// out = a · b. Formed in a temporary, so out may be a or b.
void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);

// Rotations of a row vector about one axis (RotationY(π/2) maps (1, 0, 0) to (0, 0, −1)).
Matrix4 RotationX(float angle);
Matrix4 RotationY(float angle);
Matrix4 RotationZ(float angle);

// RotationY(ay) · RotationX(ax) · RotationZ(az): the angles come in the order x, y, z, but a
// row vector is turned about Y first, then X, then Z.
Matrix4 EulerRotation(float ax, float ay, float az);

// Left-handed perspective, depth near → 0 and far → 1. fieldOfView is horizontal; aspect is
// height / width, and the vertical half-angle is the horizontal one times aspect (not the
// usual arc-tangent relation: the show's framing depends on it; pinned by
// Matrix4.PerspectiveUsesHorizontalFieldAndScaledHalfAngle).
Matrix4 PerspectiveFov(float nearPlane, float farPlane, float fieldOfView, float aspect);

// Left-handed view matrix looking from eye at target. When up is (nearly) parallel to the
// view, (0, 1, 0) and then (0, 0, 1) stand in for it; when even those fail, out is left
// untouched and the result is false. The parallel test is made on values normalised with
// NormalizeFast, whose residual can keep an exactly parallel hint from triggering it.
bool LookAt(Matrix4& out, Vector3 eye, Vector3 target, Vector3 up);

}  // namespace vesk::render

// Matrix4 operations.
#include "render/matrix4.h"

#include <cmath>

namespace vesk::render {

namespace {

float Sin(float a) {
    return static_cast<float>(std::sin(static_cast<double>(a)));
}
float Cos(float a) {
    return static_cast<float>(std::cos(static_cast<double>(a)));
}

// Below this length a vector is too short to give a direction.
constexpr float DegenerateLength = 0.000001f;

}  // namespace

// Each output component is (x, y, z, 1) dotted with one column of rows 0–3, so row 3 adds the
// translation; for example, an identity matrix with e[3][0] = 5 maps (1, 2, 3) to (6, 2, 3).
// Column 3 is never read, so a projection matrix gives undivided results.
Vector3 TransformPoint(Vector3 p, const Matrix4& m) {
    const auto& e = m.m;
    return {p.x * e[0][0] + p.y * e[1][0] + p.z * e[2][0] + e[3][0],
            p.x * e[0][1] + p.y * e[1][1] + p.z * e[2][1] + e[3][1],
            p.x * e[0][2] + p.y * e[1][2] + p.z * e[2][2] + e[3][2]};
}

void Identity(Matrix4& out) {
    out = {};
    out.m[0][0] = out.m[1][1] = out.m[2][2] = out.m[3][3] = 1.0f;
}

void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    Matrix4 product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            product.m[r][c] = sum;
        }
    }
    out = product;
}

// Rows 1 and 2 become (0, c, s) and (0, −s, c), so the row vector (0, 1, 0) goes to (0, c, s) and
// turns towards +z as the angle grows.
Matrix4 RotationX(float angle) {
    Matrix4 r;
    Identity(r);
    float s = Sin(angle), c = Cos(angle);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix4 RotationY(float angle) {
    Matrix4 r;
    Identity(r);
    float s = Sin(angle), c = Cos(angle);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4 RotationZ(float angle) {
    Matrix4 r;
    Identity(r);
    float s = Sin(angle), c = Cos(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Multiply builds its product in a temporary, which is what lets r be both the output and the left
// operand here.
Matrix4 EulerRotation(float ax, float ay, float az) {
    Matrix4 r = RotationY(ay);
    Multiply(r, r, RotationX(ax));
    Multiply(r, r, RotationZ(az));
    return r;
}

// With q = f / (f − n), view z gives z′ = q·z − q·n and w′ = z. For n = 1 and f = 101, q = 1.01,
// so z = 1 gives 0/1 = 0 and z = 101 gives 101/101 = 1.
Matrix4 PerspectiveFov(float nearPlane, float farPlane, float fieldOfView, float aspect) {
    Matrix4 p = {};
    float half = fieldOfView * 0.5f;
    float q = farPlane / (farPlane - nearPlane);
    p.m[0][0] = static_cast<float>(1.0 / std::tan(static_cast<double>(half)));
    p.m[1][1] = static_cast<float>(1.0 / std::tan(static_cast<double>(half * aspect)));
    p.m[2][2] = q;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -q * nearPlane;
    return p;
}

// f is the unit view direction, and u is up with its part along f removed. The matrix's columns
// are s, u and f, so a point's view coordinates are its dot products with these axes.
bool LookAt(Matrix4& out, Vector3 eye, Vector3 target, Vector3 up) {
    Vector3 f = target - eye;
    NormalizeFast(f);
    Vector3 u = up - f * Dot(up, f);
    // For example, f = (0, 1, 0) with up = (0, 1, 0) leaves u = 0, the (0, 1, 0) hint also
    // cancels, and the (0, 0, 1) hint then gives u = (0, 0, 1).
    if (Length(u) < DegenerateLength) {
        u = Vector3{0.0f, 1.0f, 0.0f} - f * f.y;
        if (Length(u) < DegenerateLength) {
            u = Vector3{0.0f, 0.0f, 1.0f} - f * f.z;
            if (Length(u) < DegenerateLength)
                return false;
        }
    }
    NormalizeFast(u);
    Vector3 s = Cross(u, f);

    out = {};
    out.m[0][0] = s.x;
    out.m[0][1] = u.x;
    out.m[0][2] = f.x;
    out.m[1][0] = s.y;
    out.m[1][1] = u.y;
    out.m[1][2] = f.y;
    out.m[2][0] = s.z;
    out.m[2][1] = u.z;
    out.m[2][2] = f.z;
    // Minus eye·axis on each axis makes TransformPoint(eye, out) come out as (0, 0, 0).
    out.m[3][0] = -Dot(eye, s);
    out.m[3][1] = -Dot(eye, u);
    out.m[3][2] = -Dot(eye, f);
    out.m[3][3] = 1.0f;
    return true;
}

}  // namespace vesk::render

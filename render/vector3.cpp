// Vector3 operations that need the maths library or a bit cast.
#include "render/vector3.h"

#include <cmath>

#include "platform/bit_cast.h"

namespace vesk::render {

float Length(Vector3 v) {
    float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squared)));
}

void Scale(Vector3& v, float s) {
    v.x *= s;
    v.y *= s;
    v.z *= s;
}

Vector3 DivideBy(Vector3 v, float s) {
    float reciprocal = 1.0f / s;
    return {v.x * reciprocal, v.y * reciprocal, v.z * reciprocal};
}

float FastInverseSqrt(float s) {
    std::int32_t i = BitCast<std::int32_t>(s);
    // The shift is arithmetic (C++20); the subtraction is done unsigned so that no input,
    // not even a negative one, can overflow.
    std::uint32_t bits = 0x5F3759DFu - static_cast<std::uint32_t>(i >> 1);
    float y = BitCast<float>(bits);
    return y * (1.5f - 0.5f * s * y * y);
}

void NormalizeFast(Vector3& v) {
    Scale(v, FastInverseSqrt(v.x * v.x + v.y * v.y + v.z * v.z));
}

}  // namespace vesk::render

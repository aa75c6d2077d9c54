#pragma once

// The few vector operations Lumvex's shots and rings are made of, over the library's Vector3.

#include <cmath>

#include "weaponlib/motion/Quaternion.h"

namespace lumvex {

using weaponlib::Vector3;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool IsFinite(const Vector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Divided by its length when that is above 0; left as it is otherwise (a zero vector stays zero).
inline Vector3 NormalisedOrSame(const Vector3& a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? a * (1.0f / length) : a;
}

}  // namespace lumvex

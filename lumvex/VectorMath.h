#pragma once

// Lumvex's shots and rings are written with operators over the library's Vector3; the arithmetic
// itself is the library's.

#include "weaponlib/math/Vector3.h"

namespace lumvex {

using weaponlib::Cross;
using weaponlib::Dot;
using weaponlib::IsFinite;
using weaponlib::Vector3;

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return weaponlib::Add(a, b); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return weaponlib::Sub(a, b); }
inline Vector3 operator*(const Vector3& a, float k) { return weaponlib::Scale(a, k); }

// Divided by its length when that is above 0; left as it is otherwise (a zero vector stays zero).
inline Vector3 NormalisedOrSame(const Vector3& a) {
    const float length = weaponlib::Length(a);
    return length > 0.0f ? a * (1.0f / length) : a;
}

}  // namespace lumvex

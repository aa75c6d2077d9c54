#pragma once

// The few vector operations the blast and its effect need, on the game's own three-float vector.

#include <cmath>

#include "game/RenderWare.h"

namespace vorthen {

using Vec3 = game::RwV3d;

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool IsFinite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The zero vector when a component or the length is not finite or the length is 0.00001 or less.
inline Vec3 Normalised(const Vec3& a) {
    if (!IsFinite(a)) return {0.0f, 0.0f, 0.0f};
    const float length = std::sqrt(Dot(a, a));
    if (!std::isfinite(length) || length <= 0.00001f) return {0.0f, 0.0f, 0.0f};
    return Scale(a, 1.0f / length);
}

}  // namespace vorthen

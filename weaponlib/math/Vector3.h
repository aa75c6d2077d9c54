#pragma once

// Vector arithmetic over the two three-float vectors the weapons work in: the game's own RwV3d and
// the library's Vector3. One definition serves both, so the two never drift apart.

#include <cmath>
#include <concepts>

#include "game/RenderWare.h"
#include "weaponlib/motion/Quaternion.h"

namespace weaponlib {

// Only these two: other types with x, y and z (a quaternion, a colour) are not vectors to add.
template <class V>
concept ThreeFloatVector = std::same_as<V, game::RwV3d> || std::same_as<V, Vector3>;

template <ThreeFloatVector V>
inline V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
template <ThreeFloatVector V>
inline V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
template <ThreeFloatVector V>
inline V Scale(const V& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
template <ThreeFloatVector V>
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template <ThreeFloatVector V>
inline V Cross(const V& a, const V& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <ThreeFloatVector V>
inline float LengthSquared(const V& a) { return Dot(a, a); }
template <ThreeFloatVector V>
inline float Length(const V& a) { return std::sqrt(LengthSquared(a)); }
template <ThreeFloatVector V>
inline float DistanceSquared(const V& a, const V& b) { return LengthSquared(Sub(a, b)); }
template <ThreeFloatVector V>
inline bool IsFinite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace weaponlib

#pragma once

// Small vector arithmetic over the game's 3-float vectors, for the elemental weapons' decisions.

#include <cmath>

#include "game/RenderWare.h"

namespace ombrix {

using V3 = game::RwV3d;

inline V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Scale(const V3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const V3& a) { return std::sqrt(Dot(a, a)); }
inline bool IsFinite(const V3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The unit vector, or (0, 1, 0) when the input is not finite or shorter than 0.001.
V3 SafeNormalize(float x, float y, float z);
inline V3 SafeNormalize(const V3& v) { return SafeNormalize(v.x, v.y, v.z); }

// Times in game milliseconds wrap; they are compared by signed difference.
inline std::int32_t TimeDiff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

}  // namespace ombrix

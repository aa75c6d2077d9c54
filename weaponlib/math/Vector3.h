#pragma once

// Vector arithmetic over the game's own three-float vector, shared by the weapons' decisions.

#include <cmath>

#include "game/RenderWare.h"

namespace weaponlib {

inline game::RwV3d Add(const game::RwV3d& a, const game::RwV3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline game::RwV3d Sub(const game::RwV3d& a, const game::RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline game::RwV3d Scale(const game::RwV3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const game::RwV3d& a, const game::RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline game::RwV3d Cross(const game::RwV3d& a, const game::RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const game::RwV3d& a) { return std::sqrt(Dot(a, a)); }
inline float DistanceSquared(const game::RwV3d& a, const game::RwV3d& b) {
    const game::RwV3d d = Sub(a, b);
    return Dot(d, d);
}
inline bool IsFinite(const game::RwV3d& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace weaponlib

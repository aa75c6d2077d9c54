#pragma once

// Small vector arithmetic over the game's 3-float vectors, for the elemental weapons' decisions.

#include <cmath>

#include "game/RenderWare.h"
#include "weaponlib/math/Vector3.h"

namespace ombrix {

using V3 = game::RwV3d;

using weaponlib::Add;
using weaponlib::Cross;
using weaponlib::DistanceSquared;
using weaponlib::Dot;
using weaponlib::IsFinite;
using weaponlib::Length;
using weaponlib::Scale;
using weaponlib::Sub;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The unit vector, or (0, 1, 0) when the input is not finite or shorter than 0.001.
V3 SafeNormalize(float x, float y, float z);
inline V3 SafeNormalize(const V3& v) { return SafeNormalize(v.x, v.y, v.z); }

// A point in the matrix's space, in the world.
inline V3 ToWorld(const game::RwMatrix& m, const V3& p) {
    return Add(Add(Add(Scale(m.right, p.x), Scale(m.up, p.y)), Scale(m.at, p.z)), m.pos);
}

// Times in game milliseconds wrap; they are compared by signed difference.
inline std::int32_t TimeDiff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

}  // namespace ombrix

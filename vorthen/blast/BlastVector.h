#pragma once

// The few vector operations the blast and its effect need, on the game's own three-float vector.

#include <cmath>

#include "game/RenderWare.h"
#include "weaponlib/math/Vector3.h"

namespace vorthen {

using Vec3 = game::RwV3d;

using weaponlib::Add;
using weaponlib::Cross;
using weaponlib::Dot;
using weaponlib::IsFinite;
using weaponlib::Scale;
using weaponlib::Sub;

// The zero vector when a component or the length is not finite or the length is 0.00001 or less.
inline Vec3 Normalised(const Vec3& a) {
    if (!IsFinite(a)) return {0.0f, 0.0f, 0.0f};
    const float length = std::sqrt(Dot(a, a));
    if (!std::isfinite(length) || length <= 0.00001f) return {0.0f, 0.0f, 0.0f};
    return Scale(a, 1.0f / length);
}

}  // namespace vorthen

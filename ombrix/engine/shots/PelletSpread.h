#pragma once

// The Scorvane's fan: seven pellets spread from -4 to +4 degrees about the aim in the horizontal
// plane, and the damage of one pellet by the distance it travelled.

#include <array>
#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"

namespace ombrix {

inline constexpr std::uint32_t kPelletCount = 7;
inline constexpr float kPelletRange = 60.0f;

// The horizontal side of the aim, (y, -x, 0) made unit; (1, 0, 0) for an aim (nearly) straight up
// or down, tested before anything is divided.
Vector3 PelletSide(const Vector3& direction);

// Pellet i turned by ((i - 3) / 3) x 4 degrees toward the side.
std::array<Vector3, kPelletCount> PelletDirections(const Vector3& direction);

// 500 up to 12.7 units, falling linearly to 300 at 22.86 units and beyond; truncated.
std::int32_t PelletDamage(float distance);

}  // namespace ombrix

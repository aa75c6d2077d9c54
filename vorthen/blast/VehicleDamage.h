#pragma once

// The arithmetic of a blast's damage to a vehicle: how much health it loses, how hard the game's
// own damage hits it, and which part flies open.

#include <cstdint>

#include "vorthen/blast/BlastVector.h"

namespace vorthen {

// clamp(w, 0, 1) x 600; 0 when w is not finite.
float VehicleDamageAmount(float weight);
// clamp(w, 0, 1) x 180; 0 when w is not finite.
float VehicleDamageIntensity(float weight);
// max(old - amount, 0), and no more than the health the game left (when finite; negative counts as 0).
float VehicleHealthAfterBlast(float oldHealth, float amount, float healthGameLeft);
// 5 (bonnet) when the muzzle lies ahead of the vehicle, else 6 (boot).
std::int32_t VehiclePartFacing(const Vec3& muzzle, const Vec3& position, const Vec3& forward);

}  // namespace vorthen

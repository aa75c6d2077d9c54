#pragma once

// The Scorvane's shot: the flash and sound, seven instant pellets with their traces and impacts,
// and one damage hand-over per entity hit with the sum of its pellets. The round was taken by the
// caller; the world's shooter is the owner.

#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/ShotWorld.h"

namespace ombrix {

void ShootScorvanePellets(WeaponRuntime& runtime, const Vector3& origin, const Vector3& direction, ShotWorld& world);

}  // namespace ombrix

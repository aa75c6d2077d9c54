#pragma once

// Binds the slot-weapon framework to VorthenGun: its namespace, its profile and its own parts.

#define SLOTWEAPON_NAMESPACE vorthen

#include "weaponlib/reload/ReloadAnimationBuild.h"
#include "vorthen/VorthenParts.h"
#include "vorthen/VorthenProfile.h"

namespace vorthen {
inline constexpr const weaponlib::ReloadAnimationBuild& kReloadAnimationBuild = weaponlib::kVorthenGunReloadAnimation;
using ProductParts = VorthenParts;
}  // namespace vorthen

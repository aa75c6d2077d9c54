#pragma once

// Binds the slot-weapon framework to VorthenGun: its namespace, its profile and its own parts.

#define SLOTWEAPON_NAMESPACE vorthen

#include "weaponlib/reload/ReloadAnimationBuild.h"
#include "vorthen/VorthenParts.h"
#include "vorthen/VorthenProfile.h"

namespace vorthen {
inline constexpr const weaponlib::ReloadAnimationBuild& kReloadAnimationBuild = weaponlib::kVorthenGunReloadAnimation;
using ProductState = VorthenState;
// The framework's parts over this state, by the name this module defines their operations with.
struct ProductParts;
using VorthenParts = ProductParts;
}  // namespace vorthen

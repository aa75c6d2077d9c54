#pragma once

// Binds the slot-weapon framework to Lumvex: its namespace, its profile and its own parts.

#define SLOTWEAPON_NAMESPACE lumvex

#include "weaponlib/reload/ReloadAnimationBuild.h"
#include "lumvex/LumvexParts.h"
#include "lumvex/LumvexProfile.h"

namespace lumvex {
inline constexpr const weaponlib::ReloadAnimationBuild& kReloadAnimationBuild = weaponlib::kLumvexReloadAnimation;
using ProductState = LumvexState;
// The framework's parts over this state, by the name this module defines their operations with.
struct ProductParts;
using LumvexParts = ProductParts;
}  // namespace lumvex

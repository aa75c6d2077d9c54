#pragma once

// Selects the product that this copy of the framework is compiled for. Only the modules' own
// 32-bit sources include it.

#include "slotweapon/SlotWeaponProfile.h"

#if defined(SLOTWEAPON_PRODUCT_VORTHEN)
#define SLOTWEAPON_NAMESPACE vorthen
#define SLOTWEAPON_IS_VORTHEN 1
#elif defined(SLOTWEAPON_PRODUCT_LUMVEX)
#define SLOTWEAPON_NAMESPACE lumvex
#define SLOTWEAPON_IS_VORTHEN 0
#else
#error "Build the framework with SLOTWEAPON_PRODUCT_VORTHEN or SLOTWEAPON_PRODUCT_LUMVEX"
#endif

namespace SLOTWEAPON_NAMESPACE {
#if SLOTWEAPON_IS_VORTHEN
inline constexpr const slotweapon::SlotWeaponProfile& kProfile = slotweapon::kVorthenProfile;
#else
inline constexpr const slotweapon::SlotWeaponProfile& kProfile = slotweapon::kLumvexProfile;
#endif
}  // namespace SLOTWEAPON_NAMESPACE

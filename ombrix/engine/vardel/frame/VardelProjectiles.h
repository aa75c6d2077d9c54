#pragma once

// The fire and lightning projectiles: flight, impact with its splash, expiry.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelProjectileLifeMs = 5000;

float VardelProjectileSpeed(std::uint32_t kind);
float VardelSplashRadius(std::uint32_t kind);
// Stops the slot's loop when it is still live and puts the slot into the free state.
void FreeVardelProjectile(VardelProjectile& slot);
void UpdateVardelProjectile(VardelProjectile& slot, std::uint32_t now);

}  // namespace ombrix

#pragma once

// Which projectiles light their surroundings this frame: the first ten launched ones in slot order.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelMaxPointLights = 10;
inline constexpr float kVardelPointLightRadius = 2.3f;

// Fills slots with up to ten indices and returns their count.
std::uint32_t SelectVardelLitProjectiles(const VardelProjectile* projectiles, std::uint32_t count, std::uint32_t now,
                                         std::uint32_t (&slots)[kVardelMaxPointLights]);

}  // namespace ombrix

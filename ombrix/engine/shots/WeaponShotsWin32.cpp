#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

// Placeholders until the shots land: nothing fires and nothing flies.
bool WeaponRuntime::FireMarkIIProjectile(std::uint32_t, const game::RwV3d&, const game::RwV3d&) { return false; }
void WeaponRuntime::FireScorvanePellets(const game::RwV3d&, const game::RwV3d&) {}
void WeaponRuntime::UpdateProjectiles(std::uint32_t, float) {}

}  // namespace ombrix

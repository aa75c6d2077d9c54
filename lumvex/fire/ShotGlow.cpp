/*
 * Builds the corona and point light values for the muzzle flash, flying projectiles and impacts.
 * Each function is pure and registers nothing itself. Only the impact glows change with age,
 * through one shared fade.
 */
#include "lumvex/fire/ShotGlow.h"

#include "lumvex/fire/ShotEffects.h"

namespace lumvex {

namespace {

// Falls from 1 at age 0 to 0 at 0.6 seconds; past that it would be negative, so callers must stop
// at the impact's life.
float ImpactFade(float age) { return 1.0f - age / kImpactLifeSeconds; }

}  // namespace

CoronaGlow MuzzleFlashCorona(const Vector3& muzzle) { return {kMuzzleFlashCoronaId, muzzle, 255, 0.35f}; }

PointLightGlow MuzzleFlashLight(const Vector3& muzzle) { return {muzzle, 4.0f, 0.08f, 1.0f, 0.18f}; }

CoronaGlow ProjectileCorona(std::uint32_t slot, const Vector3& position) {
    return {kProjectileCoronaBase + slot, position, 255, 0.22f};
}

PointLightGlow ProjectileLight(const Vector3& position) { return {position, 3.0f, 0.02f, 0.7f, 0.1f}; }

CoronaGlow ImpactCorona(std::uint32_t slot, const Vector3& position, float age) {
    const float f = ImpactFade(age);
    // The low byte of the truncated value, as the corona table takes a byte.
    const auto alpha = static_cast<std::uint8_t>(static_cast<std::int32_t>(f * 255.0f));
    // The corona grows while it fades: at age 0.3 the fade is 0.5, the alpha 127 and the size 1.2.
    return {kImpactCoronaBase + slot, position, alpha, age * 3.0f + 0.3f};
}

PointLightGlow ImpactLight(const Vector3& position, float age) {
    const float f = ImpactFade(age);
    return {position, f * 6.0f, f * 0.04f, f, f * 0.1f};
}

}  // namespace lumvex

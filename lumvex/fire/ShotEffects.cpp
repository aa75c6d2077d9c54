/*
 * Keeps projectiles and impacts in fixed arrays, where an active flag marks the slots in use.
 * Projectiles need a free slot, while impacts take slots in rotation.
 */
#include "lumvex/fire/ShotEffects.h"

namespace lumvex {

std::size_t FirstFreeProjectile(const ShotEffects& effects) {
    for (std::size_t i = 0; i < kProjectileSlots; ++i) {
        if (!effects.projectiles[i].active) return i;
    }
    // One past the last slot means none is free; LaunchProjectile ignores such an index.
    return kProjectileSlots;
}

void LaunchProjectile(ShotEffects& effects, std::size_t slot, const Vector3& muzzle, const Vector3& direction) {
    if (slot >= kProjectileSlots) return;
    Projectile& p = effects.projectiles[slot];
    p.active = 1;
    p.position = muzzle;
    p.direction = direction;
    p.age = 0.0f;
}

void AddImpact(ShotEffects& effects, const Vector3& hitPoint, const Vector3& normal) {
    // When the counter comes round, the oldest impact is overwritten even if still active.
    Impact& impact = effects.impacts[effects.impactCounter % kImpactSlots];
    ++effects.impactCounter;
    impact.active = 1;
    // Lifted along the normal so the depth test does not lose the ring in the surface.
    impact.position = hitPoint + normal * kImpactLift;
    impact.normal = normal;
    impact.age = 0.0f;
}

bool AnyShotEffectActive(const ShotEffects& effects) {
    for (const Projectile& p : effects.projectiles) {
        if (p.active) return true;
    }
    for (const Impact& i : effects.impacts) {
        if (i.active) return true;
    }
    return false;
}

// Drops the flags only; impactCounter keeps its place in the rotation.
void ClearShotEffects(ShotEffects& effects) {
    for (Projectile& p : effects.projectiles) p.active = 0;
    for (Impact& i : effects.impacts) i.active = 0;
}

}  // namespace lumvex

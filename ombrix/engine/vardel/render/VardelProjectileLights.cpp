/*
 * Scans the slots from 0 and stops once ten are taken, so later ones go unlit; a projectile whose
 * launch time is still ahead is skipped.
 */
#include "ombrix/engine/vardel/render/VardelProjectileLights.h"

namespace ombrix {

std::uint32_t SelectVardelLitProjectiles(const VardelProjectile* projectiles, std::uint32_t count, std::uint32_t now,
                                         std::uint32_t (&slots)[kVardelMaxPointLights]) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count && n < kVardelMaxPointLights; ++i) {
        const VardelProjectile& p = projectiles[i];
        if (p.active && TimeDiff(now, p.launchMs) >= 0) slots[n++] = i;
    }
    return n;
}

}  // namespace ombrix

/*
 * Advances the shots by one frame in two passes, projectiles first and then impacts, and lists the
 * resulting glows and hits for the caller. The only outside call is the line test handed in. A
 * projectile that strikes becomes an impact before the second pass runs, so that impact is aged
 * and shown in the same frame.
 */
#include "lumvex/fire/ShotStep.h"

#include <algorithm>

namespace lumvex {

namespace {

// No bounds check is needed: a slot adds at most one glow per step, and both arrays have room for
// all projectile and impact slots.
void AddGlow(ShotFrame& out, const CoronaGlow& corona, const PointLightGlow& light) {
    out.coronas[out.coronaCount++] = corona;
    out.lights[out.lightCount++] = light;
}

}  // namespace

// Half volume at 50 units; 0.9 holds up to 10 units and 0.08 from 92 units on.
float ImpactVolume(float distanceFromCamera) { return std::clamp(1.0f - distanceFromCamera / 100.0f, 0.08f, 0.9f); }

void StepShotEffects(ShotEffects& effects, float dtSeconds, const Vector3& cameraPosition, const LineTester& lineTest,
                     ShotFrame& out) {
    out.coronaCount = 0;
    out.lightCount = 0;
    out.hitCount = 0;
    const float travel = dtSeconds * kProjectileSpeed;

    for (std::size_t slot = 0; slot < kProjectileSlots; ++slot) {
        Projectile& p = effects.projectiles[slot];
        if (!p.active) continue;
        const Vector3 next = p.position + p.direction * travel;
        // Testing the whole stretch rather than the end point keeps a fast projectile from passing
        // through thin walls; 0.05 seconds already cover about 4 units.
        const LineHit hit = lineTest.test(lineTest.context, p.position, next);
        if (!hit.hit) {
            p.position = next;
            p.age += dtSeconds;
            // Age is checked only after a free flight, so a projectile can still strike in the
            // step that would have ended it.
            if (p.age <= kProjectileLifeSeconds) {
                AddGlow(out, ProjectileCorona(static_cast<std::uint32_t>(slot), p.position), ProjectileLight(p.position));
            } else {
                p.active = 0;
            }
            continue;
        }
        AddImpact(effects, hit.point, hit.normal);
        const Vector3 toCamera = hit.point - cameraPosition;
        out.hits[out.hitCount++] = {hit.point, hit.entity, ImpactVolume(std::sqrt(Dot(toCamera, toCamera)))};
        p.active = 0;
    }

    for (std::size_t slot = 0; slot < kImpactSlots; ++slot) {
        Impact& impact = effects.impacts[slot];
        if (!impact.active) continue;
        impact.age += dtSeconds;
        if (impact.age > kImpactLifeSeconds) {
            impact.active = 0;
            continue;
        }
        AddGlow(out, ImpactCorona(static_cast<std::uint32_t>(slot), impact.position, impact.age),
                ImpactLight(impact.position, impact.age));
    }
}

}  // namespace lumvex

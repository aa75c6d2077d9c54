/*
 * Owns the single VardelSystem and drives it once per update: particles and expired flashes first,
 * then disabled vehicles, projectiles and victims. Reset releases what the records hold before
 * clearing them.
 */
#include <cmath>

#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/frame/VardelProjectiles.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "weaponlib/records/BuiltAtLoad.h"

namespace ombrix {

VardelSystem& Vardels() {
    static weaponlib::BuiltAtLoad<VardelSystem> system;
    return system.Get();
}

void VardelSystem::Update(std::uint32_t now, float dt) {
    // A non-finite dt becomes 0 and a long one is capped: 0.25 s counts as 0.1 s.
    const float step = std::isfinite(dt) ? Clamp(dt, 0.0f, 0.1f) : 0.0f;
    for (auto& ring : particleRings) ring.Update(step);
    for (VardelFlash& f : flashes) {
        if (f.active && TimeDiff(now, f.startMs + f.durationMs) >= 0) f = VardelFlash{};
    }
    UpdateDisabledVehicles(now);
    // Disabled vehicles are serviced before this test, so switching the weapons off does not end a
    // disable.
    if (!enabled) return;
    for (VardelProjectile& p : projectiles) UpdateVardelProjectile(p, now);
    for (VardelVictim& v : victims) {
        if (v.header.active) UpdateVardelVictim(v, now, step);
    }
}

void VardelSystem::Reset(bool restore) {
    camera = VardelCameraSnapshot{};
    ResetVardelGroundSave(groundSave, restore);
    for (VardelVictim& v : victims) ReleaseVardelVictim(v, restore);
    for (VardelProjectile& p : projectiles) FreeVardelProjectile(p);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kVardelLoopCount); ++i) {
        // Victims and projectiles are released first; this stops whatever loops are still active.
        if (loopOwners[i].active) StopVardelLoopSound(i);
    }
    audioPaused = 0;
    for (VardelFlash& f : flashes) f = VardelFlash{};
    flashCount = 0;
    for (auto& ring : particleRings) ring.Clear();
}

}  // namespace ombrix

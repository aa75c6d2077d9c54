/*
 * Decides a shot in separate steps that can each refuse it: the gate, the aim and the round. Only
 * taking the round spends anything, so refusals found before it cost no ammunition.
 */
#include "vorthen/fire/BlastShot.h"

#include <cmath>

#include "game/Weapons.h"

namespace vorthen {

bool ShotGateOpen(const ShotGate& gate) {
    // The negated comparison also refuses a health that is not a number.
    if (gate.hubMenuOpen || !gate.hasCarrier || !(gate.carrierHealth > 0.0f)) return false;
    if (gate.carrierFlags46D & game::ped::kFlagInVehicle) return false;
    return gate.gameMenu == 0 && gate.blockingByteA == 0 && gate.blockingByteB == 0 && gate.playerBlockingByte == 0;
}

bool TargetPointUsable(const Vec3& point, const Vec3& muzzle) {
    if (!IsFinite(point)) return false;
    const Vec3 d = Sub(point, muzzle);
    return Dot(d, d) > 1.0f;
}

bool AimTowards(const Vec3& muzzle, const Vec3& aimPoint, Vec3& aim) {
    const Vec3 d = Sub(aimPoint, muzzle);
    if (!IsFinite(muzzle) || !IsFinite(d)) return false;
    const float squared = Dot(d, d);
    // Compared as a square, before the root, so a near-zero length is never divided by.
    if (!std::isfinite(squared) || squared < 0.001f) return false;
    aim = Scale(d, 1.0f / std::sqrt(squared));
    return true;
}

bool TakeBlastRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs, std::uint32_t capacity,
                    std::uint32_t intervalMs) {
    ammo.Update(nowMs, capacity);
    if (ammo.reloading || ammo.coolingDown) return false;
    if (ammo.rounds > 0) {
        --ammo.rounds;
    } else {
        // An empty magazine refuses the shot unless reloading is off; every refusal comes before a
        // round is deducted or the interval starts.
        if (!ammo.noReload) return false;
        if (!ammo.infiniteReserve) {
            if (ammo.reserve == 0) return false;
            --ammo.reserve;
        }
    }
    ammo.coolingDown = 1;
    ammo.cooldownUntilMs = nowMs + intervalMs;
    return true;
}

bool IsLastShot(const slotweapon::MagazineState& ammo) { return !ammo.noReload && ammo.rounds == 0; }

}  // namespace vorthen

/*
 * Decides whether a trigger pull becomes a projectile and what it costs. TakeShot looks for a free
 * slot, forms the aim, spends a round and launches, stopping at the first step that fails.
 * CheckShotRound and SpendShotRound both judge the magazine through ShotRoundSource, so for the
 * same state and time they agree.
 */
#include "lumvex/fire/ShotDecision.h"

namespace lumvex {

namespace {

constexpr float kMinTargetPointDistanceSquared = 1.0f;
constexpr float kMinAimLengthSquared = 0.001f;

}  // namespace

// An entity wins outright, without a look at the point. A point exactly one unit away still falls
// through to the camera.
AimSource ChooseAimSource(bool hasTargetEntity, const Vector3* targetPoint, const Vector3& muzzle) {
    if (hasTargetEntity) return AimSource::TargetEntity;
    if (targetPoint != nullptr && IsFinite(*targetPoint)) {
        const Vector3 d = *targetPoint - muzzle;
        if (Dot(d, d) > kMinTargetPointDistanceSquared) return AimSource::TargetPoint;
    }
    return AimSource::Camera;
}

Vector3 TargetEntityAimPoint(const Vector3& entityPosition) {
    return {entityPosition.x, entityPosition.y, entityPosition.z + kTargetEntityLift};
}

bool FormAim(const Vector3& muzzle, const Vector3& aimPoint, Vector3& direction) {
    const Vector3 d = aimPoint - muzzle;
    // With a finite muzzle, an aim point that is not finite shows up in d, so the two tests cover
    // both inputs.
    if (!IsFinite(muzzle) || !IsFinite(d)) return false;
    const float squared = Dot(d, d);
    // Refuses points nearer than about 0.032 units before the division below; direction is then
    // left untouched. An offset of (3, 4, 0) has a squared length of 25 and gives (0.6, 0.8, 0).
    if (!(squared >= kMinAimLengthSquared)) return false;
    direction = d * (1.0f / std::sqrt(squared));
    return true;
}

namespace {

// Where the shot's round would come from now, or nothing while reloading or cooling down.
enum class RoundSource { None, Magazine, EndlessReserve, Reserve };

// The endless reserve is tested before the counted one so that its number is not reduced. With
// reloading enabled, an empty magazine yields None even if the reserve has rounds.
RoundSource ShotRoundSource(const slotweapon::MagazineState& ammo) {
    if (ammo.reloading || ammo.coolingDown) return RoundSource::None;
    if (ammo.rounds > 0) return RoundSource::Magazine;
    if (ammo.noReload && ammo.infiniteReserve) return RoundSource::EndlessReserve;
    if (ammo.noReload && ammo.reserve > 0) return RoundSource::Reserve;
    return RoundSource::None;
}

// Cooling down does not hold back the reload request: a pull just after the last round already
// asks for one. The reserve is not consulted here.
RoundSpend Refusal(const slotweapon::MagazineState& ammo) {
    RoundSpend r;
    r.startReload = !ammo.noReload && ammo.rounds == 0 && !ammo.reloading;
    return r;
}

}  // namespace

RoundSpend CheckShotRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                          const slotweapon::SlotWeaponProfile& profile) {
    ammo.Update(nowMs, profile.magazineCapacity);
    if (ShotRoundSource(ammo) == RoundSource::None) return Refusal(ammo);
    RoundSpend r;
    r.spent = true;
    return r;
}

RoundSpend SpendShotRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                          const slotweapon::SlotWeaponProfile& profile) {
    // Must come before the source is chosen, so that the reload and cooldown flags are judged as
    // of nowMs.
    ammo.Update(nowMs, profile.magazineCapacity);
    switch (ShotRoundSource(ammo)) {
        case RoundSource::None: return Refusal(ammo);
        case RoundSource::Magazine: --ammo.rounds; break;
        case RoundSource::EndlessReserve: break;  // the reserve never runs out
        case RoundSource::Reserve: --ammo.reserve; break;
    }
    ammo.coolingDown = 1;
    // With an interval of 330 ms, a shot at 10000 holds off the next until 10330.
    ammo.cooldownUntilMs = nowMs + profile.shotIntervalMs;
    RoundSpend r;
    r.spent = true;
    return r;
}

ShotDecision TakeShot(ShotEffects& effects, slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                      const Vector3& muzzle, const Vector3& aimPoint, const slotweapon::SlotWeaponProfile& profile) {
    ShotDecision d;
    d.slot = FirstFreeProjectile(effects);
    if (d.slot >= kProjectileSlots) {
        d.outcome = ShotOutcome::AllSlotsFlying;
        return d;
    }
    if (!FormAim(muzzle, aimPoint, d.direction)) {
        d.outcome = ShotOutcome::AimUnusable;
        return d;
    }
    // Spending is the last step that can refuse. The slot was checked above, so a round taken here
    // is always followed by a launch.
    const RoundSpend spend = SpendShotRound(ammo, nowMs, profile);
    if (!spend.spent) {
        d.outcome = ShotOutcome::NoRound;
        d.startReload = spend.startReload;
        return d;
    }
    LaunchProjectile(effects, d.slot, muzzle, d.direction);
    d.outcome = ShotOutcome::Fired;
    return d;
}

}  // namespace lumvex

#pragma once

// Whether a shot is made and what it costs. The aim is formed and judged before anything is spent,
// so a shot that cannot fly costs neither a round nor the shot interval.

#include <cstddef>
#include <cstdint>

#include "lumvex/fire/ShotEffects.h"
#include "slotweapon/inventory/Magazine.h"
#include "slotweapon/profile/SlotWeaponProfile.h"

namespace lumvex {

inline constexpr float kTargetEntityLift = 0.45f;  // aim at a target entity's chest, not its feet

enum class AimSource {
    TargetEntity,  // the entity the game's fire routine aims at
    TargetPoint,   // the point it aims at, when usable
    Camera,        // the camera's aim point at the profile's range
};

// A target point is used only when finite and more than one unit from the muzzle.
AimSource ChooseAimSource(bool hasTargetEntity, const Vector3* targetPoint, const Vector3& muzzle);

// The aim point above an entity's position.
Vector3 TargetEntityAimPoint(const Vector3& entityPosition);

// The unit direction from the muzzle to the aim point; false when either is not finite or the two
// nearly coincide (squared distance below 0.001).
bool FormAim(const Vector3& muzzle, const Vector3& aimPoint, Vector3& direction);

struct RoundSpend {
    bool spent = false;
    bool startReload = false;  // refused with an empty magazine and no reload running
};

// Brings the magazine up to nowMs and tells whether SpendShotRound would take a round now (`spent`)
// or refuse, and whether the refusal starts a reload, without taking anything. Decided before the
// game is asked for the muzzle and the aim: the fire routine runs on every frame the trigger is
// held, mostly within the shot interval.
RoundSpend CheckShotRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                          const slotweapon::SlotWeaponProfile& profile);

// Takes the shot's round (magazine first; the reserve in no-reload mode) and starts the shot
// interval. Refused while reloading or cooling down, or with nothing to take.
RoundSpend SpendShotRound(slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                          const slotweapon::SlotWeaponProfile& profile);

enum class ShotOutcome {
    Fired,
    AllSlotsFlying,  // 24 projectiles already fly
    AimUnusable,
    NoRound,         // reloading, cooling down or empty
};

struct ShotDecision {
    ShotOutcome outcome = ShotOutcome::AimUnusable;
    bool startReload = false;
    std::size_t slot = kProjectileSlots;
    Vector3 direction;
};

// The whole shot once muzzle and aim point are known: free slot, aim, round, launch.
ShotDecision TakeShot(ShotEffects& effects, slotweapon::MagazineState& ammo, std::uint32_t nowMs,
                      const Vector3& muzzle, const Vector3& aimPoint, const slotweapon::SlotWeaponProfile& profile);

}  // namespace lumvex

#pragma once

// Damage of elemental hits handed to the game per kind of target (a ped's damage event, a
// vehicle's damage routine with its protections lifted, an object's damage routine), and the
// wind's push.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelWeaponType = 51;
inline constexpr std::uint32_t kVardelFireWeaponType = 37;

// What the ped commit writes to the trace when asked.
struct VardelPedDamageTrace {
    std::uint32_t kind;
    V3 position;
};

bool CommitVardelDamage(VardelVictim& victim, std::uint32_t time, float amount);
// One ped's damage event and direct health change, from the attacker along the direction. The
// portal reuses it with its own weapon type and no trace.
bool DamageVardelPed(const VardelEntityRef& target, const VardelEntityRef& attacker, std::uint32_t weaponType,
                     const V3& direction, std::uint32_t time, float amount);
bool DamageVardelVehicle(const VardelVictim& victim, const V3& position, float amount);
void* ResolveUnheldVardelTarget(const VardelVictim& victim);
void ApplyVardelKnockback(const VardelVictim& victim);
V3 ComputeVardelKnockbackImpulse(std::uint32_t targetKind, const V3& direction, const V3& speed, float mass,
                                 float strength);

}  // namespace ombrix

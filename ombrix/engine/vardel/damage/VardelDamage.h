#pragma once

// Damage of elemental hits handed to the game per kind of target (a ped's damage event, a
// vehicle's damage routine with its protections lifted, an object's damage routine), and the
// wind's push.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelWeaponType = 51;
inline constexpr std::uint32_t kVardelFireWeaponType = 37;

bool CommitVardelDamage(VardelVictim& victim, std::uint32_t time, float amount);
// One ped's damage event and direct health change, from the attacker along the direction; it
// writes no trace line (the commit above writes the elemental one). The portal reuses it with
// weapon type 51, its owner as attacker and the direction to the portal.
bool DamageVardelPed(const VardelEntityRef& target, const VardelEntityRef& attacker, std::uint32_t weaponType,
                     const V3& direction, std::uint32_t time, float amount);
bool DamageVardelVehicle(const VardelVictim& victim, const V3& position, float amount);
void* ResolveUnheldVardelTarget(const VardelVictim& victim);
void ApplyVardelKnockback(const VardelVictim& victim);
V3 ComputeVardelKnockbackImpulse(std::uint32_t targetKind, const V3& direction, const V3& speed, float mass,
                                 float strength);

}  // namespace ombrix

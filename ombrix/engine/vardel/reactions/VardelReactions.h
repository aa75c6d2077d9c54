#pragma once

// Victim records: a hit becomes (or merges into) a record that carries its damage to the game on
// the kind's schedule, freezes, burns and pushes, and ends with the reaction.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

// 0 for a strength that is not finite, 1 for wind against a ped, else the strength in [0.2, 1].
float VardelDamageFactor(std::uint32_t kind, std::uint32_t targetKind, float strength);
// When a frozen target's damage falls due: t + 1800 + (hash mod 501).
std::uint32_t VardelIceHash(std::uint32_t t, std::int32_t handle);
std::uint32_t VardelIceDamageTime(std::uint32_t t, std::int32_t handle);

bool EnqueueVardelReaction(std::uint32_t kind, const VardelEntityRef& target, const VardelEntityRef& attacker,
                           const V3& direction, std::uint32_t t, float strength);
void UpdateVardelVictim(VardelVictim& victim, std::uint32_t t, float dt);
void ReleaseVardelVictim(VardelVictim& victim, bool restore);
// Commits the amount and, when the game took it, records it in the header.
bool CommitVardelVictimDamage(VardelVictim& victim, std::uint32_t t, float amount);

// Where effects and sounds of a victim sit: the ped's bone (then bone 1) or the bounding centre.
V3 VardelVictimAnchor(const VardelVictim& victim, void* target, std::uint32_t bone);

// The hit animation and the holding of the ped's other animations (filled by the hit-animation
// code; until then peds take damage but play no full-body animation).
void StartVardelHitAnimation(VardelVictim& victim, std::uint32_t t);
void UpdateVardelHitAnimation(VardelVictim& victim, std::uint32_t t);
game::CAnimBlendAssociation* FindVardelHitAssociation(const VardelVictim& victim);
void HoldVardelVictimAnimations(VardelVictim& victim, bool restore);
// Lightning's disable of a vehicle and its per-frame service (filled by the disable code).
void ElectricDisableVehicle(const VardelEntityRef& vehicle, std::uint32_t t);
void UpdateDisabledVehicles(std::uint32_t now);

}  // namespace ombrix

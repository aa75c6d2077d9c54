#pragma once

// The posing of the owner's arms that both the aim ray and the weapon's draw use: the custom pose
// clip, the carry pose and, for the weapons that aim with it, the arms turned toward the target.
// 32-bit side (FiringWin32.cpp).

#include <cstdint>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "weaponlib/carry/CarryPose.h"

namespace ombrix {

class WeaponRuntime;

// The firing runtime with its targets, for AimTargetCallback.
struct AimContext {
    WeaponRuntime* runtime;
    game::CEntity* entity;
    const game::RwV3d* point;
};

// The game's own target of the gun task: a locked ped or point while the game aims. storage holds
// the point when one is set.
void GameLockedTarget(game::CPed* owner, game::CEntity*& entity, const game::RwV3d*& point, game::RwV3d& storage);

// Writes the carry pose of nowMs onto the owner's skeleton; the backup puts it back. aim must live
// until the backup is restored.
void PoseCarrier(WeaponRuntime& runtime, std::uint32_t nowMs, AimContext& aim, weaponlib::CarryPoseBackup& backup);

}  // namespace ombrix

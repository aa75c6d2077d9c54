#pragma once

// VorthenGun's own parts of the runtime: its carry poses, its four weapon-motion clips with the
// shot clip's state, the reload retry, its airborne victims and its pressure wave. The operations
// the framework calls at fixed points are declared with the framework
// (slotweapon/runtime/WeaponParts.h) and defined by VorthenGun over this state.

#include <cstdint>

#include "vorthen/airborne/AirbornePeds.h"
#include "vorthen/blast/BlastVector.h"
#include "vorthen/effects/PressureWave.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/motion/WeaponMotion.h"

namespace vorthen {

class Runtime;

struct VorthenState {
    weaponlib::CarryPose carryPose;
    weaponlib::CarryPoseBackup poseBackup;
    weaponlib::WeaponMotion reloadClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion fireClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion lastFireClip{weaponlib::kVorthenWeaponMotion};
    weaponlib::WeaponMotion emptyClip{weaponlib::kVorthenWeaponMotion};
    AirbornePeds airborne{weaponlib::GameAnimationHost()};
    PressureWave pressureWave;

    std::uint32_t fireClipStartMs = 0;
    std::uint8_t fireClipPlaying = 0;
    std::uint8_t lastShot = 0;
    std::uint32_t ejectSoundsPlayed = 0;
    std::uint32_t reloadRetryAtMs = 0;
    std::uint8_t reloadRetryPending = 0;
    std::uint8_t poseLogged = 0;

    // The muzzle in the world: the offset in the hand bone's frame, carried by the pose when it applies.
    Vec3 MuzzlePosition(Runtime& rt, std::uint32_t nowMs);
};

}  // namespace vorthen

#pragma once

// VorthenGun's own parts of the runtime: its carry poses, its four weapon-motion clips with the
// shot clip's state, the reload retry, its airborne victims and its pressure wave.
// The framework calls the operations below at fixed points (see slotweapon/Runtime.h).

#include <cstdint>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "vorthen/airborne/AirbornePeds.h"
#include "vorthen/blast/BlastVector.h"
#include "vorthen/effects/PressureWave.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/motion/WeaponMotion.h"

namespace vorthen {

class Runtime;

struct VorthenParts {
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

    // Assets beyond the model and dictionary; true when the weapon may be equipped.
    void ReserveEffectVertices() {}
    bool LoadAssets(Runtime& rt, bool soundsReady);
    void ReleaseAssets(Runtime& rt);
    // The reload motion's length, 0 when it is not loaded.
    std::uint32_t ReloadMotionDurationMs() const;
    // The animations the weapon needs besides the reload animation; false refuses the equip.
    bool LoadEquipAnimations(Runtime& rt);
    void OnEquip(Runtime& rt);
    void BeforeUnequip(Runtime& rt);
    void AfterUnequip(Runtime& rt);
    void ResetForNewGame(Runtime& rt);
    void ReleaseAnimationBlocks(Runtime& rt);
    void OnDeviceChange(Runtime& rt);
    void BeginFrame(Runtime& rt, std::uint32_t nowMs);
    void UpdateEquipped(Runtime& rt, std::uint32_t nowMs, bool reloadPressed);
    void StartReload(Runtime& rt);
    void StopReloadPresentationExtras(Runtime& rt);
    void ShowReloadMotion(Runtime& rt, std::uint32_t elapsedMs);
    game::RpClump* SelectDisplayModel(const Runtime& rt) const;
    void BeforeWeaponDraw(Runtime& rt, game::CPed* ped);
    void AfterWeaponDraw(Runtime& rt);
    void OnPedRenderDrawn(Runtime& rt);
    std::uint8_t Fire(Runtime& rt, void* weapon, void* targetEntity, void* targetPoint);
    // The muzzle in the world: the offset in the hand bone's frame, carried by the pose when it applies.
    Vec3 MuzzlePosition(Runtime& rt, std::uint32_t nowMs);
    void DrawWorld(Runtime& rt);
};

}  // namespace vorthen

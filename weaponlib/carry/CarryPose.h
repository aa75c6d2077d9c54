#pragma once

// A weapon's carry pose: how the player character holds the weapon while it is equipped. The pose
// set comes from a validated LXH file; it is written into the character's bone matrices right
// before he is drawn (Apply) and taken out again right after (Restore), so that the game's own
// animation state never changes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"
#include "weaponlib/carry/CarryPoseFormat.h"
#include "weaponlib/carry/CarrySolvers.h"
#include "weaponlib/carry/PoseMatrix.h"

namespace game {
struct CPed;
struct RpHAnimHierarchy;
}  // namespace game

namespace weaponlib {

// Which weapon the pose belongs to and how it is applied. The pose applies only while the
// character's active weapon slot is `slot` and that slot holds `carrierWeaponType`.
struct CarryPoseBinding {
    std::uint32_t slot = 3;
    std::uint32_t carrierWeaponType = 27;
    // A: upper-body orientation by heading; without B also the idle hold, the spine-twist limit
    // and the reload animation mixed into the driven bones instead of fading the whole pose.
    bool optionA = false;
    // B: the orientation's reference from the idle clip's first frame.
    bool optionB = false;
};

inline constexpr std::uint32_t kMaxWeaponSlot = 12;
inline constexpr std::uint32_t kMaxCarrierWeaponType = 46;

// VorthenGun's fixed build: the shotgun slot holding its carrier weapon, neither option.
inline constexpr CarryPoseBinding kVorthenGunCarryBinding{3, 27, false, false};

// How the character moves: one weight and one clip time per locomotion clip.
struct CarryMotionState {
    float idleWeight = 0.0f;
    float walkWeight = 0.0f;
    float jogWeight = 0.0f;
    float idleTime = 0.0f;
    float walkTime = 0.0f;
    float jogTime = 0.0f;
    bool aiming = false;
};

// Given by callers whose weapon aims its muzzle at the aim target.
struct CarryAimRequest {
    Vector3 muzzleOffset;              // in the right hand's frame
    Vector3 fireAxis{1.0f, 0.0f, 0.0f};  // in the right hand's frame
    void* context = nullptr;
    // Given the muzzle's world position, yields the world point to aim at.
    bool (*callback)(void* context, float x, float y, float z, float* target) = nullptr;  // target: 3 floats
};

class CarryPose;

// The matrices a pose replaced, kept on the caller's stack between Apply and Restore.
struct CarryPoseBackup {
    CarryPose* owner = nullptr;  // null when nothing was applied
    game::CPed* ped = nullptr;
    game::RpClump* clump = nullptr;
    game::RpHAnimHierarchy* hierarchy = nullptr;
    game::RwMatrix* matrices = nullptr;
    std::int32_t nodeCount = 0;
    std::int32_t handBoneIndex = -1;  // hierarchy index of the right hand (bone 24)
    bool savedUpdateFlag = false;
    game::RwMatrix saved[kMaxPoseBones] = {};

    // A point in the right hand's frame carried into world space by the hand's current matrix.
    // False (point unchanged) without matrices or a hand inside the hierarchy.
    bool TransformPoint(Vector3& point) const;
};

class CarryPose {
public:
    CarryPose() = default;

    // The engine's build: loads and validates the file and binds it to a slot and carrier type.
    bool Load(const std::wstring& path, std::uint32_t slot, std::uint32_t carrierWeaponType, bool optionA,
              bool optionB);
    // VorthenGun's build: the file alone; its binding is fixed.
    bool Load(const std::wstring& path);

    // The reader over a whole file in memory. The bone list and the clips are emptied first and
    // are filled only when every rule holds.
    bool ParseLxh(const std::uint8_t* data, std::size_t size);

    // The engine's build: writes the pose onto the ped's skeleton and fills the backup.
    static CarryPoseBackup& Apply(CarryPoseBackup& backup, CarryPose& pose, game::CPed* ped, std::uint32_t nowMs,
                                  bool actionPlaying, float reloadBlend, const Quaternion* customPose,
                                  std::uint32_t customCount, float customWeight, const CarryAimRequest* aimRequest);
    // VorthenGun's build: bound to its fixed slot and carrier, no custom pose and no aim request.
    static CarryPoseBackup& Apply(CarryPoseBackup& backup, CarryPose& pose, game::CPed* ped, std::uint32_t nowMs,
                                  bool actionPlaying, float reloadBlend);
    // Puts back what Apply wrote, when the skeleton is still the one it wrote to.
    static void Restore(CarryPoseBackup& backup);

    // The application state back to its start: the pose fades in again from nothing.
    void ResetApplicationState();

    // The pose set (file order).
    std::vector<CarryPoseBone> bones;
    std::array<CarryPoseClip, kCarryClipCount> clips;

    // Application state.
    std::uint32_t lastApplyMs = 0;
    bool lastApplyValid = false;
    bool aiming = false;
    float aimBlend = 0.0f;
    float fadeIn = 0.0f;
    std::uint32_t lastHoldMs = 0;
    bool lastHoldValid = false;
    float holdBlend = 0.0f;
    CarryAimHold aimHold;
    const game::CPed* statePed = nullptr;

    bool loaded = false;
    bool applied = false;

    CarryPoseBinding binding;

private:
    bool LoadFile(const std::wstring& path);
    static CarryPoseBackup& ApplyWithBinding(CarryPoseBackup& backup, CarryPose& pose, const CarryPoseBinding& binding,
                                             game::CPed* ped, std::uint32_t nowMs, bool actionPlaying,
                                             float reloadBlend, const Quaternion* customPose,
                                             std::uint32_t customCount, float customWeight,
                                             const CarryAimRequest* aimRequest);
};

}  // namespace weaponlib

#pragma once

// The decisions of applying a carry pose, over plain records of the ped and its skeleton that the
// game glue fills: whether the pose applies, how the character moves, the blends over time, the
// new bone matrices, and the writing and putting back of the skeleton's matrices.

#include <cstddef>
#include <cstdint>

#include "game/SkinHierarchy.h"
#include "weaponlib/carry/CarryPose.h"

namespace weaponlib {

// The ped's gun task, as far as aiming is concerned.
struct CarryGunTaskRecord {
    bool present = false;
    std::uint8_t finished = 0;
    bool hasWeaponInfo = false;
    std::uint8_t commandA = 0;
    std::uint8_t commandB = 0;
};

bool IsCarryAimingGunTask(const CarryGunTaskRecord& task);

// One animation association of the ped's clump.
struct CarryAssociationRecord {
    std::int32_t animationId = -1;
    float blendAmount = 0.0f;
    float currentTime = 0.0f;
    bool hasHierarchy = false;
    float hierarchyLength = 0.0f;  // the animation's total length in seconds
    bool partial = false;
};

// Folds one association into the locomotion weights and times.
void AddCarryAssociation(CarryMotionState& state, const CarryAssociationRecord& association, const CarryPose& pose);
// Falls back on the ped's move state when no locomotion animation plays, else normalises the weights.
void FinishCarryMotionState(CarryMotionState& state, std::int32_t moveState, const CarryPose& pose,
                            std::uint32_t nowMs);
CarryMotionState ComputeCarryMotionState(const CarryGunTaskRecord& gunTask, const CarryAssociationRecord* associations,
                                         std::size_t associationCount, std::int32_t moveState, const CarryPose& pose,
                                         std::uint32_t nowMs);
// The game glue: reads the ped's gun task, clump associations and move state.
CarryMotionState ComputeCarryMotionState(game::CPed* ped, const CarryPose& pose, std::uint32_t nowMs);

// What decides whether the character can hold the weapon in its pose right now.
struct CarryPedReadiness {
    float health = 0.0f;
    std::uint8_t flags46D = 0;
    std::uint8_t flags46E = 0;
    std::uint8_t flags46F = 0;
    std::uint8_t flags476 = 0;
    std::uint8_t flags478 = 0;
    std::uint32_t activeSlot = 0;
    std::uint32_t slotWeaponTypes[13] = {};
    bool hasIntelligence = false;
    bool holdsObject = false;
    bool hasSecondaryTask = false;  // the task manager's secondary slot 4
    std::int32_t pedState = 0;
};

bool IsCarryPedReady(const CarryPedReadiness& ped, const CarryPoseBinding& binding);

// The state follows one ped: a different one starts it again.
void FollowCarryPed(CarryPose& pose, const game::CPed* ped);

// A weapon's own pose clip mixed into the driven bones (32 rotations in bone-list order).
struct CarryCustomPose {
    const Quaternion* rotations = nullptr;
    std::uint32_t count = 0;
    float weight = 0.0f;
};

struct CarryBlendStep {
    bool proceed = false;   // false: nothing is written this time
    float overall = 0.0f;   // how much of the pose is written
    float twistWeight = 0.0f;
    float previousAimBlend = 0.0f;
    float reloadBlend = 0.0f;  // clamped to [0, 1]
};

// Advances the fade-in, aim blend and idle hold to nowMs and weighs the reload animation against
// the pose.
CarryBlendStep AdvanceCarryBlends(CarryPose& pose, const CarryPoseBinding& binding, const CarryMotionState& motion,
                                  std::uint32_t nowMs, bool actionPlaying, float reloadBlend,
                                  const CarryCustomPose& custom);

// The clump's skin hierarchy as the glue found it.
struct CarryHierarchyRecord {
    bool present = false;
    std::int32_t flags = 0;
    std::int32_t nodeCount = 0;
    bool hasMatrices = false;
    bool hasNodeInfo = false;
    bool matchesClumpLookup = false;  // the game's second lookup gives the same hierarchy
};

bool IsCarryHierarchyUsable(const CarryHierarchyRecord& hierarchy, const CarryPose& pose);

struct CarrySkeletonView {
    std::int32_t nodeCount = 0;
    const game::RpHAnimNodeInfo* nodeInfo = nullptr;
    game::RwMatrix* matrices = nullptr;
};

// The ped's facing and the game's aim angles.
struct CarryPedAim {
    float heading = 0.0f;
    float pitchAngle = 0.0f;
    float bendAngle = 0.0f;
    bool aimReady = false;  // the game has the aim angles for this frame
};

// The pose worked out on private copies; the skeleton is untouched until it is written.
struct CarryPoseSolution {
    std::size_t boneCount = 0;
    PoseMatrix animated[kMaxPoseBones];
    PoseMatrix result[kMaxPoseBones];
    std::int32_t nodeIndex[kMaxPoseBones] = {};  // each pose bone's hierarchy node
    std::int32_t handNode = -1;                      // bone 24
    std::int32_t upperArmNodes[2] = {-1, -1};        // bones 22 and 32
};

bool SolveCarryPose(CarryPose& pose, const CarryPoseBinding& binding, const CarryBlendStep& step,
                    const CarryMotionState& motion, const CarrySkeletonView& skeleton, const CarryPedAim& pedAim,
                    bool actionPlaying, const CarryCustomPose& custom, const CarryAimRequest* aimRequest,
                    CarryPoseSolution& solution);

// Keeps a copy of the skeleton's matrices in the backup.
void SaveCarryMatrices(CarryPoseBackup& backup, game::RwMatrix* matrices, std::int32_t nodeCount);
// Writes every bone whose result differs from its animated matrix; returns the right hand's node
// index, or -1.
std::int32_t WriteCarryPose(const CarryPoseSolution& solution, game::RwMatrix* matrices);

// How much thicker the upper arms are drawn: 1 for none, at most 1.2 for a thin and weak character.
float ComputeCarryArmScale(bool hasBodyStats, float fat, float muscle, float overall);
void ThickenCarryUpperArms(const CarryPoseSolution& solution, game::RwMatrix* matrices, float scale);

// Copies the saved matrices back over the skeleton the backup was taken from.
void RestoreCarryMatrices(const CarryPoseBackup& backup);

}  // namespace weaponlib

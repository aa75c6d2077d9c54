// Game glue of the carry pose: reads the ped and its skin hierarchy into the records the pose
// logic decides on, and writes the result into the bone matrices and back.

#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/SkinHierarchy.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/carry/CarryPoseApplication.h"
#include "weaponlib/guards/PoolSlot.h"

namespace weaponlib {

namespace {

// Tests the pointer against the ped pool before comparing it with the current player. Restore
// depends on this as much as ApplyWithBinding does, since the ped in a backup may have been
// deleted since it was saved.
bool IsLivePlayerPed(game::CPed* ped) {
    if (!ped) return false;
    const game::PedPool* pool = game::GetPedPool();
    if (!pool || !IsLivePedPoolSlot(*pool, ped)) return false;
    return game::FindPlayerPed(-1) == ped;
}

CarryPedReadiness ReadReadiness(game::CPed* ped) {
    CarryPedReadiness r;
    r.health = game::FieldAt<float>(ped, game::ped::kHealth);
    r.flags46D = game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags46D);
    r.flags46E = game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags46E);
    r.flags46F = game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags46F);
    r.flags476 = game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags476);
    r.flags478 = game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags478);
    r.activeSlot = game::FieldAt<std::uint8_t>(ped, game::ped::kActiveWeaponSlot);
    for (std::uint32_t slot = 0; slot < game::ped::kWeaponSlotCount; ++slot) {
        // The record holds 13 weapon types, so kWeaponSlotCount must not exceed 13.
        r.slotWeaponTypes[slot] =
            game::FieldAt<std::uint32_t>(ped, game::ped::kWeaponSlots + slot * game::ped::kWeaponSlotSize);
    }
    auto* intelligence = game::FieldAt<game::CPedIntelligence*>(ped, game::ped::kIntelligence);
    r.hasIntelligence = intelligence != nullptr;
    r.holdsObject = game::GetEntityThatThisPedIsHolding(ped) != nullptr;
    // The task manager is reached through the intelligence pointer, so without one
    // hasSecondaryTask keeps its default of false.
    if (intelligence) {
        r.hasSecondaryTask = game::GetTaskSecondary(game::TaskManagerOf(intelligence),
                                                    game::intelligence::kSecondaryTaskPartialAnim) != nullptr;
    }
    r.pedState = game::FieldAt<std::int32_t>(ped, game::ped::kPedState);
    return r;
}

// A ped without intelligence or without a gun task gives the default record, whose present is
// false. The weapon info is reduced to whether its pointer is set.
CarryGunTaskRecord ReadGunTask(game::CPed* ped) {
    CarryGunTaskRecord task;
    auto* intelligence = game::FieldAt<game::CPedIntelligence*>(ped, game::ped::kIntelligence);
    if (!intelligence) return task;
    game::CTaskSimpleUseGun* gun = game::GetTaskUseGun(intelligence);
    if (!gun) return task;
    task.present = true;
    task.finished = game::FieldAt<std::uint8_t>(gun, game::use_gun_task::kFinished);
    task.hasWeaponInfo = game::FieldAt<void*>(gun, game::use_gun_task::kWeaponInfo) != nullptr;
    task.commandA = game::FieldAt<std::uint8_t>(gun, game::use_gun_task::kCommandA);
    task.commandB = game::FieldAt<std::uint8_t>(gun, game::use_gun_task::kCommandB);
    return task;
}

CarryAssociationRecord ReadAssociation(game::CAnimBlendAssociation* association) {
    using namespace game::anim_association;
    CarryAssociationRecord r;
    // Read as a signed 16-bit value and widened, so a stored -1 stays -1, the record's own
    // default, and does not become 65535.
    r.animationId = game::FieldAt<std::int16_t>(association, kAnimationId);
    r.blendAmount = game::FieldAt<float>(association, kBlendAmount);
    r.currentTime = game::FieldAt<float>(association, kCurrentTime);
    r.partial = (game::FieldAt<std::uint16_t>(association, kFlags) & kFlagPartial) != 0;
    void* hierarchy = game::FieldAt<void*>(association, kHierarchy);
    r.hasHierarchy = hierarchy != nullptr;
    if (hierarchy) r.hierarchyLength = game::FieldAt<float>(hierarchy, game::anim_hierarchy::kTotalLength);
    return r;
}

// Drops the cached hierarchy only if it is this one, so another character's entry survives. The
// argument is compared and never dereferenced, which lets Restore pass a hierarchy that may no
// longer exist.
void ClearSkinMatrixCache(game::RpHAnimHierarchy* hierarchy) {
    game::RpHAnimHierarchy** cached = game::SkinMatrixCacheHierarchy();
    if (*cached == hierarchy) *cached = nullptr;
}

}  // namespace

// Aiming is settled first, then the associations are folded in one at a time, and
// FinishCarryMotionState must come last because it works on the collected weights. A ped without a
// clump adds no associations and still goes through that last step; a null ped gives the default
// state.
CarryMotionState ComputeCarryMotionState(game::CPed* ped, const CarryPose& pose, std::uint32_t nowMs) {
    CarryMotionState state;
    if (!ped) return state;
    state.aiming = IsCarryAimingGunTask(ReadGunTask(ped));
    if (auto* clump = game::FieldAt<game::RpClump*>(ped, game::ped::kClump)) {
        for (game::CAnimBlendAssociation* association = game::RpAnimBlendClumpGetFirstAssociation(clump);
             association; association = game::RpAnimBlendGetNextAssociation(association)) {
            AddCarryAssociation(state, ReadAssociation(association), pose);
        }
    }
    FinishCarryMotionState(state, game::FieldAt<std::int32_t>(ped, game::ped::kMoveState), pose, nowMs);
    return state;
}

CarryPoseBackup& CarryPose::Apply(CarryPoseBackup& backup, CarryPose& pose, game::CPed* ped, std::uint32_t nowMs,
                                  bool actionPlaying, float reloadBlend, const Quaternion* customPose,
                                  std::uint32_t customCount, float customWeight, const CarryAimRequest* aimRequest) {
    return ApplyWithBinding(backup, pose, pose.binding, ped, nowMs, actionPlaying, reloadBlend, customPose,
                            customCount, customWeight, aimRequest);
}

// Same path as the longer overload, but with a fixed binding in place of pose.binding, no custom
// rotations at zero weight, and no aim request.
CarryPoseBackup& CarryPose::Apply(CarryPoseBackup& backup, CarryPose& pose, game::CPed* ped, std::uint32_t nowMs,
                                  bool actionPlaying, float reloadBlend) {
    return ApplyWithBinding(backup, pose, kVorthenGunCarryBinding, ped, nowMs, actionPlaying, reloadBlend, nullptr, 0,
                            0.0f, nullptr);
}

// Every check and the whole solution come before the first matrix write, so an early return leaves
// the backup without an owner and Restore does nothing with it. After a successful call the caller
// must pass the same backup to Restore, which also frees the pose for the next application.
CarryPoseBackup& CarryPose::ApplyWithBinding(CarryPoseBackup& backup, CarryPose& pose,
                                             const CarryPoseBinding& binding, game::CPed* ped, std::uint32_t nowMs,
                                             bool actionPlaying, float reloadBlend, const Quaternion* customPose,
                                             std::uint32_t customCount, float customWeight,
                                             const CarryAimRequest* aimRequest) {
    // Restore a used backup before passing it in again: this wipes the saved matrices and the
    // owner even when the next line refuses the call.
    backup = CarryPoseBackup{};
    try {
        // A pose already applied is refused until it is restored; otherwise the backup would save
        // posed matrices as if they were the animated ones.
        if (!pose.loaded || pose.applied) return backup;
        if (!IsLivePlayerPed(ped)) return backup;
        auto* clump = game::FieldAt<game::RpClump*>(ped, game::ped::kClump);
        if (!clump) return backup;
        FollowCarryPed(pose, ped);

        // A ped that is not ready resets the pose's application state. The returns further down do
        // not call that reset, so a skeleton that is unusable for one call does not by itself
        // discard the blends.
        if (!IsCarryPedReady(ReadReadiness(ped), binding)) {
            pose.ResetApplicationState();
            return backup;
        }
        const CarryMotionState motion = ComputeCarryMotionState(ped, pose, nowMs);
        const CarryCustomPose custom{customPose, customCount, customWeight};
        // The blends advance before the hierarchy is looked up, so they keep up with nowMs even on
        // calls that end up writing nothing.
        const CarryBlendStep step =
            AdvanceCarryBlends(pose, binding, motion, nowMs, actionPlaying, reloadBlend, custom);
        if (!step.proceed) return backup;

        game::RpHAnimHierarchy* hierarchy = game::GetAnimHierarchyFromSkinClump(clump);
        CarryHierarchyRecord record;
        if (hierarchy) {
            record.present = true;
            record.flags = hierarchy->flags;
            record.nodeCount = hierarchy->numNodes;
            record.hasMatrices = hierarchy->matrixArray != nullptr;
            record.hasNodeInfo = hierarchy->nodeInfo != nullptr;
            record.matchesClumpLookup = game::GetAnimHierarchyFromClump(clump) == hierarchy;
        }
        // The code below dereferences the hierarchy and its arrays without testing them again, so
        // IsCarryHierarchyUsable must refuse a record in which any of them is absent.
        if (!IsCarryHierarchyUsable(record, pose)) return backup;
        std::uint8_t& renderFlags = game::FieldAt<std::uint8_t>(ped, game::ped::kRenderFlags471);
        // A pending bone update is carried out now, so that the pose is solved from current
        // matrices. It has to come before the solution and the backup, which both read the matrix
        // array.
        if (renderFlags & game::ped::kRenderFlagUpdateBones) game::UpdateRpHAnim(ped);

        const CarrySkeletonView skeleton{hierarchy->numNodes, hierarchy->nodeInfo, hierarchy->matrixArray};
        CarryPedAim pedAim;
        pedAim.heading = game::FieldAt<float>(ped, game::ped::kHeading);
        pedAim.pitchAngle = game::FieldAt<float>(ped, game::ped::kAimFloat510);
        pedAim.bendAngle = game::FieldAt<float>(ped, game::ped::kAimFloat514);
        pedAim.aimReady = (game::FieldAt<std::uint8_t>(ped, game::ped::kAimFlags528) & 0x02) != 0;
        CarryPoseSolution solution;
        if (!SolveCarryPose(pose, binding, step, motion, skeleton, pedAim, actionPlaying, custom, aimRequest,
                            solution)) {
            return backup;
        }

        // A non-null owner is what tells Restore that there is something to undo, so it is set
        // only once the solution has succeeded.
        backup.owner = &pose;
        backup.ped = ped;
        backup.clump = clump;
        backup.hierarchy = hierarchy;
        // Taken before the flag is cleared at the end, so that Restore can put back the value
        // found here.
        backup.savedUpdateFlag = (renderFlags & game::ped::kRenderFlagUpdateBones) != 0;
        // Must come before WriteCarryPose, since these copies are what Restore puts back.
        SaveCarryMatrices(backup, hierarchy->matrixArray, hierarchy->numNodes);
        pose.applied = true;
        backup.handBoneIndex = WriteCarryPose(solution, hierarchy->matrixArray);
        // Runs after the pose is written, so it works from the posed arms. The backup is older
        // than this call, so changes it makes in the matrix array are undone as well.
        game::ShoulderBoneRotation(clump);

        bool hasBodyStats = false;
        float fat = 0.0f;
        float muscle = 0.0f;
        // Both pointers may be null; hasBodyStats then stays false and the two zeros are not taken
        // for real stats.
        if (void* playerData = game::FieldAt<void*>(ped, game::ped::kPlayerData)) {
            if (void* clothes = game::FieldAt<void*>(playerData, game::player_data::kClothes)) {
                hasBodyStats = true;
                fat = game::FieldAt<float>(clothes, game::clothes::kFatStat);
                muscle = game::GetStatValue(game::kStatMuscle);
            }
        }
        // Comes after the pose is written, because WriteCarryPose would overwrite arms scaled
        // earlier. Passing step.overall ties the thickening to how much of the pose is shown.
        ThickenCarryUpperArms(solution, hierarchy->matrixArray,
                              ComputeCarryArmScale(hasBodyStats, fat, muscle, step.overall));

        ClearSkinMatrixCache(hierarchy);
        // With the flag left set, the game would rebuild the bones from the animation and lose the
        // pose. The other bits of the byte are kept.
        renderFlags = static_cast<std::uint8_t>(renderFlags & ~game::ped::kRenderFlagUpdateBones);
    } catch (...) {
        // Nothing here throws once the matrices are written; before that the pose stays off.
    }
    return backup;
}

// Call it once for each successful application, while the owning pose still exists, since the
// owner is held as a plain pointer. A backup without an owner is ignored. The backup is not
// cleared here, so a second call could copy the same old matrices over a newer frame.
void CarryPose::Restore(CarryPoseBackup& backup) {
    CarryPose* owner = backup.owner;
    if (!owner) return;
    try {
        // Only into the very skeleton that was saved: the ped may have gone or changed its skin.
        if (IsLivePlayerPed(backup.ped) && backup.clump &&
            game::FieldAt<game::RpClump*>(backup.ped, game::ped::kClump) == backup.clump) {
            game::RpHAnimHierarchy* hierarchy = game::GetAnimHierarchyFromSkinClump(backup.clump);
            // The array address and node count are compared too, because a rebuilt hierarchy could
            // hold a different or shorter array than the one the copies came from.
            if (hierarchy && hierarchy == backup.hierarchy && hierarchy->matrixArray == backup.matrices &&
                hierarchy->numNodes == backup.nodeCount) {
                RestoreCarryMatrices(backup);
                std::uint8_t& renderFlags = game::FieldAt<std::uint8_t>(backup.ped, game::ped::kRenderFlags471);
                // Only the update bit goes back to its saved state; changes made to the other bits
                // in the meantime stay.
                renderFlags = backup.savedUpdateFlag
                                  ? static_cast<std::uint8_t>(renderFlags | game::ped::kRenderFlagUpdateBones)
                                  : static_cast<std::uint8_t>(renderFlags & ~game::ped::kRenderFlagUpdateBones);
            }
        }
    } catch (...) {
    }
    // These two steps run even when the skeleton is gone and nothing was copied back; otherwise
    // applied would stay true and ApplyWithBinding would refuse this pose from then on.
    ClearSkinMatrixCache(backup.hierarchy);
    owner->applied = false;
}

}  // namespace weaponlib

/*
 * Works out a carry pose for one frame and writes it over the skeleton's matrices. The ped's
 * animations become locomotion weights, these and the clock advance the blends kept in the pose,
 * and the solver turns clips and blends into a solution held apart from the skeleton. The matrices
 * have to be saved before the solution is written, and the arms thickened after it, so that
 * restoring brings back the animated state. Blends persist between frames and start over when the
 * pose moves to another ped.
 */
#include "weaponlib/carry/CarryPoseApplication.h"

#include <cmath>
#include <cstring>

#include "game/Ped.h"
#include "weaponlib/math/Trig.h"

namespace weaponlib {

namespace {

// Each is the time its blend takes to travel the full way from 0 to 1.
constexpr float kAimBlendSeconds = 0.6f;
constexpr float kFadeInSeconds = 0.18f;
constexpr float kHoldBlendSeconds = 0.22f;
constexpr std::uint32_t kMaxStepMs = 100;
constexpr std::uint32_t kRootId = 0;
constexpr std::uint32_t kPelvisId = 1;
constexpr std::uint32_t kSpineId = 2;
constexpr std::uint32_t kRightHandId = 24;
constexpr std::uint32_t kUpperArmIds[2] = {22, 32};

// Stops exactly at the target: 0.98 with a step of 0.03 towards 1 gives 1, not 1.01. A target that
// is not a number leaves the value alone.
void MoveToward(float& value, float target, float step) {
    if (value < target) {
        value = value + step < target ? value + step : target;
    } else if (value > target) {
        value = value - step > target ? value - step : target;
    }
}

// Seconds since the last stamp (at most 0.1 s; 0 without one), and the stamp moved to now.
float StepSeconds(std::uint32_t& lastMs, bool& valid, std::uint32_t nowMs) {
    float dt = 0.0f;
    if (valid) {
        // Unsigned, so it survives the clock wrapping. A clock that steps slightly back gives a
        // huge value, which the cap turns into 100 ms.
        const std::uint32_t elapsed = nowMs - lastMs;
        dt = static_cast<float>(elapsed < kMaxStepMs ? elapsed : kMaxStepMs) / 1000.0f;
    }
    lastMs = nowMs;
    valid = true;
    return dt;
}

bool HoldMode(const CarryPoseBinding& binding) {
    return binding.optionA && !binding.optionB;
}

// The count must match exactly because the solver reads the rotations by pose bone index.
bool HasCustomPose(const CarryCustomPose& custom) {
    return custom.rotations && custom.count == kCarryBoneCount && std::isfinite(custom.weight);
}

int FindPoseBone(const CarryPose& pose, std::uint32_t boneId) {
    for (std::size_t i = 0; i < pose.bones.size(); ++i) {
        if (pose.bones[i].boneId == boneId) return static_cast<int>(i);
    }
    return -1;
}

PoseMatrix FromRwMatrix(const game::RwMatrix& m) {
    PoseMatrix p;
    p.right = {m.right.x, m.right.y, m.right.z};
    p.up = {m.up.x, m.up.y, m.up.z};
    p.at = {m.at.x, m.at.y, m.at.z};
    p.position = {m.pos.x, m.pos.y, m.pos.z};
    return p;
}

bool IsFiniteRow(const game::RwV3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ScaleRow(game::RwV3d& v, float k) {
    v.x *= k;
    v.y *= k;
    v.z *= k;
}

// The animated matrices share one space, so a bone's own rotation comes from undoing its parent's.
// The inverse is for rigid matrices, which means without scale. A bone without a parent is used as
// it stands.
Quaternion AnimatedLocalRotation(const CarryPoseSolution& solution, const CarryPoseBone& bone, std::size_t index) {
    if (bone.parentIndex < 0) return QuaternionFromPoseMatrix(solution.animated[index]);
    return QuaternionFromPoseMatrix(
        ComposePoseMatrix(InvertRigidPoseMatrix(solution.animated[bone.parentIndex]), solution.animated[index]));
}

}  // namespace

bool IsCarryAimingGunTask(const CarryGunTaskRecord& task) {
    if (!task.present || task.finished != 0 || !task.hasWeaponInfo) return false;
    const auto isAimCommand = [](std::uint8_t c) { return c == 1 || c == 2 || c == 3; };
    const auto isStopCommand = [](std::uint8_t c) {
        return c == game::use_gun_task::kCommandEndLeisurely || c == game::use_gun_task::kCommandEndNow;
    };
    // A stop command in either place wins over an aim command in the other.
    if (isStopCommand(task.commandA) || isStopCommand(task.commandB)) return false;
    return isAimCommand(task.commandA) || isAimCommand(task.commandB);
}

// Keeps the strongest animation for each locomotion clip instead of adding them up. Ids 1 and 2
// share the jog clip: at 0.3 and 0.6 they give 0.6 and the time of the second. Partial animations
// are left out.
void AddCarryAssociation(CarryMotionState& state, const CarryAssociationRecord& association, const CarryPose& pose) {
    if (!std::isfinite(association.blendAmount) || !std::isfinite(association.currentTime)) return;
    if (association.blendAmount <= 0.0f || !association.hasHierarchy || association.partial) return;
    float* weight;
    float* time;
    std::size_t clip;
    switch (association.animationId) {
        case 3: weight = &state.idleWeight; time = &state.idleTime; clip = kCarryIdle; break;
        case 0: weight = &state.walkWeight; time = &state.walkTime; clip = kCarryWalk; break;
        case 1:
        case 2: weight = &state.jogWeight; time = &state.jogTime; clip = kCarryJog; break;
        default: return;
    }
    if (!(association.blendAmount > *weight)) return;
    *weight = Clamp01(association.blendAmount);
    const float length = association.hierarchyLength;
    // An animation without a usable length has no phase to carry over: its clip starts at 0.
    if (std::isfinite(length) && length > 0.0f) {
        // Carries the phase over, not the seconds: 0.5 s into a 2 s animation is a quarter, so a
        // clip of 0.8 s is read at 0.2 s.
        const float t = association.currentTime > 0.0f ? association.currentTime : 0.0f;
        *time = static_cast<float>(WrapPhase(t, length)) / length * pose.clips[clip].durationSeconds;
    } else {
        *time = 0.0f;
    }
}

void FinishCarryMotionState(CarryMotionState& state, std::int32_t moveState, const CarryPose& pose,
                            std::uint32_t nowMs) {
    const float sum = state.idleWeight + state.walkWeight + state.jogWeight;
    // Weights of 0.6 and 0.3 become 0.67 and 0.33. Below the threshold there is too little to
    // divide by, so the move state picks one clip at full weight, timed by the game clock.
    if (sum > 0.001f) {
        state.idleWeight /= sum;
        state.walkWeight /= sum;
        state.jogWeight /= sum;
        return;
    }
    float* weight = &state.idleWeight;
    float* time = &state.idleTime;
    std::size_t clip = kCarryIdle;
    if (moveState >= 5) {
        weight = &state.jogWeight;
        time = &state.jogTime;
        clip = kCarryJog;
    } else if (moveState == 4) {
        weight = &state.walkWeight;
        time = &state.walkTime;
        clip = kCarryWalk;
    }
    *weight = 1.0f;
    // Double precision: the game clock in seconds outgrows a float's fraction within hours.
    const double duration = pose.clips[clip].durationSeconds;
    *time = duration > 0.0 ? static_cast<float>(WrapPhase(nowMs / 1000.0, duration)) : 0.0f;
}

CarryMotionState ComputeCarryMotionState(const CarryGunTaskRecord& gunTask, const CarryAssociationRecord* associations,
                                         std::size_t associationCount, std::int32_t moveState, const CarryPose& pose,
                                         std::uint32_t nowMs) {
    CarryMotionState state;
    state.aiming = IsCarryAimingGunTask(gunTask);
    // All associations must be in before the weights are normalised; a null list simply leads to
    // the move-state choice.
    for (std::size_t i = 0; associations && i < associationCount; ++i) AddCarryAssociation(state, associations[i], pose);
    FinishCarryMotionState(state, moveState, pose, nowMs);
    return state;
}

bool IsCarryPedReady(const CarryPedReadiness& ped, const CarryPoseBinding& binding) {
    if (!(ped.health > 0.0f)) return false;
    if ((ped.flags46D & 7) || (ped.flags46F & 4) || (ped.flags476 & 0x10) || (ped.flags46E & 0x10) ||
        (ped.flags478 & 2)) {
        return false;
    }
    // The range check has to come before the slot is used as an index on the next line.
    if (binding.slot > kMaxWeaponSlot || binding.slot != ped.activeSlot) return false;
    if (ped.slotWeaponTypes[binding.slot] != binding.carrierWeaponType) return false;
    if (!ped.hasIntelligence || ped.holdsObject || ped.hasSecondaryTask) return false;
    const std::int32_t s = ped.pedState;
    return (s >= 0 && s <= 10) || s == 16 || s == 22 || s == 35;
}

// Blends and the held aim belong to one character, so another ped starts from nothing. Only the
// pointer is compared.
void FollowCarryPed(CarryPose& pose, const game::CPed* ped) {
    if (pose.statePed == ped) return;
    pose.ResetApplicationState();
    pose.statePed = ped;
}

// Call once per frame, since each call moves the blends on by the time passed. The custom pose and
// the reload affect only the hold and the overall weight, not the speed of the aim or fade blends.
CarryBlendStep AdvanceCarryBlends(CarryPose& pose, const CarryPoseBinding& binding, const CarryMotionState& motion,
                                  std::uint32_t nowMs, bool actionPlaying, float reloadBlend,
                                  const CarryCustomPose& custom) {
    CarryBlendStep step;
    const float dt = StepSeconds(pose.lastApplyMs, pose.lastApplyValid, nowMs);
    // Taken before the blend moves, because the solver passes both the old and the new value to
    // the aim hold.
    step.previousAimBlend = pose.aimBlend;

    // A playing action lowers the aim even if the gun task still asks for it.
    pose.aiming = motion.aiming && !actionPlaying;
    MoveToward(pose.aimBlend, pose.aiming ? 1.0f : 0.0f, dt / kAimBlendSeconds);
    MoveToward(pose.fadeIn, 1.0f, dt / kFadeInSeconds);

    // Aim and fade have already advanced by now; only the rest of the step is given up.
    if (!std::isfinite(reloadBlend)) return step;
    const float rb = Clamp01(reloadBlend);
    step.reloadBlend = rb;

    const bool holdMode = HoldMode(binding);
    if (holdMode) {
        const float c = HasCustomPose(custom) ? Smoothstep(Clamp01(custom.weight)) : 0.0f;
        // A product, so the hold gives way as soon as aiming, moving, reloading or a custom pose
        // takes over completely.
        float target = (1.0f - Smoothstep(Clamp01(pose.aimBlend))) * Smoothstep(Clamp01(motion.idleWeight)) *
                       (1.0f - Smoothstep(rb)) * (1.0f - c);
        target = std::isfinite(target) ? Clamp01(target) : 0.0f;
        // The hold has its own stamp because this branch does not run on every call that advances
        // the other blends.
        const float dt2 = StepSeconds(pose.lastHoldMs, pose.lastHoldValid, nowMs);
        MoveToward(pose.holdBlend, target, dt2 / kHoldBlendSeconds);
        step.twistWeight = pose.holdBlend * pose.fadeIn;
    }

    // Outside hold mode a reload blend of 0.25 leaves a fully faded-in pose at 0.75. In hold mode
    // the pose keeps its weight, and the solver mixes the reload into the driven bones instead.
    step.overall = pose.fadeIn * (holdMode ? 1.0f : 1.0f - rb);
    // The first call after a reset gets no further than this: without a stamp no time has passed,
    // so fadeIn is still 0.
    if (step.overall <= 0.00001f) {
        // With no aim left to lower, the held aim is dropped so that it cannot reappear later.
        if (actionPlaying || pose.aimBlend <= 0.0f) pose.aimHold = CarryAimHold{};
        return step;
    }
    step.proceed = true;
    return step;
}

bool IsCarryHierarchyUsable(const CarryHierarchyRecord& hierarchy, const CarryPose& pose) {
    if (!hierarchy.present || !hierarchy.hasMatrices || !hierarchy.hasNodeInfo) return false;
    // The upper bound matters because the backup and the solution have room for just that many
    // matrices.
    if (hierarchy.nodeCount <= 0 || hierarchy.nodeCount > static_cast<std::int32_t>(kMaxPoseBones)) return false;
    if (static_cast<std::size_t>(hierarchy.nodeCount) != pose.bones.size()) return false;
    if (hierarchy.flags & game::kHierarchyFlagsNotPoseable) return false;
    return hierarchy.matchesClumpLookup;
}

// Computes everything in the solution and only reads the skeleton, so returning false leaves the
// ped untouched. The pose's aim hold may have advanced by then.
bool SolveCarryPose(CarryPose& pose, const CarryPoseBinding& binding, const CarryBlendStep& step,
                    const CarryMotionState& motion, const CarrySkeletonView& skeleton, const CarryPedAim& pedAim,
                    bool actionPlaying, const CarryCustomPose& custom, const CarryAimRequest* aimRequest,
                    CarryPoseSolution& solution) {
    const std::size_t count = pose.bones.size();
    if (count == 0 || count > kMaxPoseBones || !skeleton.nodeInfo || !skeleton.matrices) return false;
    // More than two nodes are needed because the aim below reads matrix 2 directly.
    if (skeleton.nodeCount <= 2 || skeleton.nodeCount > static_cast<std::int32_t>(kMaxPoseBones)) return false;
    solution.boneCount = count;

    // Each pose bone must be exactly one node of the skeleton.
    for (std::size_t b = 0; b < count; ++b) {
        int found = -1;
        for (std::int32_t n = 0; n < skeleton.nodeCount; ++n) {
            if (static_cast<std::uint32_t>(skeleton.nodeInfo[n].nodeId) != pose.bones[b].boneId) continue;
            // The scan goes on after a match just to catch a second node with the same id.
            if (found >= 0) return false;
            found = n;
        }
        if (found < 0) return false;
        solution.nodeIndex[b] = found;
        solution.animated[b] = FromRwMatrix(skeleton.matrices[found]);
    }

    // Locomotion blended by weight, raised into the aim clip, then the weapon's own pose clip.
    Quaternion targets[kMaxPoseBones];
    const float weights[3] = {motion.idleWeight, motion.walkWeight, motion.jogWeight};
    const float times[3] = {motion.idleTime, motion.walkTime, motion.jogTime};
    const float a = pose.aimBlend;
    // Raising plays the aim clip from 0.4 s to 1.0 s. Lowering plays a later stretch, from 1.8 s
    // at full aim to 2.4 s at none.
    const float aimTime = pose.aiming ? 0.4f + 0.6f * a : 2.4f - 0.6f * a;
    // The aim clip has full weight once the blend reaches 0.2, about 0.12 s into raising; after
    // that only the clip's time moves.
    const float aimWeight = Smoothstep(a * 5.0f < 1.0f ? a * 5.0f : 1.0f);
    const bool useCustom = HasCustomPose(custom) && custom.weight > 0.0f;
    for (std::size_t b = 0; b < count; ++b) {
        Quaternion target;
        float accumulated = 0.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            if (!(weights[c] > 0.0f)) continue;
            accumulated += weights[c];
            // Dividing by the running sum makes pairwise blends honour all weights: 0.5, 0.3 and
            // 0.2 give steps of 1, 0.375 and 0.2. The first clip in use thus replaces the initial
            // rotation entirely.
            target = SlerpQuaternion(target, SampleLxhClip(pose.clips[c], b, times[c]), weights[c] / accumulated);
        }
        if (a > 0.0f) target = SlerpQuaternion(target, SampleLxhClip(pose.clips[kCarryAim], b, aimTime), aimWeight);
        if (useCustom && IsCarryDrivenBone(pose.bones[b].boneId)) {
            target = SlerpQuaternion(target, custom.rotations[b], Clamp01(custom.weight));
        }
        targets[b] = target;
    }

    if (binding.optionA) {
        const int root = FindPoseBone(pose, kRootId);
        const int pelvis = FindPoseBone(pose, kPelvisId);
        const int spine = FindPoseBone(pose, kSpineId);
        if (root < 0 || pelvis < 0 || spine < 0) return false;
        // The spine formula below multiplies exactly this chain, so any other parenting would give
        // a wrong orientation.
        if (pose.bones[pelvis].parentIndex != root || pose.bones[spine].parentIndex != pelvis) return false;
        if (!std::isfinite(pedAim.heading)) return false;
        // Mixed in before the spine is turned below, so that any reload share in the spine's
        // target goes through the same rotation.
        if (!binding.optionB && step.reloadBlend > 0.0f) {
            for (std::size_t b = 0; b < count; ++b) {
                if (!IsCarryDrivenBone(pose.bones[b].boneId)) continue;
                targets[b] = SlerpQuaternion(targets[b], AnimatedLocalRotation(solution, pose.bones[b], b),
                                             step.reloadBlend);
            }
        }
        // With option B the reference is one fixed frame, so walking does not sway it; otherwise
        // it follows the blended root and pelvis of this frame.
        const Quaternion clipBody =
            binding.optionB ? MultiplyQuaternions(SampleLxhClip(pose.clips[kCarryIdle], root, 0.0f),
                                                  SampleLxhClip(pose.clips[kCarryIdle], pelvis, 0.0f))
                            : MultiplyQuaternions(targets[root], targets[pelvis]);
        const Quaternion animatedPelvis = QuaternionFromPoseMatrix(solution.animated[pelvis]);
        const Quaternion yaw = AxisAngleQuaternion({0.0f, 0.0f, 1.0f}, pedAim.heading);
        // The upper body keeps the clip's orientation against the ped's heading, whatever the
        // animated pelvis does.
        targets[spine] = MultiplyQuaternions(
            MultiplyQuaternions(MultiplyQuaternions(ConjugateQuaternion(animatedPelvis), yaw), clipBody), targets[spine]);
    }

    Quaternion aim;
    const bool haveAim = motion.aiming && !actionPlaying && pedAim.aimReady;
    if (haveAim) {
        const game::RwV3d& at = skeleton.matrices[2].at;
        aim = ComputeCarryAimRotation(pedAim.heading, pedAim.pitchAngle, pedAim.bendAngle, {at.x, at.y, at.z});
    }
    // Called without an aim as well, so that the hold is updated on every solve.
    const Quaternion correction = UpdateCarryAimHold(pose.aimHold, haveAim, aim, step.previousAimBlend, pose.aimBlend);

    if (!ApplyCarryLocalRotations(solution.animated, solution.result, pose.bones.data(), count, targets, step.overall,
                                  correction)) {
        return false;
    }
    // Works on the finished result, so it must follow the local rotations and come before the
    // muzzle is located.
    if (step.twistWeight > 0.0f && !LimitCarrySpineTwist(solution.result, pose.bones.data(), count, step.twistWeight)) {
        return false;
    }

    const int hand = FindPoseBone(pose, kRightHandId);
    solution.handNode = hand >= 0 ? solution.nodeIndex[hand] : -1;
    for (int i = 0; i < 2; ++i) {
        const int arm = FindPoseBone(pose, kUpperArmIds[i]);
        solution.upperArmNodes[i] = arm >= 0 ? solution.nodeIndex[arm] : -1;
    }

    // Comes last because every earlier step can move the hand. The callback may decline by
    // returning false, which leaves the pose as solved; the turn grows with the aim blend and the
    // overall weight.
    if (aimRequest && aimRequest->callback && pose.aimBlend > 0.0f && hand >= 0) {
        const Vector3 muzzle = TransformByPoseMatrix(solution.result[hand], aimRequest->muzzleOffset);
        float target[3] = {0.0f, 0.0f, 0.0f};
        if (aimRequest->callback(aimRequest->context, muzzle.x, muzzle.y, muzzle.z, target)) {
            AimCarriedWeapon(solution.result, pose.bones.data(), count, aimRequest->muzzleOffset, aimRequest->fireAxis,
                             {target[0], target[1], target[2]}, Smoothstep(Clamp01(pose.aimBlend)) * step.overall);
        }
    }
    return true;
}

// Must run before anything is written to the matrices. Pointer and count are recorded even when
// out of range; restoring repeats the range check and then copies nothing.
void SaveCarryMatrices(CarryPoseBackup& backup, game::RwMatrix* matrices, std::int32_t nodeCount) {
    backup.matrices = matrices;
    backup.nodeCount = nodeCount;
    if (!matrices || nodeCount <= 0 || nodeCount > static_cast<std::int32_t>(kMaxPoseBones)) return;
    std::memcpy(backup.saved, matrices, sizeof(game::RwMatrix) * static_cast<std::size_t>(nodeCount));
}

std::int32_t WriteCarryPose(const CarryPoseSolution& solution, game::RwMatrix* matrices) {
    for (std::size_t b = 0; b < solution.boneCount; ++b) {
        const PoseMatrix& r = solution.result[b];
        // A bone whose bytes did not change is skipped, which also leaves its flags as they were.
        if (std::memcmp(&r, &solution.animated[b], sizeof r) == 0) continue;
        game::RwMatrix& m = matrices[solution.nodeIndex[b]];
        m.right = {r.right.x, r.right.y, r.right.z};
        m.up = {r.up.x, r.up.y, r.up.z};
        m.at = {r.at.x, r.at.y, r.at.z};
        m.pos = {r.position.x, r.position.y, r.position.z};
        // RenderWare may treat a matrix with this flag as identity and ignore the values just
        // written.
        m.flags &= ~game::kMatrixFlagInternalIdentity;
    }
    return solution.handNode;
}

// Gives slim characters thicker upper arms, up to 1.2. At full weight, fat 600 and muscle 250 give
// 1 - 0.5 - 0.25 = 0.25, so the scale is 1.05. Figures that are not finite give 1.
float ComputeCarryArmScale(bool hasBodyStats, float fat, float muscle, float overall) {
    if (!hasBodyStats) return 1.0f;
    float k = 0.0f;
    if (std::isfinite(fat) && std::isfinite(muscle) && std::isfinite(overall)) {
        k = 1.0f - Clamp01((fat - 200.0f) / 800.0f) - Clamp01(muscle / 1000.0f);
        if (k < 0.0f) k = 0.0f;
    }
    const float w = k * 0.2f * Clamp01(overall);
    if (!(w > 0.0f)) return 1.0f;
    return 1.0f + (w < 0.2f ? w : 0.2f);
}

// Run after the pose is written, which would overwrite the scaled rows. The right row is not
// scaled, so size along that axis stays the same.
void ThickenCarryUpperArms(const CarryPoseSolution& solution, game::RwMatrix* matrices, float scale) {
    if (!matrices || !(scale > 1.0f)) return;
    for (std::int32_t node : solution.upperArmNodes) {
        if (node < 0 || node >= static_cast<std::int32_t>(kMaxPoseBones)) continue;
        game::RwMatrix& m = matrices[node];
        // Both rows are checked before either is scaled, so an arm is never changed halfway.
        if (!IsFiniteRow(m.up) || !IsFiniteRow(m.at)) continue;
        ScaleRow(m.up, scale);
        ScaleRow(m.at, scale);
        // Scaled rows are no longer unit length, so the flags that promise this must go.
        m.flags &= ~game::kMatrixFlagsIdentityOrNormal;
    }
}

void RestoreCarryMatrices(const CarryPoseBackup& backup) {
    if (!backup.matrices || backup.nodeCount <= 0 || backup.nodeCount > static_cast<std::int32_t>(kMaxPoseBones)) {
        return;
    }
    // Copies whole matrices, flags included, which undoes both the pose and the arm scaling.
    std::memcpy(backup.matrices, backup.saved, sizeof(game::RwMatrix) * static_cast<std::size_t>(backup.nodeCount));
}

bool CarryPoseBackup::TransformPoint(Vector3& point) const {
    if (!matrices || handBoneIndex < 0 || handBoneIndex >= nodeCount) return false;
    // Reads the live matrix, not the saved one: until the matrices are restored, the point follows
    // the posed hand.
    const game::RwMatrix& m = matrices[handBoneIndex];
    const Vector3 p = point;
    point = {m.right.x * p.x + m.up.x * p.y + m.at.x * p.z + m.pos.x,
             m.right.y * p.x + m.up.y * p.y + m.at.y * p.z + m.pos.y,
             m.right.z * p.x + m.up.z * p.y + m.at.z * p.z + m.pos.z};
    return true;
}

}  // namespace weaponlib

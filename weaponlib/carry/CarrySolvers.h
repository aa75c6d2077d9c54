#pragma once

// The skeleton solvers of the carry pose. They work on a private copy of the skeleton's global
// matrices, in the pose's bone-list order (parents before children), on fixed arrays of at most
// kMaxPoseBones bones, and never allocate.

#include <cstddef>
#include <cstdint>

#include "weaponlib/carry/CarryPoseFormat.h"
#include "weaponlib/carry/PoseMatrix.h"

namespace weaponlib {

// Bones whose local rotation the carry pose sets: spine to head and both arms.
bool IsCarryDrivenBone(std::uint32_t boneId);

// The chest's aim correction as it carries over from frame to frame.
struct CarryAimHold {
    Quaternion correction;    // Q
    Quaternion reference;     // R
    Quaternion releaseStart;  // S
    float startBlend = 0.0f;
    float releaseBlend = 0.0f;
    bool active = false;
    bool releasing = false;
};

// Rebuilds the skeleton: every driven bone turns toward its target local rotation by weight (the
// upper spine's target first turned by aimCorrection), the other bones keep their animated local
// transform and follow their parents. False (result unusable) on a missing array, a count of 0 or
// above kMaxPoseBones, a weight that is not finite, a matrix that is not rigid or a parent that
// does not come before its child.
bool ApplyCarryLocalRotations(const PoseMatrix* animated, PoseMatrix* result, const CarryPoseBone* bones,
                              std::size_t count, const Quaternion* targets, float weight,
                              const Quaternion& aimCorrection);

// The chest rotation that follows the game's aim angles, measured against the skeleton's frame.
Quaternion ComputeCarryAimRotation(float heading, float pitchAngle, float bendAngle, const Vector3& at);

// Carries the aim correction in and out with the aim blend; returns the correction to use.
Quaternion UpdateCarryAimHold(CarryAimHold& block, bool haveAim, const Quaternion& aim, float previousAimBlend,
                              float aimBlend);

// Limits the spine's twist against the pelvis to 15 degrees, turning the spine and everything
// below it. False on bad input or a skeleton without the pelvis-spine link.
bool LimitCarrySpineTwist(PoseMatrix* matrices, const CarryPoseBone* bones, std::size_t count, float weight);

// Turns the spine and everything below it so that the carried weapon's line of fire passes through
// the target. Leaves the matrices as they are whenever the geometry does not allow it.
void AimCarriedWeapon(PoseMatrix* matrices, const CarryPoseBone* bones, std::size_t count,
                      const Vector3& muzzleOffset, const Vector3& fireAxis, const Vector3& target, float weight);

}  // namespace weaponlib

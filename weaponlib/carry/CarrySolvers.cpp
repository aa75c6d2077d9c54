/*
 * Bends a skeleton of global bone matrices into a weapon-carrying pose. ApplyCarryLocalRotations
 * builds a result array from the animated one in a single parent-to-child pass, while
 * LimitCarrySpineTwist and AimCarriedWeapon edit their array in place through RotateSubtree, which
 * swings the spine and its descendants rigidly. ComputeCarryAimRotation yields a rotation from aim
 * angles, and UpdateCarryAimHold smooths such a rotation over successive calls, its only memory
 * being the block that the caller keeps. The remaining functions hold no state between calls.
 */
#include "weaponlib/carry/CarrySolvers.h"

#include <cmath>

#include "weaponlib/math/Trig.h"
#include "weaponlib/math/Vector3.h"

namespace weaponlib {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSpineTwistLimit = 0.2617994f;  // 15 degrees
constexpr std::uint32_t kPelvisId = 1;
constexpr std::uint32_t kSpineId = 2;
constexpr std::uint32_t kUpperSpineId = 3;
constexpr std::uint32_t kRightHandId = 24;

int FindBone(const CarryPoseBone* bones, std::size_t count, std::uint32_t boneId) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bones[i].boneId == boneId) return static_cast<int>(i);
    }
    return -1;
}

// Marks the bone at root and every bone below it. False when a parent index does not come before
// its bone or lies below -1.
bool MarkSubtree(const CarryPoseBone* bones, std::size_t count, int root, bool (&below)[kMaxPoseBones]) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t parent = bones[i].parentIndex;
        // A parent at a lower index already has its flag when the child reads it, so one forward
        // pass reaches any depth.
        if (parent < -1 || parent >= static_cast<std::int32_t>(i)) return false;
        below[i] = static_cast<int>(i) == root || (parent >= 0 && below[parent]);
    }
    return true;
}

// Turns the subtree at root by rotation about the root's position. Checks the whole bone list
// before it changes anything.
bool RotateSubtree(PoseMatrix* matrices, const CarryPoseBone* bones, std::size_t count, int root,
                   const Quaternion& rotation) {
    bool below[kMaxPoseBones] = {};
    // A badly ordered list is refused here, while the matrices are still untouched.
    if (!MarkSubtree(bones, count, root, below)) return false;
    const PoseMatrix turn = PoseMatrixFromQuaternion({}, rotation);
    const Vector3 pivot = matrices[root].position;
    for (std::size_t i = 0; i < count; ++i) {
        if (!below[i]) continue;
        PoseMatrix& m = matrices[i];
        m.right = RotateByPoseMatrix(turn, m.right);
        m.up = RotateByPoseMatrix(turn, m.up);
        m.at = RotateByPoseMatrix(turn, m.at);
        // The offset from the pivot is turned, not the global position, so distances to the root
        // bone stay the same. With the pivot at (0, 0, 1) and a quarter turn about x, a bone at
        // (0, 1, 1) moves to (0, 0, 2).
        m.position = Add(pivot, RotateByPoseMatrix(turn, Sub(m.position, pivot)));
    }
    return true;
}

Quaternion RotationAboutX(float angle) {
    return AxisAngleQuaternion({1.0f, 0.0f, 0.0f}, angle);
}

}  // namespace

bool IsCarryDrivenBone(std::uint32_t boneId) {
    return (boneId >= 2 && boneId <= 5) || (boneId >= 21 && boneId <= 26) || (boneId >= 31 && boneId <= 36);
}

// The two arrays must not overlap: local transforms are read from animated[parent] after
// result[parent] has been written.
bool ApplyCarryLocalRotations(const PoseMatrix* animated, PoseMatrix* result, const CarryPoseBone* bones,
                              std::size_t count, const Quaternion* targets, float weight,
                              const Quaternion& aimCorrection) {
    if (!animated || !result || !bones || !targets) return false;
    if (count == 0 || count > kMaxPoseBones) return false;
    // This has to come before Clamp01, which would turn a NaN into 0 and infinity into 1 and so
    // hide the bad input.
    if (!std::isfinite(weight)) return false;
    weight = Clamp01(weight);

    bool changed[kMaxPoseBones] = {};
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsRigidPoseMatrix(animated[i])) return false;
        const std::int32_t parent = bones[i].parentIndex;
        if (parent < 0) {
            // Only the first bone may be a root; it is copied as it is, even if its id is a driven
            // one.
            if (i != 0) return false;
            result[i] = animated[i];
            continue;
        }
        if (parent >= static_cast<std::int32_t>(i)) return false;

        const bool driven = IsCarryDrivenBone(bones[i].boneId) && weight > 0.0f;
        // Copying spares untouched branches the rounding of an invert and compose. At weight 0 the
        // whole skeleton comes out bit for bit as animated.
        if (!changed[parent] && !driven) {
            result[i] = animated[i];
            continue;
        }
        // The flag makes the children follow this bone even when they are not driven themselves.
        changed[i] = true;
        const PoseMatrix local = ComposePoseMatrix(InvertRigidPoseMatrix(animated[parent]), animated[i]);
        if (!driven) {
            result[i] = ComposePoseMatrix(result[parent], local);
            continue;
        }
        Quaternion target = targets[i];
        // Multiplied from the left, the correction acts after the target rotation, in the axes of
        // the parent bone.
        if (bones[i].boneId == kUpperSpineId) target = MultiplyQuaternions(aimCorrection, target);
        const Quaternion rotation = SlerpQuaternion(QuaternionFromPoseMatrix(local), target, weight);
        // Only the rotation is blended; the animated local position is kept, so the bone keeps its
        // offset from its parent.
        result[i] = ComposePoseMatrix(result[parent], PoseMatrixFromQuaternion(local.position, rotation));
    }
    return true;
}

Quaternion ComputeCarryAimRotation(float heading, float pitchAngle, float bendAngle, const Vector3& at) {
    if (!std::isfinite(heading) || !std::isfinite(pitchAngle) || !std::isfinite(bendAngle) || !IsFinite(at)) {
        return Quaternion{};
    }
    if (std::fabs(pitchAngle) > kPi || std::fabs(bendAngle) > kPi) return Quaternion{};
    // The angle from the heading to the reversed at direction, negated. For at = (0, -1, 0) and
    // heading 0 it is minus a quarter turn, which makes the bend axis below (0, 1, 0).
    const float psi = static_cast<float>(-WrapAngle(Atan2(-at.y, -at.x) - heading));
    float sinPsi = 0.0f;
    float cosPsi = 0.0f;
    SinCosF(psi, sinPsi, cosPsi);
    const Quaternion bend = AxisAngleQuaternion({0.0f, -sinPsi, cosPsi}, bendAngle);
    const Quaternion pitch = RotationAboutX(pitchAngle);
    // The bend is applied first and the pitch about x second; swapping the factors gives a
    // different rotation.
    return MultiplyQuaternions(pitch, bend);
}

Quaternion UpdateCarryAimHold(CarryAimHold& block, bool haveAim, const Quaternion& aim, float previousAimBlend,
                              float aimBlend) {
    const float a = Clamp01(aimBlend);
    if (haveAim) {
        if (!block.active) {
            // The reference is chosen so that aim times reference equals the current correction.
            // Aiming therefore starts without a jump, also when it resumes in the middle of a
            // release.
            block.reference = MultiplyQuaternions(ConjugateQuaternion(aim), block.correction);
            block.startBlend = Clamp01(previousAimBlend);
        }
        // Rescales the blend so that k runs from 0 at startBlend to 1 at full blend: from a start
        // of 0.25, a blend of 0.625 gives 0.375 / 0.75 = 0.5. A start at nearly 1 would divide by
        // almost nothing, so it takes the aim at once.
        const float k = block.startBlend >= 0.99999f ? 1.0f : (a - block.startBlend) / (1.0f - block.startBlend);
        block.correction = MultiplyQuaternions(aim, SlerpQuaternion(block.reference, Quaternion{}, k));
        block.active = true;
        block.releasing = false;
        return block.correction;
    }
    if (block.active) {
        block.active = false;
        block.releasing = true;
        block.releaseStart = block.correction;
        const float previous = Clamp01(previousAimBlend);
        // The floor keeps the division in the release step below finite when the aim ends at zero
        // blend.
        block.releaseBlend = previous > 0.00001f ? previous : 0.00001f;
    }
    if (block.releasing) {
        // Fades toward the identity in step with the falling blend: released at 0.8, a blend of
        // 0.4 leaves half of releaseStart.
        block.correction = SlerpQuaternion(Quaternion{}, block.releaseStart, a / block.releaseBlend);
    }
    // Once the blend reaches 0 without an aim, all state is cleared and the next aim starts from
    // no correction.
    if (a <= 0.0f) block = CarryAimHold{};
    return block.correction;
}

bool LimitCarrySpineTwist(PoseMatrix* matrices, const CarryPoseBone* bones, std::size_t count, float weight) {
    if (!matrices || !bones) return false;
    if (count == 0 || count > kMaxPoseBones) return false;
    if (!std::isfinite(weight)) return false;
    weight = Clamp01(weight);
    if (weight <= 0.0f) return true;

    const int pelvis = FindBone(bones, count, kPelvisId);
    const int spine = FindBone(bones, count, kSpineId);
    if (pelvis < 0 || spine < 0 || bones[spine].parentIndex != pelvis) return false;
    if (!IsRigidPoseMatrix(matrices[pelvis]) || !IsRigidPoseMatrix(matrices[spine])) return false;

    const Quaternion p = QuaternionFromPoseMatrix(matrices[pelvis]);
    const Quaternion s = QuaternionFromPoseMatrix(matrices[spine]);
    // The spine's rotation as seen from the pelvis, so turning the whole body does not count as
    // twist.
    const Quaternion q = NormalizeQuaternion(MultiplyQuaternions(ConjugateQuaternion(p), s));
    // Half a turn about an axis across the spine leaves no twist to measure.
    if (q.x * q.x + q.w * q.w < 0.000001f) return false;

    // Since q and -q are the same rotation, the doubled angle can come out a full turn off;
    // wrapping brings -300 degrees back to 60.
    const float theta = static_cast<float>(WrapAngle(2.0 * Atan2(q.x, q.w)));
    // Splits q into swing times twist about x, so that the twist can be limited while the sideways
    // lean stays.
    const Quaternion swing = MultiplyQuaternions(q, RotationAboutX(-theta));
    const float limited = theta < -kSpineTwistLimit ? -kSpineTwistLimit
                          : theta > kSpineTwistLimit ? kSpineTwistLimit
                                                     : theta;
    if (std::fabs(limited - theta) < 0.000001f) return true;

    const Quaternion corrected = MultiplyQuaternions(MultiplyQuaternions(p, swing), RotationAboutX(limited));
    // The correction is a global rotation, as RotateSubtree expects. A twist of 40 degrees is
    // turned back by 25 at full weight, and by 12.5 at weight 0.5.
    const Quaternion correction = MultiplyQuaternions(corrected, ConjugateQuaternion(s));
    return RotateSubtree(matrices, bones, count, spine, SlerpQuaternion(Quaternion{}, correction, weight));
}

void AimCarriedWeapon(PoseMatrix* matrices, const CarryPoseBone* bones, std::size_t count,
                      const Vector3& muzzleOffset, const Vector3& fireAxis, const Vector3& target, float weight) {
    if (!matrices || !bones) return;
    if (count == 0 || count > kMaxPoseBones) return;
    if (!std::isfinite(weight)) return;
    const int spine = FindBone(bones, count, kSpineId);
    const int hand = FindBone(bones, count, kRightHandId);
    if (spine < 0 || hand < 0) return;
    if (!IsFinite(muzzleOffset) || !IsFinite(fireAxis) || !IsFinite(target)) return;

    const PoseMatrix& handMatrix = matrices[hand];
    const Vector3 spinePosition = matrices[spine].position;
    const Vector3 m = Sub(TransformByPoseMatrix(handMatrix, muzzleOffset), spinePosition);
    const Vector3 t = Sub(target, spinePosition);
    const float targetDistance2 = Dot(t, t);
    // Targets closer than 0.2 to the spine are refused. The negated comparison also catches NaN,
    // here and in the tests that follow.
    if (!(targetDistance2 >= 0.04f)) return;
    Vector3 d = RotateByPoseMatrix(handMatrix, fireAxis);
    const float axisLength2 = Dot(d, d);
    if (!(axisLength2 >= 0.0001f)) return;
    d = Scale(d, 1.0f / std::sqrt(axisLength2));

    // The point on the line of fire as far from the spine as the target is.
    const float b = Dot(d, m);
    // Solves |m + s d| = |t| for s and takes the larger root. With m = (0, 3, 0), d = (1, 0, 0)
    // and a target 5 away, s is 4 and the point is (4, 3, 0). Equal distances matter because a
    // turn about the spine cannot change them.
    const float radicand = b * b + targetDistance2 - Dot(m, m);
    if (!(radicand >= 0.0f)) return;
    const float s = -b + std::sqrt(radicand);
    if (!(s >= 0.01f)) return;
    Vector3 p = Add(m, Scale(d, s));
    const float pointLength2 = Dot(p, p);
    if (!(pointLength2 >= 0.0001f)) return;
    p = Scale(p, 1.0f / std::sqrt(pointLength2));
    const Vector3 tHat = Scale(t, 1.0f / std::sqrt(targetDistance2));

    float c = Dot(p, tHat);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    // Beyond about 162 degrees the two directions are nearly opposite and their cross product no
    // longer gives a dependable axis.
    if (!(c >= -0.95f)) return;

    const Vector3 axis = Cross(p, tHat);
    // Cross product and 1 + cosine, once normalised, form the half-angle quaternion that takes p
    // to tHat, with no trigonometric call.
    const Quaternion shortest = NormalizeQuaternion({axis.x, axis.y, axis.z, 1.0f + c});
    RotateSubtree(matrices, bones, count, spine, SlerpQuaternion(Quaternion{}, shortest, weight));
}

}  // namespace weaponlib

#pragma once

// Rigid bone matrices and the quaternion algebra that the carry-pose solvers work with. A pose
// works on a private copy of the skeleton's global matrices, one per bone, never on the game's.

#include <cstddef>

#include "weaponlib/motion/Quaternion.h"

namespace weaponlib {

// Most bones a pose works on: every per-bone work array is this long.
inline constexpr std::size_t kMaxPoseBones = 64;

// A packed 3x4 matrix: the images of the x, y and z axes as rows, then the position.
struct PoseMatrix {
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 at{0.0f, 0.0f, 1.0f};
    Vector3 position{};
};
static_assert(sizeof(PoseMatrix) == 48, "twelve packed floats");

void ResetPoseMatrices(PoseMatrix (&matrices)[kMaxPoseBones]);

// a x b: b's rows and position carried through a, so a parent's global matrix composed with a
// child's local one gives the child's global matrix.
PoseMatrix ComposePoseMatrix(const PoseMatrix& a, const PoseMatrix& b);

// Normalises q (a vanishing one gives the identity) and keeps the position.
PoseMatrix PoseMatrixFromQuaternion(const Vector3& position, const Quaternion& q);

// The exact inverse of the row convention, normalised.
Quaternion QuaternionFromPoseMatrix(const PoseMatrix& m);

// Finite, orthonormal within a small tolerance and right-handed.
bool IsRigidPoseMatrix(const PoseMatrix& m);

// The inverse of a rigid matrix: transposed rows and the position carried back.
PoseMatrix InvertRigidPoseMatrix(const PoseMatrix& m);

// The matrix's rotation applied to a direction, and the full transform applied to a point.
Vector3 RotateByPoseMatrix(const PoseMatrix& m, const Vector3& v);
Vector3 TransformByPoseMatrix(const PoseMatrix& m, const Vector3& p);

// Hamilton product: a (x) b applies b first.
Quaternion MultiplyQuaternions(const Quaternion& a, const Quaternion& b);
Quaternion ConjugateQuaternion(const Quaternion& q);
// Unit length; a length of 0.00001 or less, or one that is not finite, gives the identity.
Quaternion NormalizeQuaternion(const Quaternion& q);
// The rotation by angle (radians) about a unit axis.
Quaternion AxisAngleQuaternion(const Vector3& axis, float angle);

// smoothstep(x) = (3 - 2x) x^2, for x already in [0, 1].
float Smoothstep(float x);
// Clamped to [0, 1]; a value that is not a number gives 0.
float Clamp01(float x);

}  // namespace weaponlib

/*
 * Converts between rigid matrices and quaternions, and composes, inverts and checks them. Vectors
 * are treated as rows, so a vector's components weight the matrix rows, and both product functions
 * apply their right-hand argument first. That shared order lets callers switch between the two
 * forms without reversing factors. Nothing here keeps state.
 */
#include "weaponlib/carry/PoseMatrix.h"

#include <cmath>
#include <initializer_list>

#include "weaponlib/math/Trig.h"
#include "weaponlib/math/Vector3.h"

namespace weaponlib {

void ResetPoseMatrices(PoseMatrix (&matrices)[kMaxPoseBones]) {
    for (PoseMatrix& m : matrices) m = PoseMatrix{};
}

Vector3 RotateByPoseMatrix(const PoseMatrix& m, const Vector3& v) {
    return {v.x * m.right.x + v.y * m.up.x + v.z * m.at.x,
            v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
            v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

Vector3 TransformByPoseMatrix(const PoseMatrix& m, const Vector3& p) {
    const Vector3 r = RotateByPoseMatrix(m, p);
    return {r.x + m.position.x, r.y + m.position.y, r.z + m.position.z};
}

PoseMatrix ComposePoseMatrix(const PoseMatrix& a, const PoseMatrix& b) {
    PoseMatrix r;
    r.right = RotateByPoseMatrix(a, b.right);
    r.up = RotateByPoseMatrix(a, b.up);
    r.at = RotateByPoseMatrix(a, b.at);
    r.position = TransformByPoseMatrix(a, b.position);
    return r;
}

PoseMatrix PoseMatrixFromQuaternion(const Vector3& position, const Quaternion& q) {
    const RotationRows rows = QuaternionToRows(NormalizeQuaternion(q));
    PoseMatrix m;
    m.right = rows.right;
    m.up = rows.up;
    m.at = rows.at;
    m.position = position;
    return m;
}

// Divides by the largest usable component, since a small divisor would magnify rounding. A half
// turn about x has trace -1, which would make the first branch divide by 0; the second gets s = 4
// and x = 1.
Quaternion QuaternionFromPoseMatrix(const PoseMatrix& m) {
    const float trace = m.right.x + m.up.y + m.at.z;
    Quaternion q;
    if (trace > 0.0f) {
        // For a rotation, 1 + trace is 4w², so s is 4w and a quarter of it is w. The identity has
        // trace 3, s = 4 and w = 1.
        const float s = 2.0f * std::sqrt(1.0f + trace);
        q = {(m.up.z - m.at.y) / s, (m.at.x - m.right.z) / s, (m.right.y - m.up.x) / s, 0.25f * s};
    } else if (m.right.x >= m.up.y && m.right.x >= m.at.z) {
        const float s = 2.0f * std::sqrt(1.0f + m.right.x - m.up.y - m.at.z);
        q = {0.25f * s, (m.up.x + m.right.y) / s, (m.at.x + m.right.z) / s, (m.up.z - m.at.y) / s};
    } else if (m.up.y >= m.at.z) {
        const float s = 2.0f * std::sqrt(1.0f + m.up.y - m.right.x - m.at.z);
        q = {(m.up.x + m.right.y) / s, 0.25f * s, (m.at.y + m.up.z) / s, (m.at.x - m.right.z) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m.at.z - m.right.x - m.up.y);
        q = {(m.at.x + m.right.z) / s, (m.at.y + m.up.z) / s, 0.25f * s, (m.right.y - m.up.x) / s};
    }
    return NormalizeQuaternion(q);
}

bool IsRigidPoseMatrix(const PoseMatrix& m) {
    if (!IsFinite(m.right) || !IsFinite(m.up) || !IsFinite(m.at) || !IsFinite(m.position)) return false;
    for (const Vector3* row : {&m.right, &m.up, &m.at}) {
        // Allows axis lengths from about 0.995 to 1.005.
        if (!(std::fabs(Dot(*row, *row) - 1.0f) <= 0.01f)) return false;
    }
    if (!(std::fabs(Dot(m.right, m.up)) < 0.01f)) return false;
    if (!(std::fabs(Dot(m.right, m.at)) < 0.01f)) return false;
    if (!(std::fabs(Dot(m.up, m.at)) < 0.01f)) return false;
    // Orthonormal axes can still be mirrored; this product is then near -1 instead of 1.
    return Dot(Cross(m.right, m.up), m.at) > 0.99f;
}

// Valid only for rigid matrices, where the transpose undoes the rotation. The position is measured
// along the old axes and negated, so composing the two matrices cancels the offset.
PoseMatrix InvertRigidPoseMatrix(const PoseMatrix& m) {
    PoseMatrix r;
    r.right = {m.right.x, m.up.x, m.at.x};
    r.up = {m.right.y, m.up.y, m.at.y};
    r.at = {m.right.z, m.up.z, m.at.z};
    r.position = {-Dot(m.right, m.position), -Dot(m.up, m.position), -Dot(m.at, m.position)};
    return r;
}

Quaternion MultiplyQuaternions(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Equals the inverse only for a quaternion of unit length.
Quaternion ConjugateQuaternion(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

Quaternion NormalizeQuaternion(const Quaternion& q) {
    const float len = std::sqrt(Dot(q, q));
    // The negated test also catches a NaN length, and the identity returned instead means no
    // rotation.
    if (!(len > 0.00001f) || !std::isfinite(len)) return Quaternion{};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// The axis is not normalised here, so a longer or shorter one gives a quaternion that is not unit
// length.
Quaternion AxisAngleQuaternion(const Vector3& axis, float angle) {
    float s = 0.0f;
    float c = 0.0f;
    SinCosF(0.5f * angle, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

// Rises from 0 to 1 with zero slope at both ends; 0.25 gives 2.5 * 0.0625 = 0.15625. Outside that
// range it overshoots: 2 gives -4.
float Smoothstep(float x) {
    return (3.0f - 2.0f * x) * x * x;
}

float Clamp01(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

}  // namespace weaponlib

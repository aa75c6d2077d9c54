#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "weaponlib/carry/CarrySolvers.h"
#include "weaponlib/carry/PoseMatrix.h"

using namespace weaponlib;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;

Quaternion About(const Vector3& axis, float angle) {
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return AxisAngleQuaternion({axis.x / len, axis.y / len, axis.z / len}, angle);
}

PoseMatrix Matrix(const Quaternion& q, const Vector3& position = {}) {
    return PoseMatrixFromQuaternion(position, q);
}

void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                       << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w
                                                       << ")";
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectMatrixNear(const PoseMatrix& a, const PoseMatrix& b, float tolerance = 1e-5f) {
    ExpectNear(a.right, b.right, tolerance);
    ExpectNear(a.up, b.up, tolerance);
    ExpectNear(a.at, b.at, tolerance);
    ExpectNear(a.position, b.position, tolerance);
}

bool SameBytes(const PoseMatrix* a, const PoseMatrix* b, std::size_t count) {
    return std::memcmp(a, b, sizeof(PoseMatrix) * count) == 0;
}

// A small chain: root 0, pelvis 1, spine 2 (driven), upper spine 3 (driven), a thigh 51 (not
// driven) and the right arm 21 -> 22 -> 24 (driven). Each bone sits one unit along its parent's x.
struct Chain {
    std::vector<CarryPoseBone> bones{{0, -1, -1}, {1, 0, 0},   {2, 1, 1},   {3, 2, 2},
                                     {51, 1, 1},  {21, 3, 3},  {22, 21, 5}, {24, 22, 6}};
    std::vector<PoseMatrix> animated;

    explicit Chain(const std::vector<Quaternion>& locals = {}) {
        animated.resize(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const Quaternion q = i < locals.size() ? locals[i] : Quaternion{};
            const PoseMatrix local = Matrix(q, i == 0 ? Vector3{} : Vector3{1.0f, 0.0f, 0.0f});
            animated[i] = bones[i].parentIndex < 0 ? local : ComposePoseMatrix(animated[bones[i].parentIndex], local);
        }
    }
    std::size_t size() const { return bones.size(); }
};

}  // namespace

TEST(PoseMatrix, QuaternionSurvivesTheTripThroughAMatrix) {
    const std::vector<Quaternion> rotations = {
        Quaternion{},
        About({0, 0, 1}, 0.7f),
        About({1, 2, 3}, 2.5f),
        About({1, 0, 0}, kPi),        // trace -1: the branches of the largest diagonal element
        About({0, 1, 0}, kPi),
        About({0, 0, 1}, kPi),
        About({1, 1, 0}, 3.0f),
        About({-0.2f, 0.1f, 1}, -3.1f),
    };
    for (const Quaternion& q : rotations) {
        const PoseMatrix m = Matrix(q, {1, 2, 3});
        EXPECT_TRUE(IsRigidPoseMatrix(m));
        ExpectSameRotation(QuaternionFromPoseMatrix(m), q);
    }
    const PoseMatrix vanishing = PoseMatrixFromQuaternion({4, 5, 6}, {0, 0, 0, 0.000001f});
    ExpectMatrixNear(vanishing, Matrix(Quaternion{}, {4, 5, 6}));
}

TEST(PoseMatrix, ComposeAndInverseFollowTheRowConvention) {
    // A quarter turn about z maps x onto y: the child one unit along x ends up one unit along y.
    const PoseMatrix parent = Matrix(About({0, 0, 1}, kPi / 2), {10, 0, 0});
    const PoseMatrix child = Matrix(Quaternion{}, {1, 0, 0});
    const PoseMatrix global = ComposePoseMatrix(parent, child);
    ExpectNear(global.position, {10, 1, 0});
    ExpectNear(global.right, {0, 1, 0});
    ExpectMatrixNear(ComposePoseMatrix(InvertRigidPoseMatrix(parent), global), child);
    // Hamilton order: a (x) b applies b first.
    const Quaternion a = About({0, 0, 1}, 0.4f), b = About({1, 0, 0}, 0.9f);
    ExpectMatrixNear(Matrix(MultiplyQuaternions(a, b)), ComposePoseMatrix(Matrix(a), Matrix(b)));
}

TEST(PoseMatrix, RigidityToleratesOnlySmallErrors) {
    PoseMatrix m;
    m.right = {1.004f, 0, 0};
    EXPECT_TRUE(IsRigidPoseMatrix(m));
    m.right = {1.006f, 0, 0};
    EXPECT_FALSE(IsRigidPoseMatrix(m));

    PoseMatrix skew;
    skew.up = {0.02f, 1, 0};
    EXPECT_FALSE(IsRigidPoseMatrix(skew));
    PoseMatrix mirrored;
    mirrored.at = {0, 0, -1};
    EXPECT_FALSE(IsRigidPoseMatrix(mirrored));
    PoseMatrix farAway;
    farAway.position.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(IsRigidPoseMatrix(farAway));
    PoseMatrix zero{};
    zero.right = zero.up = zero.at = {0, 0, 0};
    EXPECT_FALSE(IsRigidPoseMatrix(zero));
}

TEST(ApplyCarryLocalRotations, WeightZeroKeepsTheAnimatedSkeleton) {
    const Chain chain({{}, About({0, 0, 1}, 0.3f), About({0, 1, 0}, 0.2f)});
    std::vector<Quaternion> targets(chain.size(), About({1, 0, 0}, 1.0f));
    std::vector<PoseMatrix> result(chain.size());
    ASSERT_TRUE(ApplyCarryLocalRotations(chain.animated.data(), result.data(), chain.bones.data(), chain.size(),
                                         targets.data(), 0.0f, About({0, 0, 1}, 0.5f)));
    EXPECT_TRUE(SameBytes(result.data(), chain.animated.data(), chain.size()));
}

TEST(ApplyCarryLocalRotations, DrivenBonesTakeTheirTargetsAndChildrenFollow) {
    const Chain chain({{}, About({0, 0, 1}, 0.3f)});
    std::vector<Quaternion> targets(chain.size());
    targets[2] = About({0, 0, 1}, kPi / 2);  // spine: a quarter turn about z
    targets[3] = About({0, 1, 0}, 0.4f);     // upper spine, turned further by the aim correction
    const Quaternion aim = About({1, 0, 0}, 0.25f);
    std::vector<PoseMatrix> result(chain.size());
    ASSERT_TRUE(ApplyCarryLocalRotations(chain.animated.data(), result.data(), chain.bones.data(), chain.size(),
                                         targets.data(), 1.0f, aim));

    // Root, pelvis and the thigh (not driven, parent unchanged) keep their animated matrices.
    for (std::size_t i : {0u, 1u, 4u}) EXPECT_TRUE(SameBytes(&result[i], &chain.animated[i], 1)) << i;
    // Spine: pelvis x local quarter turn, one unit along the pelvis's x.
    const PoseMatrix spine = ComposePoseMatrix(chain.animated[1], Matrix(targets[2], {1, 0, 0}));
    ExpectMatrixNear(result[2], spine);
    const PoseMatrix upper = ComposePoseMatrix(spine, Matrix(MultiplyQuaternions(aim, targets[3]), {1, 0, 0}));
    ExpectMatrixNear(result[3], upper);
    // The arm bones are driven with identity targets: they straighten along the new upper spine.
    const PoseMatrix clavicle = ComposePoseMatrix(upper, Matrix(Quaternion{}, {1, 0, 0}));
    ExpectMatrixNear(result[5], clavicle);
    for (const PoseMatrix& m : result) EXPECT_TRUE(IsRigidPoseMatrix(m));

    // Half the weight: half the turn from the animated local rotation (identity) toward the target.
    ASSERT_TRUE(ApplyCarryLocalRotations(chain.animated.data(), result.data(), chain.bones.data(), chain.size(),
                                         targets.data(), 0.5f, Quaternion{}));
    ExpectSameRotation(QuaternionFromPoseMatrix(ComposePoseMatrix(InvertRigidPoseMatrix(result[1]), result[2])),
                       About({0, 0, 1}, kPi / 4));
}

TEST(ApplyCarryLocalRotations, RefusesBadInput) {
    Chain chain;
    std::vector<Quaternion> targets(chain.size());
    std::vector<PoseMatrix> result(chain.size());
    const auto run = [&](const Chain& c, std::size_t count, float weight) {
        return ApplyCarryLocalRotations(c.animated.data(), result.data(), c.bones.data(), count, targets.data(),
                                        weight, Quaternion{});
    };
    EXPECT_TRUE(run(chain, chain.size(), 2.0f));  // clamped to 1
    EXPECT_FALSE(run(chain, 0, 1.0f));
    EXPECT_FALSE(run(chain, 65, 1.0f));
    EXPECT_FALSE(run(chain, chain.size(), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(ApplyCarryLocalRotations(nullptr, result.data(), chain.bones.data(), chain.size(), targets.data(),
                                          1.0f, Quaternion{}));
    EXPECT_FALSE(ApplyCarryLocalRotations(chain.animated.data(), result.data(), chain.bones.data(), chain.size(),
                                          nullptr, 1.0f, Quaternion{}));

    Chain stretched;
    stretched.animated[6].up = {0, 1.02f, 0};
    EXPECT_FALSE(run(stretched, stretched.size(), 1.0f));
    Chain forward;
    forward.bones[4].parentIndex = 5;
    EXPECT_FALSE(run(forward, forward.size(), 1.0f));
    Chain twoRoots;
    twoRoots.bones[4].parentIndex = -1;
    EXPECT_FALSE(run(twoRoots, twoRoots.size(), 1.0f));
}

TEST(ComputeCarryAimRotation, BendsAboutTheSkeletonsSideAndPitchesAboutX) {
    // Skeleton facing the heading: psi = 0, the bend turns about z.
    const Quaternion facing = ComputeCarryAimRotation(0.0f, 0.2f, 0.3f, {-1, 0, 0});
    ExpectSameRotation(facing, MultiplyQuaternions(About({1, 0, 0}, 0.2f), About({0, 0, 1}, 0.3f)));
    // Skeleton's at row turned a quarter away from the heading: the bend axis follows (psi = -pi/2).
    const Quaternion turned = ComputeCarryAimRotation(0.0f, 0.0f, 0.3f, {0, -1, 0});
    ExpectSameRotation(turned, About({0, 1, 0}, 0.3f));
    // The difference is wrapped: heading 2 pi changes nothing.
    ExpectSameRotation(ComputeCarryAimRotation(2.0f * kPi, 0.2f, 0.3f, {-1, 0, 0}), facing, 1e-4f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Quaternion& q : {ComputeCarryAimRotation(nan, 0.1f, 0.1f, {-1, 0, 0}),
                                ComputeCarryAimRotation(0.0f, 3.2f, 0.1f, {-1, 0, 0}),
                                ComputeCarryAimRotation(0.0f, 0.1f, -3.2f, {-1, 0, 0}),
                                ComputeCarryAimRotation(0.0f, 0.1f, 0.1f, {nan, 0, 0})}) {
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_EQ(q.x, 0.0f);
    }
    EXPECT_NE(ComputeCarryAimRotation(0.0f, 3.14f, 0.0f, {-1, 0, 0}).w, 1.0f);
}

TEST(UpdateCarryAimHold, ReachesTheFullAimAtBlendOneAndReleasesWithTheBlend) {
    CarryAimHold hold;
    const Quaternion aim = About({0, 1, 0}, 0.8f);
    // Entered from blend 0: the identity at first, the full aim rotation when the blend reaches 1.
    ExpectSameRotation(UpdateCarryAimHold(hold, true, aim, 0.0f, 0.0f), Quaternion{});
    ExpectSameRotation(UpdateCarryAimHold(hold, true, aim, 0.0f, 0.5f), About({0, 1, 0}, 0.4f));
    ExpectSameRotation(UpdateCarryAimHold(hold, true, aim, 0.5f, 1.0f), aim);
    EXPECT_TRUE(hold.active);

    // Aiming stops at blend 1: the correction falls with the blend and everything resets at 0.
    ExpectSameRotation(UpdateCarryAimHold(hold, false, Quaternion{}, 1.0f, 1.0f), aim);
    EXPECT_TRUE(hold.releasing);
    ExpectSameRotation(UpdateCarryAimHold(hold, false, Quaternion{}, 1.0f, 0.25f), About({0, 1, 0}, 0.2f));
    ExpectSameRotation(UpdateCarryAimHold(hold, false, Quaternion{}, 0.25f, 0.0f), Quaternion{});
    EXPECT_FALSE(hold.active);
    EXPECT_FALSE(hold.releasing);
    EXPECT_EQ(hold.releaseBlend, 0.0f);

    // Aiming stops half way up: the correction reached so far falls in proportion to the blend.
    CarryAimHold halfWay;
    UpdateCarryAimHold(halfWay, true, aim, 0.0f, 0.0f);
    ExpectSameRotation(UpdateCarryAimHold(halfWay, true, aim, 0.0f, 0.5f), About({0, 1, 0}, 0.4f));
    ExpectSameRotation(UpdateCarryAimHold(halfWay, false, Quaternion{}, 0.5f, 0.25f), About({0, 1, 0}, 0.2f));
}

TEST(UpdateCarryAimHold, AimingAgainMidReleaseContinuesFromTheCurrentCorrection) {
    CarryAimHold hold;
    const Quaternion first = About({0, 1, 0}, 0.8f);
    UpdateCarryAimHold(hold, true, first, 0.0f, 1.0f);
    const Quaternion falling = UpdateCarryAimHold(hold, false, Quaternion{}, 1.0f, 0.5f);
    // A new aim at blend 0.5: no jump now, the new aim in full at blend 1.
    const Quaternion second = About({1, 0, 0}, -0.6f);
    ExpectSameRotation(UpdateCarryAimHold(hold, true, second, 0.5f, 0.5f), falling);
    ExpectSameRotation(UpdateCarryAimHold(hold, true, second, 0.5f, 1.0f), second);
    // Entered at a blend of 1 already: the full aim at once.
    CarryAimHold late;
    ExpectSameRotation(UpdateCarryAimHold(late, true, second, 1.0f, 1.0f), second);
}

namespace {

// Pelvis at the origin (bone 1, under the root), spine (bone 2) one unit along x, a chest (bone 3)
// one unit further and a thigh (bone 51) that must never move.
struct Torso {
    std::vector<CarryPoseBone> bones{{0, -1, -1}, {1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {51, 1, 1}};
    std::vector<PoseMatrix> m;
    Quaternion pelvis;

    Torso(const Quaternion& pelvisRotation, const Quaternion& spineLocal) : pelvis(pelvisRotation) {
        m.resize(bones.size());
        m[1] = Matrix(pelvisRotation);
        m[2] = ComposePoseMatrix(m[1], Matrix(spineLocal, {1, 0, 0}));
        m[3] = ComposePoseMatrix(m[2], Matrix(About({0, 0, 1}, 0.3f), {1, 0, 0}));
        m[4] = ComposePoseMatrix(m[1], Matrix(Quaternion{}, {0, -1, 0}));
    }
    Quaternion SpineLocal() const {
        return QuaternionFromPoseMatrix(ComposePoseMatrix(InvertRigidPoseMatrix(m[1]), m[2]));
    }
};

}  // namespace

TEST(LimitCarrySpineTwist, TurnsAnOvertwistedSpineBackToFifteenDegrees) {
    const Quaternion pelvis = About({0, 0, 1}, 0.5f);
    const Quaternion swing = About({0, 1, 0}, 0.3f);
    Torso torso(pelvis, MultiplyQuaternions(swing, About({1, 0, 0}, 20 * kDeg)));
    const PoseMatrix chestBefore = torso.m[3];
    const PoseMatrix thighBefore = torso.m[4];
    ASSERT_TRUE(LimitCarrySpineTwist(torso.m.data(), torso.bones.data(), torso.bones.size(), 1.0f));

    ExpectSameRotation(torso.SpineLocal(), MultiplyQuaternions(swing, About({1, 0, 0}, 15 * kDeg)));
    // The chest turned with the spine, about the spine's position and its own x axis by -5 degrees.
    const Vector3 spineX = torso.m[2].right;
    const Quaternion back = About(spineX, -5 * kDeg);
    ExpectSameRotation(QuaternionFromPoseMatrix(torso.m[3]),
                       MultiplyQuaternions(back, QuaternionFromPoseMatrix(chestBefore)));
    EXPECT_TRUE(SameBytes(&torso.m[4], &thighBefore, 1));
    for (const PoseMatrix& m : torso.m) EXPECT_TRUE(IsRigidPoseMatrix(m));

    // The other way round, and half of the correction at weight 0.5.
    Torso negative(pelvis, About({1, 0, 0}, -20 * kDeg));
    ASSERT_TRUE(LimitCarrySpineTwist(negative.m.data(), negative.bones.data(), negative.bones.size(), 1.0f));
    ExpectSameRotation(negative.SpineLocal(), About({1, 0, 0}, -15 * kDeg));
    Torso half(pelvis, About({1, 0, 0}, 20 * kDeg));
    ASSERT_TRUE(LimitCarrySpineTwist(half.m.data(), half.bones.data(), half.bones.size(), 0.5f));
    ExpectSameRotation(half.SpineLocal(), About({1, 0, 0}, 17.5f * kDeg));
}

TEST(LimitCarrySpineTwist, LeavesATwistWithinTheLimitAlone) {
    for (float degrees : {10.0f, 14.9f, -14.9f}) {
        Torso torso(About({0, 0, 1}, 0.5f), About({1, 0, 0}, degrees * kDeg));
        const std::vector<PoseMatrix> before = torso.m;
        ASSERT_TRUE(LimitCarrySpineTwist(torso.m.data(), torso.bones.data(), torso.bones.size(), 1.0f));
        EXPECT_TRUE(SameBytes(torso.m.data(), before.data(), before.size())) << degrees;
    }
    Torso twisted(Quaternion{}, About({1, 0, 0}, 40 * kDeg));
    const std::vector<PoseMatrix> before = twisted.m;
    EXPECT_TRUE(LimitCarrySpineTwist(twisted.m.data(), twisted.bones.data(), twisted.bones.size(), 0.0f));
    EXPECT_TRUE(SameBytes(twisted.m.data(), before.data(), before.size()));
}

TEST(LimitCarrySpineTwist, FailsWithoutAMeasurableTwistOrPelvisSpineLink) {
    Torso halfTurn(Quaternion{}, About({0, 1, 0}, kPi));
    EXPECT_FALSE(LimitCarrySpineTwist(halfTurn.m.data(), halfTurn.bones.data(), halfTurn.bones.size(), 1.0f));

    Torso unlinked(Quaternion{}, About({1, 0, 0}, 30 * kDeg));
    unlinked.bones[2].parentIndex = 0;
    EXPECT_FALSE(LimitCarrySpineTwist(unlinked.m.data(), unlinked.bones.data(), unlinked.bones.size(), 1.0f));
    Torso noPelvis(Quaternion{}, About({1, 0, 0}, 30 * kDeg));
    noPelvis.bones[1].boneId = 9;
    EXPECT_FALSE(LimitCarrySpineTwist(noPelvis.m.data(), noPelvis.bones.data(), noPelvis.bones.size(), 1.0f));
    Torso bent(Quaternion{}, About({1, 0, 0}, 30 * kDeg));
    bent.m[2].right = {2, 0, 0};
    EXPECT_FALSE(LimitCarrySpineTwist(bent.m.data(), bent.bones.data(), bent.bones.size(), 1.0f));
    Torso badParent(Quaternion{}, About({1, 0, 0}, 30 * kDeg));
    badParent.bones[3].parentIndex = -2;
    EXPECT_FALSE(LimitCarrySpineTwist(badParent.m.data(), badParent.bones.data(), badParent.bones.size(), 1.0f));
    Torso fine(Quaternion{}, About({1, 0, 0}, 30 * kDeg));
    EXPECT_FALSE(LimitCarrySpineTwist(fine.m.data(), fine.bones.data(), fine.bones.size(),
                                      std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(LimitCarrySpineTwist(fine.m.data(), fine.bones.data(), 0, 1.0f));
    EXPECT_FALSE(LimitCarrySpineTwist(nullptr, fine.bones.data(), fine.bones.size(), 1.0f));
}

namespace {

// Spine (bone 2) at the origin, the right hand (bone 24) one unit along x with the skeleton's own
// axes: the weapon fires along x from the hand.
struct Arm {
    std::vector<CarryPoseBone> bones{{0, -1, -1}, {2, 0, 0}, {24, 1, 1}, {51, 0, 0}};
    std::vector<PoseMatrix> m{Matrix(Quaternion{}), Matrix(Quaternion{}), Matrix(Quaternion{}, {1, 0, 0}),
                              Matrix(Quaternion{}, {0, -1, 0})};

    void Aim(const Vector3& target, float weight, const Vector3& axis = {1, 0, 0}, const Vector3& muzzle = {}) {
        AimCarriedWeapon(m.data(), bones.data(), bones.size(), muzzle, axis, target, weight);
    }
};

}  // namespace

TEST(AimCarriedWeapon, TurnsTheUpperBodySoTheLineOfFireMeetsTheTarget) {
    Arm arm;
    arm.Aim({0, 2, 0}, 1.0f);
    // A quarter turn about z: the hand moves to (0, 1, 0) and fires along y, through the target.
    ExpectNear(arm.m[2].position, {0, 1, 0});
    ExpectNear(arm.m[2].right, {0, 1, 0});
    ExpectNear(arm.m[1].right, {0, 1, 0});
    ExpectNear(arm.m[3].position, {0, -1, 0});  // not below the spine
    for (const PoseMatrix& m : arm.m) EXPECT_TRUE(IsRigidPoseMatrix(m));

    Arm half;
    half.Aim({0, 2, 0}, 0.5f);
    ExpectNear(half.m[2].right, {std::cos(kPi / 4), std::sin(kPi / 4), 0});

    // A muzzle ahead of the hand: the line of fire from the muzzle still meets the target.
    Arm muzzle;
    const Vector3 target{1, 3, 0.5f};
    muzzle.Aim(target, 1.0f, {1, 0, 0}, {0.5f, 0.1f, 0});
    const PoseMatrix& hand = muzzle.m[2];
    const Vector3 from = TransformByPoseMatrix(hand, {0.5f, 0.1f, 0});
    const Vector3 dir = hand.right;
    const Vector3 toTarget{target.x - from.x, target.y - from.y, target.z - from.z};
    const float along = toTarget.x * dir.x + toTarget.y * dir.y + toTarget.z * dir.z;
    ExpectNear({from.x + along * dir.x, from.y + along * dir.y, from.z + along * dir.z}, target, 1e-4f);
}

TEST(AimCarriedWeapon, LeavesThePoseUnaimedWhenTheGeometryDoesNotAllowIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 target;
        Vector3 axis;
        float weight;
    };
    const Case cases[] = {
        {"target 0.19 from the spine", {0, 0.19f, 0}, {1, 0, 0}, 1.0f},
        {"target behind the muzzle direction (cosine -0.989)", {-2, 0.3f, 0}, {1, 0, 0}, 1.0f},
        {"zero fire axis", {0, 2, 0}, {0, 0, 0}, 1.0f},
        {"NaN target", {nan, 2, 0}, {1, 0, 0}, 1.0f},
        {"NaN weight", {0, 2, 0}, {1, 0, 0}, nan},
        {"target between spine and muzzle, off the line", {0.05f, 0.3f, 0}, {1, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        Arm arm;
        const std::vector<PoseMatrix> before = arm.m;
        arm.Aim(c.target, c.weight, c.axis);
        EXPECT_TRUE(SameBytes(arm.m.data(), before.data(), before.size())) << c.name;
    }
    Arm noHand;
    noHand.bones[2].boneId = 25;
    const std::vector<PoseMatrix> before = noHand.m;
    noHand.Aim({0, 2, 0}, 1.0f);
    EXPECT_TRUE(SameBytes(noHand.m.data(), before.data(), before.size()));
}

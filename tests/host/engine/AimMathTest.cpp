/*
 * Checks the aiming arithmetic on hand-made numbers, with no game running. The ray cases start
 * from one fixed camera and muzzle, change a field or two and read the resolved target. The last
 * case passes such a target to the step that joins it with a muzzle into a final ray, so resolving
 * comes first and finishing second. The cases share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ombrix/engine/aim/AimMath.h"

using ombrix::AimTargetInput;
using ombrix::ResolveAimTarget;
using ombrix::Vector3;

namespace {

AimTargetInput Camera(std::uint32_t id) {
    AimTargetInput in;
    in.id = id;
    // The two possible ray origins differ, so a result shows which one it was built from: the
    // routine's own source has z 10, the active mode's z 11 and lies two units further back.
    in.cameraSource = {0, 0, 10};
    in.cameraTarget = {0, 50, 10};
    in.activeModeSource = {0, -2, 11};
    in.muzzle = {0.5f, 1, 10};
    return in;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(AimMath, CameraRayWeaponsAimAlongTheActiveCamera) {
    const auto r = ResolveAimTarget(Camera(2));
    ASSERT_TRUE(r.ok);
    ExpectNear({0, -2, 11}, r.source);
    ExpectNear({0, 1, 0}, r.cameraDirection);
    // 180 units down the ray from its source: y -2 becomes y 178.
    ExpectNear({0, 178, 11}, r.aimPoint);
    EXPECT_FALSE(r.explicitTarget);
    EXPECT_FALSE(r.testLineOfSight);
    EXPECT_TRUE(ResolveAimTarget(Camera(6)).testLineOfSight);

    // The Scorvane and the bomb take the routine's own source and target.
    const auto s = ResolveAimTarget(Camera(3));
    ASSERT_TRUE(s.ok);
    ExpectNear({0, 0, 10}, s.source);
    ExpectNear({0, 50, 10}, s.aimPoint);
}

TEST(AimMath, CameraModesAboveTwoAndDegenerateRaysFail) {
    AimTargetInput cutscene = Camera(5);
    cutscene.cameraMode = 3;
    EXPECT_FALSE(ResolveAimTarget(cutscene).ok);
    cutscene.id = 3;  // the Scorvane does not use the camera's ray
    EXPECT_TRUE(ResolveAimTarget(cutscene).ok);

    AimTargetInput shortRay = Camera(9);
    shortRay.cameraTarget = {0, 0.01f, 10};
    EXPECT_FALSE(ResolveAimTarget(shortRay).ok);
    AimTargetInput nanSource = Camera(9);
    nanSource.activeModeSource.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ResolveAimTarget(nanSource).ok);
}

TEST(AimMath, ExplicitTargets) {
    AimTargetInput entity = Camera(2);
    entity.hasEntity = true;
    entity.entityPosition = {5, 5, 1};
    const auto e = ResolveAimTarget(entity);
    EXPECT_TRUE(e.explicitTarget);
    // An entity is aimed at 0.4 above its position, so z 1 becomes 1.4.
    ExpectNear({5, 5, 1.4f}, e.aimPoint);

    AimTargetInput nearPoint = Camera(2);
    nearPoint.hasPoint = true;
    nearPoint.point = {0.5f, 1.9f, 10};  // within 1 unit of the muzzle: ignored
    EXPECT_FALSE(ResolveAimTarget(nearPoint).explicitTarget);
    // Now 1.1 units from the muzzle at y 1; the point before was 0.9 away.
    nearPoint.point = {0.5f, 2.1f, 10};
    const auto p = ResolveAimTarget(nearPoint);
    EXPECT_TRUE(p.explicitTarget);
    ExpectNear({0.5f, 2.1f, 10}, p.aimPoint);
    nearPoint.point.z = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(ResolveAimTarget(nearPoint).explicitTarget);
}

TEST(AimMath, MuzzleClearanceAndPullBack) {
    EXPECT_FALSE(ombrix::NeedsMuzzleClearanceTest({0, 0, 0}, {0.005f, 0, 0}));
    EXPECT_TRUE(ombrix::NeedsMuzzleClearanceTest({0, 0, 0}, {0.02f, 0, 0}));
    EXPECT_FALSE(ombrix::NeedsMuzzleClearanceTest({0, 0, std::nanf("")}, {1, 0, 0}));
    // The muzzle moves 0.035 along the given direction.
    ExpectNear({1.035f, 2, 3}, ombrix::PulledBackMuzzle({1, 2, 3}, {1, 0, 0}));
}

TEST(AimMath, FinishedRayDirections) {
    const auto vardel = ResolveAimTarget(Camera(5));
    const auto ray = ombrix::FinishAimRay(5, {0, 0, 11}, vardel, true);
    ASSERT_TRUE(ray.ok);
    ExpectNear(vardel.cameraDirection, ray.cameraDirection);
    const float len = std::sqrt(ombrix::LengthSquared(ray.direction));
    EXPECT_NEAR(1.0f, len, 1e-5f);

    AimTargetInput explicitPoint = Camera(5);
    explicitPoint.hasPoint = true;
    explicitPoint.point = {10, -2, 11};
    const auto toPoint = ombrix::FinishAimRay(5, {0, 0, 11}, ResolveAimTarget(explicitPoint), true);
    ASSERT_TRUE(toPoint.ok);
    // Measured from the camera source (0, -2, 11) to the point, hence exactly +x. From the muzzle
    // at (0, 0, 11) it would lean towards -y.
    ExpectNear({1, 0, 0}, toPoint.cameraDirection);

    // A muzzle on the aim point has no direction.
    EXPECT_FALSE(ombrix::FinishAimRay(2, vardel.aimPoint, vardel, false).ok);
}

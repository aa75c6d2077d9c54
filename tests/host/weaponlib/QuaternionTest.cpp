/*
 * Checks quaternion interpolation against half-angle values worked out by hand, with weights
 * beyond 1 and NaN, and the conversion of a rotation to rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "weaponlib/motion/Quaternion.h"

using weaponlib::Quaternion;
using weaponlib::SlerpQuaternion;

TEST(SlerpQuaternion, ClampsWeightAndTakesShorterArc) {
    const Quaternion a{0, 0, 0, 1};
    // Half-angle 0.5 is a rotation of 1 radian about z, so its midpoint has z = sin(0.25).
    const Quaternion halfTurnZ{0, 0, std::sin(0.5f), std::cos(0.5f)};
    const Quaternion negated{-halfTurnZ.x, -halfTurnZ.y, -halfTurnZ.z, -halfTurnZ.w};
    const Quaternion viaNegated = SlerpQuaternion(a, negated, 0.5f);
    const Quaternion direct = SlerpQuaternion(a, halfTurnZ, 0.5f);
    EXPECT_NEAR(viaNegated.z, direct.z, 1e-6f);
    EXPECT_NEAR(viaNegated.w, direct.w, 1e-6f);
    EXPECT_NEAR(direct.z, std::sin(0.25f), 1e-5f);
    const Quaternion past = SlerpQuaternion(a, halfTurnZ, 3.0f);
    EXPECT_NEAR(past.z, halfTurnZ.z, 1e-6f);
    // A NaN weight must not spread into the result: w = 1 is the start rotation.
    const Quaternion nan = SlerpQuaternion(a, halfTurnZ, std::nanf(""));
    EXPECT_FLOAT_EQ(nan.w, 1.0f);
}

TEST(SlerpQuaternion, VanishingResultGivesIdentity) {
    const Quaternion zero{0, 0, 0, 0};
    const Quaternion r = SlerpQuaternion(zero, zero, 0.5f);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(r.x, 0.0f);
}

TEST(QuaternionToRows, QuarterTurnAboutZ) {
    const float h = std::sqrt(0.5f);
    // z = w = sqrt(0.5) turns right from +x to +y and up from +y to -x.
    const auto rows = weaponlib::QuaternionToRows({0, 0, h, h});
    EXPECT_NEAR(rows.right.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rows.right.y, 1.0f, 1e-6f);
    EXPECT_NEAR(rows.up.x, -1.0f, 1e-6f);
    EXPECT_NEAR(rows.at.z, 1.0f, 1e-6f);
}

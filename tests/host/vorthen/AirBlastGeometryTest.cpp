/*
 * Checks the arithmetic of the air blast with plain numbers and no game objects. Falloff decides
 * whether a bounding sphere is reached and gives its distance, weight and push direction;
 * BlastVelocity turns a kind, a direction and a weight into a change of speed; PlanPush turns such
 * a change into a force under a speed cap. Further tests cover the spin and the decision whether
 * static objects and dummies give way. NaN and infinite inputs recur throughout, because a bad
 * number must end in no effect rather than spread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vorthen/blast/AirBlast.h"

using vorthen::AirBlast;
using vorthen::Vec3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const Vec3 kOrigin{0.0f, 0.0f, 0.0f};
const Vec3 kAlongX{1.0f, 0.0f, 0.0f};

float Length(const Vec3& v) { return std::sqrt(vorthen::Dot(v, v)); }

// The sphere's radius extends the range of 24 but counts for at most 3. A centre at 24.01 with
// radius 0.01 is just reached, one at 26.9 with radius 3 is within 27, and one at 27.5 with radius
// 10 is not. The radius does not help a centre behind the muzzle.
TEST(AirBlastFalloff, ConeAndRangeEdges) {
    struct Case {
        const char* name;
        Vec3 muzzle;
        Vec3 aim;
        Vec3 centre;
        float radius;
        bool accepted;
    };
    // At along = 10 the cone's radius is 10 x tan 30 + 0.65 = 6.4235.
    const Case cases[] = {
        {"on the aim line at the range's end", kOrigin, kAlongX, {24.0f, 0.0f, 0.0f}, 0.0f, true},
        {"just beyond the range", kOrigin, kAlongX, {24.01f, 0.0f, 0.0f}, 0.0f, false},
        {"just beyond the range, with a radius", kOrigin, kAlongX, {24.01f, 0.0f, 0.0f}, 0.01f, true},
        {"a radius of 10 counts as 3", kOrigin, kAlongX, {27.5f, 0.0f, 0.0f}, 10.0f, false},
        {"a radius of 3 reaches 27", kOrigin, kAlongX, {26.9f, 0.0f, 0.0f}, 3.0f, true},
        {"just inside the cone", kOrigin, kAlongX, {10.0f, 6.42f, 0.0f}, 0.0f, true},
        {"just outside the cone", kOrigin, kAlongX, {10.0f, 6.43f, 0.0f}, 0.0f, false},
        {"behind the muzzle, however close", kOrigin, kAlongX, {-0.01f, 0.0f, 0.0f}, 2.0f, false},
        {"at the muzzle", kOrigin, kAlongX, kOrigin, 0.0f, true},
        {"aim of length 0", kOrigin, kOrigin, {5.0f, 0.0f, 0.0f}, 0.0f, false},
        {"aim not normalised still works", kOrigin, {7.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, 0.0f, true},
        {"NaN centre", kOrigin, kAlongX, {kNaN, 0.0f, 0.0f}, 0.0f, false},
        {"NaN radius", kOrigin, kAlongX, {5.0f, 0.0f, 0.0f}, kNaN, false},
        {"infinite muzzle", {kInf, 0.0f, 0.0f}, kAlongX, {5.0f, 0.0f, 0.0f}, 0.0f, false},
        {"NaN aim", kOrigin, {kNaN, 1.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        const auto result = AirBlast::Falloff(c.muzzle, c.aim, c.centre, c.radius);
        EXPECT_EQ(result.accepted != 0, c.accepted) << c.name;
        // A refusal must leave distance and weight at zero, including when the inputs were NaN, so
        // no half-computed value gets out.
        if (!result.accepted) {
            EXPECT_EQ(result.distance, 0.0f) << c.name;
            EXPECT_EQ(result.weight, 0.0f) << c.name;
        }
    }
}

TEST(AirBlastFalloff, WeightFallsWithDistanceAndPushLeansAlongTheAim) {
    const auto atEnd = AirBlast::Falloff(kOrigin, kAlongX, {24.0f, 0.0f, 0.0f}, 0.0f);
    // The weight falls in a straight line from 1 at the muzzle to 0.32 at 24: 1 - 0.68 x 12 / 24 =
    // 0.66 at half range.
    EXPECT_FLOAT_EQ(atEnd.weight, 0.32f);
    EXPECT_FLOAT_EQ(atEnd.distance, 24.0f);
    // The radius of 2 lets a centre at 25 in, but the weight stops falling at the range's end and
    // stays at 0.32.
    const auto beyondEnd = AirBlast::Falloff(kOrigin, kAlongX, {25.0f, 0.0f, 0.0f}, 2.0f);
    EXPECT_FLOAT_EQ(beyondEnd.weight, 0.32f);
    const auto half = AirBlast::Falloff(kOrigin, kAlongX, {12.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(half.weight, 0.66f);
    const auto atMuzzle = AirBlast::Falloff(kOrigin, kAlongX, kOrigin, 0.0f);
    EXPECT_FLOAT_EQ(atMuzzle.weight, 1.0f);
    EXPECT_FLOAT_EQ(atMuzzle.push.x, 1.0f);  // no direction to the centre: straight along the aim

    // 45 degrees off the aim is outside the cone far out but inside it near the muzzle.
    const auto side = AirBlast::Falloff(kOrigin, kAlongX, {1.0f, 1.0f, 0.0f}, 0.0f);
    // At along = 1 the cone's radius is tan 30 + 0.65 = 1.227, more than the sideways offset of 1.
    // At along = 10 the same angle would need 10 where the cone allows 6.42.
    ASSERT_TRUE(side.accepted);
    EXPECT_NEAR(Length(side.push), 1.0f, 1e-5f);
    // The push mixes 0.8 of the aim with 0.2 of the direction to the centre, then is brought back
    // to length 1. Here the mix is (0.941, 0.141) with length 0.952, which gives about (0.989,
    // 0.149).
    const float expectedY = 0.2f * std::sqrt(0.5f);
    const float expectedX = 0.8f + expectedY;
    const float norm = std::sqrt(expectedX * expectedX + expectedY * expectedY);
    EXPECT_NEAR(side.push.x, expectedX / norm, 1e-5f);
    EXPECT_NEAR(side.push.y, expectedY / norm, 1e-5f);
}

TEST(AirBlastVelocity, ByKindWithLiftClamped) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        Vec3 direction;
        float weight;
        Vec3 expected;
    };
    // The expected values are the speed s along the direction plus a lift, both times 0.06. The
    // direction's own z times s joins the lift before it is held between 6 and 20. An object of
    // weight 0 therefore still rises by 0.36, while a zero direction, a NaN weight or an infinite
    // direction gives no velocity at all.
    const Case cases[] = {
        // person, k = 1: s = 34, up = 12 -> 0.72
        {"person full weight", 0, kAlongX, 1.0f, {34.0f * 0.06f, 0.0f, 12.0f * 0.06f}},
        // vehicle, k = 0.5: s = 14, up = 0.8 x 10 = 8
        {"vehicle half weight", 1, kAlongX, 0.5f, {14.0f * 0.06f, 0.0f, 8.0f * 0.06f}},
        // object, k = 0: s = 0, up = 6 (clamped from 6)
        {"object no weight", 2, kAlongX, 0.0f, {0.0f, 0.0f, 6.0f * 0.06f}},
        // weight above 1 counts as 1
        {"weight clamped", 2, kAlongX, 3.0f, {31.0f * 0.06f, 0.0f, 10.0f * 0.06f}},
        // straight up: up = 12 + 34 = 46 -> 20
        {"lift clamped at 20", 0, {0.0f, 0.0f, 1.0f}, 1.0f, {0.0f, 0.0f, 20.0f * 0.06f}},
        // straight down: up = 12 - 34 -> 6
        {"lift clamped at 6", 0, {0.0f, 0.0f, -1.0f}, 1.0f, {0.0f, 0.0f, 6.0f * 0.06f}},
        {"zero direction", 0, kOrigin, 1.0f, kOrigin},
        {"NaN weight", 0, kAlongX, kNaN, kOrigin},
        {"infinite direction", 0, {kInf, 0.0f, 0.0f}, 1.0f, kOrigin},
    };
    for (const Case& c : cases) {
        const Vec3 v = AirBlast::BlastVelocity(c.kind, c.direction, c.weight);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.name;
    }
}

TEST(AirBlastPush, SpeedNeverEndsAboveTheCap) {
    // Already faster than the cap: slowed to 3.3 along its new direction.
    const auto fast = AirBlast::PlanPush({10.0f, 0.0f, 0.0f}, 50.0f, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(fast.apply);
    EXPECT_NEAR(Length(fast.speed), 3.3f, 1e-5f);
    // Scaling keeps the ratio of 1 to 10 between z and x; cutting each component on its own would
    // turn the direction.
    EXPECT_NEAR(fast.speed.z / fast.speed.x, 0.1f, 1e-5f);
    EXPECT_NEAR(fast.force.x, (fast.speed.x - 10.0f) * 50.0f, 1e-3f);

    // Below the cap the change is applied whole: force = change x mass.
    const auto slow = AirBlast::PlanPush({0.5f, 0.0f, 0.0f}, 70.0f, {1.0f, 0.0f, 0.5f});
    ASSERT_TRUE(slow.apply);
    EXPECT_NEAR(slow.speed.x, 1.5f, 1e-6f);
    EXPECT_NEAR(slow.force.x, 70.0f, 1e-4f);
    EXPECT_NEAR(slow.force.z, 35.0f, 1e-4f);
}

TEST(AirBlastPush, NoForceFromANonFiniteSpeedOrMass) {
    struct Case {
        const char* name;
        Vec3 speed;
        float mass;
        Vec3 change;
    };
    // Every case must come back with apply false. In the last one the inputs are finite, yet 3e38
    // x 3e38 is far beyond the largest float, so checking the inputs alone is not enough; the
    // results count too.
    const Case cases[] = {
        {"NaN speed", {kNaN, 0.0f, 0.0f}, 70.0f, kAlongX},
        {"infinite speed", {0.0f, kInf, 0.0f}, 70.0f, kAlongX},
        {"NaN mass", kOrigin, kNaN, kAlongX},
        {"infinite mass", kOrigin, kInf, kAlongX},
        {"zero mass", kOrigin, 0.0f, kAlongX},
        {"negative mass", kOrigin, -5.0f, kAlongX},
        {"NaN change", kOrigin, 70.0f, {kNaN, 0.0f, 0.0f}},
        {"huge speed and mass overflow the force", {3e38f, 0.0f, 0.0f}, 3e38f, kAlongX},
    };
    for (const Case& c : cases) EXPECT_FALSE(AirBlast::PlanPush(c.speed, c.mass, c.change).apply) << c.name;
}

TEST(AirBlastPush, SpinActsAtAClampedHeight) {
    // The result is held between 0.1 and 0.8, and NaN falls to the lower end instead of passing
    // through.
    EXPECT_FLOAT_EQ(AirBlast::SpinHeight(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(AirBlast::SpinHeight(kNaN), 0.1f);
    EXPECT_FLOAT_EQ(AirBlast::SpinHeight(2.0f), 0.7f);
    EXPECT_FLOAT_EQ(AirBlast::SpinHeight(10.0f), 0.8f);
    // The expected impulse along x works out as 97.5.
    const Vec3 spin = AirBlast::SpinImpulse(kAlongX, 1000.0f, 0.5f);
    EXPECT_NEAR(spin.x, 1000.0f * 0.065f * 3.0f * 0.5f, 1e-3f);
}

TEST(AirBlastObjects, StaticObjectsAndDummiesGiveWayByTheirInformation) {
    // The limit is the weight times 60000, so 30000 for a weight of 0.5. The comparison is strict:
    // a value exactly at the limit stays put.
    EXPECT_TRUE(AirBlast::StaticObjectGivesWay(29999.0f, 0.5f));
    EXPECT_FALSE(AirBlast::StaticObjectGivesWay(30000.0f, 0.5f));  // at w x 60000: stays
    EXPECT_FALSE(AirBlast::StaticObjectGivesWay(kNaN, 1.0f));

    struct Case {
        const char* name;
        vorthen::ObjectInfoValues info;
        float weight;
        bool converted;
    };
    // At weight 0.5 both limits are 30000, but a mass of exactly 30000 still converts while an
    // uproot limit of 30000 does not. Either breakable byte overrides the two limits; neither a
    // NaN mass nor a zero weight can be overridden that way.
    const Case cases[] = {
        {"light and loose", {100.0f, 1000.0f, 0, 0}, 0.5f, true},
        {"mass at the limit", {30000.0f, 0.0f, 0, 0}, 0.5f, true},
        {"too heavy", {30001.0f, 0.0f, 0, 0}, 0.5f, false},
        {"massless", {0.0f, 0.0f, 0, 0}, 0.5f, false},
        {"rooted too firmly", {100.0f, 30000.0f, 0, 0}, 0.5f, false},
        {"negative uproot limit", {100.0f, -1.0f, 0, 0}, 0.5f, false},
        {"too heavy but breakable (first byte)", {1e6f, 1e9f, 1, 0}, 0.5f, true},
        {"too heavy but breakable (second byte)", {1e6f, 1e9f, 0, 1}, 0.5f, true},
        {"breakable but NaN mass", {kNaN, 0.0f, 1, 1}, 0.5f, false},
        {"zero weight", {100.0f, 0.0f, 1, 1}, 0.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AirBlast::DummyWorthConverting(c.info, c.weight), c.converted) << c.name;
}

}  // namespace

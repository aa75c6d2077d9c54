/*
 * Follows a bomb from the throw through flight, landing and bounces to the freeing of its slot by
 * the bounds, a time limit or Clear. Throw checks the motion and the owner before it touches a
 * slot; after that Update moves the bomb, with the clock and the step passed separately, so a test
 * can let time run out without any motion. Freeing a bomb also stops its music and ends its lures.
 * Scenes are built from planes, each a normal and an offset along it, and the fake game records
 * the sounds and line tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/host/engine/zimble/ZimbleTestWorld.h"

namespace {

using ombrix::ZimbleBomb;
using zimbletest::TestWorld;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ZimbleThrow, StartsABombInTheFirstFreeSlotUntilAllThreeAreTaken) {
    TestWorld t;
    // Slot 0 is occupied by hand, so the two accepted throws fill slots 1 and 2 and the third is
    // refused. Serials count throws, not slots: slot 1 gets serial 1.
    t.world.bombs[0].state = ombrix::kZimbleLanded;
    EXPECT_TRUE(t.world.HasFreeSlot());
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {3, 4, 0}, t.game.Handle(t.thrower), 500, nullptr));
    const ZimbleBomb& b = t.world.bombs[1];
    EXPECT_EQ(b.state, ombrix::kZimbleFlying);
    EXPECT_EQ(b.throwMs, 500u);
    EXPECT_EQ(b.serial, 1u);
    EXPECT_EQ(t.world.nextSerial, 2u);
    // Without a release frame the heading comes from the horizontal velocity, here atan2(4, 3),
    // about 0.927.
    EXPECT_NEAR(b.heading, std::atan2(4.0f, 3.0f), 1e-6);
    EXPECT_EQ(b.hasReleaseMatrix, 0);
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {1, 0, 0}, t.game.Handle(t.thrower), 500, nullptr));
    EXPECT_FALSE(t.world.HasFreeSlot());
    EXPECT_FALSE(t.world.Throw({0, 0, 2}, {1, 0, 0}, t.game.Handle(t.thrower), 500, nullptr));
}

TEST(ZimbleThrow, SerialSkipsZeroWhenItWraps) {
    TestWorld t;
    // The last value before the wrap is still handed out. Adding one would give 0, so the counter
    // moves on to 1.
    t.world.nextSerial = 0xFFFFFFFFu;
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {1, 0, 0}, t.game.Handle(t.thrower), 0, nullptr));
    EXPECT_EQ(t.world.bombs[0].serial, 0xFFFFFFFFu);
    EXPECT_EQ(t.world.nextSerial, 1u);
}

TEST(ZimbleThrow, RefusesWithoutChangingAnything) {
    struct Case {
        const char* name;
        game::RwV3d position;
        game::RwV3d velocity;
        void (*spoil)(TestWorld&);
        bool accepted;
    };
    // The limit is on the squared speed and includes 2500 itself, a speed of 50. This root is
    // about 50.0001, just past it.
    const float justOver = std::sqrt(2500.01f);
    const Case cases[] = {
        {"speed squared 2500", {0, 0, 2}, {50, 0, 0}, nullptr, true},
        {"speed squared 2500.01", {0, 0, 2}, {justOver, 0, 0}, nullptr, false},
        {"NaN position", {kNaN, 0, 2}, {1, 0, 0}, nullptr, false},
        {"NaN velocity", {0, 0, 2}, {1, kNaN, 0}, nullptr, false},
        {"removed owner", {0, 0, 2}, {1, 0, 0}, [](TestWorld& t) { t.game.RemovePed(t.thrower); }, false},
        {"owner being removed", {0, 0, 2}, {1, 0, 0}, [](TestWorld& t) { t.game.Ped(t.thrower).flags1D = 0x08; }, false},
        {"owner health 0", {0, 0, 2}, {1, 0, 0}, [](TestWorld& t) { t.game.Ped(t.thrower).health = 0; }, false},
        {"owner without intelligence", {0, 0, 2}, {1, 0, 0},
         [](TestWorld& t) { t.game.Ped(t.thrower).hasIntelligence = false; }, false},
        {"world disabled", {0, 0, 2}, {1, 0, 0}, [](TestWorld& t) { t.world.enabled = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        // Read before the spoiler runs, so the removed owner is passed as a handle that was valid
        // once and is now stale.
        const std::int32_t owner = t.game.Handle(t.thrower);
        if (c.spoil != nullptr) c.spoil(t);
        EXPECT_EQ(t.world.Throw(c.position, c.velocity, owner, 10, nullptr), c.accepted);
        EXPECT_EQ(t.world.bombs[0].state, c.accepted ? ombrix::kZimbleFlying : ombrix::kZimbleFree);
        // A refused throw must not use up a serial.
        EXPECT_EQ(t.world.nextSerial, c.accepted ? 2u : 1u);
    }
}

TEST(ZimbleThrow, KeepsOnlyAnOrthonormalReleaseFrame) {
    TestWorld t;
    game::RwMatrix frame{};
    frame.right = {0, 1, 0};
    frame.up = {-1, 0, 0};
    frame.at = {0, 0, 1};
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {1, 0, 0}, t.game.Handle(t.thrower), 0, &frame));
    EXPECT_EQ(t.world.bombs[0].hasReleaseMatrix, 1);
    EXPECT_NEAR(t.world.bombs[0].heading, 1.5707963f, 1e-6);  // from the first row, not the velocity

    frame.right = {0, 1.02f, 0};  // a row of length 1.02
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {1, 0, 0}, t.game.Handle(t.thrower), 0, &frame));
    // A bad frame does not refuse the throw. The whole frame is dropped for the identity, and the
    // heading falls back to the velocity, along x and therefore 0.
    EXPECT_EQ(t.world.bombs[1].hasReleaseMatrix, 0);
    EXPECT_EQ(t.world.bombs[1].releaseMatrix[0], 1.0f);
    EXPECT_NEAR(t.world.bombs[1].heading, 0.0f, 1e-6);
}

TEST(ZimbleFlight, ADropLandsAtFirstContactAndStartsTheMusic) {
    TestWorld t;
    t.game.planes.push_back({{0, 0, 1}, 0});
    // The camera sits exactly where the bomb comes to rest, so the gains expected below are those
    // at distance zero.
    t.game.camera.position = {0, 0, 0.012f};
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {0, 0, 0}, t.game.Handle(t.thrower), 0, nullptr));
    std::uint32_t now = 0;
    // The time cap ends the loop if the bomb never lands; the state check after it then fails
    // instead of the test hanging.
    while (t.world.bombs[0].state == ombrix::kZimbleFlying && now < 2000) {
        now += 16;
        t.world.Update(now, 0.016f);
    }
    const ZimbleBomb& b = t.world.bombs[0];
    ASSERT_EQ(b.state, ombrix::kZimbleLanded);
    EXPECT_EQ(b.landMs, now);
    EXPECT_FLOAT_EQ(b.position.x, 0.0f);
    EXPECT_FLOAT_EQ(b.position.y, 0.0f);
    // The bomb rests 0.012 off the surface along its normal, not on the contact point itself.
    EXPECT_NEAR(b.position.z, 0.012f, 1e-6);
    EXPECT_EQ(b.bounces, 0u);
    EXPECT_EQ(b.velocity.z, 0.0f);
    ASSERT_EQ(t.game.played.size(), 2u);
    EXPECT_EQ(t.game.played[0].name, "land.wav");
    EXPECT_FLOAT_EQ(t.game.played[0].gain, 0.65f);
    EXPECT_EQ(t.game.played[1].name, "music_0.wav");
    EXPECT_FLOAT_EQ(t.game.played[1].gain, 0.85f);
    EXPECT_NE(b.music, nullptr);
    // The ignored entity is the thrower during the test and put back after it.
    EXPECT_EQ(t.game.ignoredDuringTests.back(), static_cast<void*>(t.game.PedPointer(t.thrower)));
    EXPECT_EQ(t.game.ignoredEntity, nullptr);

    // A second landing must take the next tune, which shows that the music counter belongs to the
    // world and not to the bomb.
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {0, 0, 0}, t.game.Handle(t.thrower), now, nullptr));
    while (t.world.bombs[1].state == ombrix::kZimbleFlying && now < 4000) {
        now += 16;
        t.world.Update(now, 0.016f);
    }
    EXPECT_EQ(t.game.played.back().name, "music_1.wav");
}

TEST(ZimbleFlight, AWallBouncesTheBombWithItsNormalSpeedReflected) {
    TestWorld t;
    t.game.planes.push_back({{-1, 0, 0}, -0.05f});  // a wall at x = 0.05 facing the bomb
    t.game.camera.position = {0.038f, 0, 4.9946f};
    ASSERT_TRUE(t.world.Throw({0, 0, 5}, {10, 0, -1}, t.game.Handle(t.thrower), 0, nullptr));
    t.world.Update(8, 0.008f);
    const ZimbleBomb& b = t.world.bombs[0];
    EXPECT_EQ(b.state, ombrix::kZimbleFlying);
    EXPECT_EQ(b.bounces, 1u);
    // The numbers fit a normal speed turned round at 0.3, then the whole velocity scaled by 0.52:
    // 10 * 0.3 * 0.52 = 1.56. Along the wall, gravity is added before the move: (1 + 9.81 * 0.008)
    // * 0.52 = 0.56081.
    EXPECT_NEAR(b.velocity.x, -1.56f, 1e-5);
    EXPECT_EQ(b.velocity.y, 0.0f);
    EXPECT_NEAR(b.velocity.z, -0.560810f, 1e-5);
    // The full step would reach x = 0.08, through the wall at 0.05. The bomb is stopped at the
    // contact and set back by 0.012.
    EXPECT_NEAR(b.position.x, 0.038f, 1e-5);
    ASSERT_EQ(t.game.played.size(), 1u);
    EXPECT_EQ(t.game.played[0].name, "land.wav");
    EXPECT_NEAR(t.game.played[0].gain, 0.3f, 1e-4);
}

TEST(ZimbleFlight, GroundMetWhileRisingIsABounce) {
    TestWorld t;
    t.game.planes.push_back({{-0.6f, 0, 0.8f}, -0.1f});  // a slope facing up, met while still rising
    ASSERT_TRUE(t.world.Throw({0, 0, 0}, {20, 0, 5}, t.game.Handle(t.thrower), 0, nullptr));
    // After this step x is 0.32 and z about 0.077, so -0.6x + 0.8z is about -0.13, past the
    // plane's -0.1. The normal points up, but the bomb is still rising, and that makes it a bounce
    // and not a landing.
    t.world.Update(16, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFlying);
    EXPECT_EQ(t.world.bombs[0].bounces, 1u);
}

TEST(ZimbleFlight, LeavingTheBoundsFreesTheSlot) {
    TestWorld t;
    ASSERT_TRUE(t.world.Throw({0, 0, -1999.99f}, {0, 0, -10}, t.game.Handle(t.thrower), 0, nullptr));
    // One step at about 10 down takes z from -1999.99 to about -2000.15, past the bound. The freed
    // slot must be back at its defaults, with owner -1 and an upright ground normal.
    t.world.Update(16, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFree);
    EXPECT_EQ(t.world.bombs[0].ownerHandle, -1);
    EXPECT_EQ(t.world.bombs[0].groundNormal.z, 1.0f);
}

TEST(ZimbleTimeLimits, AFlyingBombGoesAfter20sWithoutExploding) {
    TestWorld t;
    ASSERT_TRUE(t.world.Throw({0, 0, 2}, {0, 0, 0}, t.game.Handle(t.thrower), 1000, nullptr));
    // A zero step keeps the bomb in place, so only the clock can end the flight. The limit is
    // reached at exactly 1000 + 20000.
    t.world.Update(20999, 0.0f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFlying);
    t.world.Update(21000, 0.0f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFree);
    EXPECT_TRUE(t.game.explosions.empty());
}

TEST(ZimbleTimeLimits, ALandedBombThatCannotExplodeGoesAfter20s) {
    TestWorld t;
    // One short of the 64 events a blast needs, which holds the bomb in its landed state long
    // after the fuse.
    t.game.eventPoolRoom = 63;
    ZimbleBomb& b = t.Landed(0, {0, 0, 0}, 1000);
    // A non-null voice gives the freeing of the bomb something to stop, and stopped must count it
    // exactly once.
    b.music = reinterpret_cast<weaponlib::SoundVoice*>(&b);
    const std::int32_t ped = t.game.AddPed({1, 0, 0});
    t.world.Update(1000, 0.016f);
    ASSERT_NE(t.game.Ped(ped).taskSlot1, nullptr);
    t.world.Update(20999, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleLanded);
    t.world.Update(21000, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFree);
    EXPECT_TRUE(t.game.explosions.empty());
    ASSERT_EQ(t.game.stopped.size(), 1u);
    EXPECT_EQ(t.game.Ped(ped).taskSlot1, nullptr);
    for (const ombrix::ZimbleLure& lure : t.world.lures) EXPECT_EQ(lure.pedHandle, -1);
}

TEST(ZimbleTimeLimits, AnExplodingBombIsFree1100msAfterTheBlast) {
    TestWorld t;
    t.Landed(0, {0, 0, 0}, 0);
    t.world.Update(8000, 0.016f);
    ASSERT_EQ(t.world.bombs[0].state, ombrix::kZimbleExploding);
    t.world.Update(9099, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleExploding);
    // The limit is inclusive: 8000 + 1100 = 9100 frees the slot, 1 ms earlier does not.
    t.world.Update(9100, 0.016f);
    EXPECT_EQ(t.world.bombs[0].state, ombrix::kZimbleFree);
}

TEST(ZimbleClear, ResetsBombsReleasesLuresAndKeepsCounting) {
    TestWorld t;
    // Set away from their starting values, so a Clear that reset the counters would be noticed.
    t.world.nextSerial = 7;
    t.world.nextMusic = 2;
    ZimbleBomb& b = t.Landed(1, {0, 0, 0}, 100);
    b.music = reinterpret_cast<weaponlib::SoundVoice*>(&b);
    const std::int32_t ped = t.game.AddPed({1, 1, 0});
    t.world.Update(400, 0.016f);
    ASSERT_NE(t.game.Ped(ped).taskSlot1, nullptr);
    // Kept here because Clear empties the ped's slot, and the task is still needed to see that it
    // was aborted.
    void* task = t.game.Ped(ped).taskSlot1;

    t.world.Clear();
    EXPECT_EQ(t.world.bombs[1].state, ombrix::kZimbleFree);
    EXPECT_EQ(t.world.bombs[1].ownerHandle, -1);
    EXPECT_EQ(t.game.stopped.size(), 1u);
    EXPECT_TRUE(t.game.Task(task)->aborted);
    EXPECT_EQ(t.game.Ped(ped).taskSlot1, nullptr);
    EXPECT_EQ(t.world.lures[0].pedHandle, -1);
    EXPECT_EQ(t.world.lastLureScanMs, 0u);
    EXPECT_EQ(t.world.nextSerial, 7u);
    EXPECT_EQ(t.world.nextMusic, 2u);
}

TEST(ZimbleLineTest, SkipsOneEntityAndPutsTheOldOneBack) {
    TestWorld t;
    int previous = 0;
    int skipped = 0;
    // A non-null earlier value tells putting it back apart from merely setting null.
    t.game.ignoredEntity = &previous;
    t.game.planes.push_back({{0, 0, 1}, 0});
    game::RwV3d point{};
    game::RwV3d normal{};
    EXPECT_TRUE(t.world.LineTest({0, 0, 1}, {0, 0, -1}, &skipped, point, normal));
    EXPECT_EQ(t.game.ignoredDuringTests.back(), &skipped);
    EXPECT_EQ(t.game.ignoredEntity, &previous);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    EXPECT_FALSE(t.world.LineTest({0, 0, 1}, {0, 0, 0.5f}, &skipped, point, normal));

    t.game.planes[0].normal = {0, 0, kNaN};  // a hit with a broken normal is no hit
    EXPECT_FALSE(t.world.LineTest({0, 0, 1}, {0, 0, -1}, &skipped, point, normal));
}

}  // namespace

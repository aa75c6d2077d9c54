/*
 * Checks the rules of the electric disable on plain structs, without a game. Save notes which bits
 * the vehicle had, Apply clears bits 4 and 6 of flags428, sets bit 1 of flags42D and puts the
 * status at 7, and Restore undoes only that; the three run in this order on one record. The other
 * tests cover when a vehicle pool still matches its snapshot, when sparks and exits fall due, and
 * where the spark arcs lie.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ombrix/engine/vardel/electric/VardelDisableRules.h"
#include "ombrix/engine/vardel/electric/VardelSparkArcs.h"

using namespace ombrix;

TEST(VardelDisableRulesTest, DisableThenRestoreGivesBackOnlyWhatTheDisableTook) {
    struct Case {
        const char* name;
        VardelDisableBits before;
        float health;
        std::uint8_t expected428;
        std::uint8_t expected42D;
    } cases[] = {
        {"all three set before: bit 4 waits while bit 1 is set", {0x50 | 0x01, 0x02 | 0x80, 2}, 1000.0f, 0x41, 0x82},
        {"bits 4 and 6 set before", {0x50, 0x00, 2}, 1000.0f, 0x50, 0x00},
        {"none set before", {0x01, 0x80, 2}, 1000.0f, 0x01, 0x80},
        {"bit 4 set before, wrecked", {0x10, 0x00, 2}, 0.0f, 0x00, 0x00},
        {"bit 4 set before, bit 1 was set too", {0x10, 0x02, 2}, 1000.0f, 0x00, 0x02},
    };
    // In the first case the disable turns 0x51 into 0x01. Restore gives back bit 6, making 0x41,
    // but holds back bit 4 because bit 1 of flags42D was set before and stays set. A health of 0
    // holds bit 4 back too.
    for (const Case& c : cases) {
        VardelDisabledVehicle r;
        VardelDisableBits b = c.before;
        SaveElectricDisableBits(r, b);
        ApplyElectricDisableBits(b);
        EXPECT_EQ(0, b.flags428 & 0x50) << c.name;
        EXPECT_EQ(0x02, b.flags42D & 0x02) << c.name;
        EXPECT_EQ(7u, b.status) << c.name;
        RestoreElectricDisableBits(r, b, c.health);
        EXPECT_EQ(c.expected428, b.flags428) << c.name;
        EXPECT_EQ(c.expected42D, b.flags42D) << c.name;
        EXPECT_EQ(2u, b.status) << c.name;
    }
}

TEST(VardelDisableRulesTest, RestoreLeavesWhatTheGameSetMeanwhile) {
    VardelDisabledVehicle r;
    VardelDisableBits b{0x00, 0x00, 4};
    SaveElectricDisableBits(r, b);
    ApplyElectricDisableBits(b);
    // The game set bit 4 and 6 itself, cleared bit 1 and moved the status on.
    b.flags428 = 0x50;
    b.flags42D = 0x00;
    // Status 10 is no longer the 7 that the disable wrote, so the saved 4 must not overwrite it.
    b.status = 10;
    RestoreElectricDisableBits(r, b, 500.0f);
    EXPECT_EQ(0x50, b.flags428);
    EXPECT_EQ(0x00, b.flags42D);
    EXPECT_EQ(10u, b.status);
}

TEST(VardelDisableRulesTest, PoolSnapshotRule) {
    // The ints are never given a value, as only their addresses matter here.
    int pool, slots, flags, otherSlots;
    VardelSystem& s = *new VardelSystem;
    const VardelVehiclePoolView p{&pool, &slots, &flags, 110};
    EXPECT_TRUE(IsVardelVehiclePoolUsable(p));
    EXPECT_FALSE(IsVardelVehiclePoolUsable({&pool, &slots, &flags, 0}));
    EXPECT_FALSE(IsVardelVehiclePoolUsable({&pool, &slots, &flags, 4097}));
    EXPECT_TRUE(IsVardelVehiclePoolUsable({&pool, &slots, &flags, 4096}));
    EXPECT_FALSE(IsVardelVehiclePoolUsable({&pool, nullptr, &flags, 110}));
    // A fresh system has no snapshot that fits this pool. Once one is taken, a single changed
    // pointer is enough to break the match.
    EXPECT_FALSE(VardelPoolMatchesSnapshot(s, p));
    TakeVardelPoolSnapshot(s, p);
    EXPECT_TRUE(VardelPoolMatchesSnapshot(s, p));
    EXPECT_FALSE(VardelPoolMatchesSnapshot(s, {&pool, &otherSlots, &flags, 110}));  // new game loaded
    delete &s;

    // Dropped records unregister only in their own pool with their vehicle still in place.
    EXPECT_TRUE(ShouldUnregisterDisableRecord(true, true));
    EXPECT_FALSE(ShouldUnregisterDisableRecord(true, false));
    EXPECT_FALSE(ShouldUnregisterDisableRecord(false, true));
}

TEST(VardelDisableRulesTest, SecondHitRestartsTimersAndSparksSlowAfterFourAndAHalfSeconds) {
    int car;
    VardelDisabledVehicle r;
    r.active = 1;
    r.vehicle = {1, 0x0305, &car};
    EXPECT_TRUE(IsDisableRecordFor(r, {1, 0x0305, &car}));
    // The slot, handle >> 8, is still 3; only the low byte differs.
    EXPECT_FALSE(IsDisableRecordFor(r, {1, 0x0306, &car}));  // the slot holds a new vehicle

    RestartElectricDisableTimers(r, 1000);
    bool strong = false;
    EXPECT_TRUE(IsElectricSparkDue(r, 1000, strong));
    EXPECT_TRUE(strong);
    // The due check does not record a spark, so the test sets the time by hand.
    // TakeElectricExitTurn, in contrast, moves its own next time on.
    r.lastSparkTime = 1000;
    EXPECT_FALSE(IsElectricSparkDue(r, 1099, strong));
    EXPECT_TRUE(IsElectricSparkDue(r, 1100, strong));
    r.lastSparkTime = 5400;
    // At 5949 the disable is more than 4500 ms old, so the gap is 550 ms instead of 100: 5400 +
    // 550 = 5950.
    EXPECT_FALSE(IsElectricSparkDue(r, 5949, strong));
    EXPECT_FALSE(strong);
    EXPECT_TRUE(IsElectricSparkDue(r, 5950, strong));

    EXPECT_TRUE(TakeElectricExitTurn(r, 1000));
    EXPECT_FALSE(TakeElectricExitTurn(r, 1749));
    EXPECT_TRUE(TakeElectricExitTurn(r, 1750));
    // Without the restart the next exit would wait until 2500, and the last spark time of 5400
    // would lie ahead of the clock.
    RestartElectricDisableTimers(r, 1800);  // second hit: exits and strong sparks at once
    EXPECT_TRUE(TakeElectricExitTurn(r, 1800));
    EXPECT_TRUE(IsElectricSparkDue(r, 1800, strong));
    EXPECT_TRUE(strong);
}

TEST(VardelSparkArcsTest, CountsAndGeometry) {
    const V3 c{1, 2, 3};
    const V3 h{5, 10, 1};  // clamped to 4, 9, 1
    const VardelSparkArcs weak = ComputeVardelSparkArcs(c, h, 0, false);
    EXPECT_EQ(1u, weak.arcs);
    EXPECT_EQ(4u, weak.points);
    EXPECT_FLOAT_EQ(0.2f, weak.life);
    EXPECT_FLOAT_EQ(0.012f, weak.width);
    // Over the roof from one end to the other at t = 0: j = 0.1 sin(2.4 i).
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float j = 0.1f * std::sin(2.4f * i);
        // Along x the arc runs from 1 - 4 = -3 to 1 + 4 = 5.
        EXPECT_NEAR(1.0f + (2.0f * i / 3.0f - 1.0f) * 4.0f, weak.point[0][i].x, 1e-5f);
        EXPECT_NEAR(2.0f + 0.52f * 9.0f + j, weak.point[0][i].y, 1e-5f);
        EXPECT_NEAR(3.0f + std::fabs(j) + 0.47f, weak.point[0][i].z, 1e-5f);
    }

    const std::uint32_t t = 37 * 33;  // phase (t / 37) mod 31 = 2
    const VardelSparkArcs strong = ComputeVardelSparkArcs(c, h, t, true);
    EXPECT_EQ(3u, strong.arcs);
    EXPECT_EQ(6u, strong.points);
    EXPECT_FLOAT_EQ(0.135f, strong.life);
    EXPECT_FLOAT_EQ(0.022f, strong.width);
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The phase of 2 and the arc index both shift the sine, the index by 4.7 per arc. Arcs 1
        // and 2 run along opposite sides, 0.018 beyond the clamped half-width of 4.
        const float j = 0.1f * std::sin(2.4f * i + 2.0f + 4.7f * 2.0f);
        EXPECT_NEAR(1.0f - 4.018f, strong.point[2][i].x, 1e-5f);
        EXPECT_NEAR(2.0f + (1.55f * i / 5.0f - 0.78f) * 9.0f, strong.point[2][i].y, 1e-4f);
        EXPECT_NEAR(3.0f + (j + 0.2f) * 1.0f, strong.point[2][i].z, 1e-5f);
        EXPECT_NEAR(1.0f + 4.018f, strong.point[1][i].x, 1e-5f);
    }
    EXPECT_NEAR(2.0f + 0.55f * 9.0f, strong.particle.y, 1e-5f);
    EXPECT_NEAR(3.0f + 0.45f, strong.particle.z, 1e-5f);
}

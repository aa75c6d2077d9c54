/*
 * Drives the ammunition gate through its life: filled from a weapon's row, asked whether it is
 * out, fired, cooled down and reloaded. Time is passed in as plain millisecond numbers, so no test
 * waits or reads a clock. Firing is the central path: it first completes a reload that is due,
 * then judges cooldown and rounds, and only an accepted shot takes ammunition and starts a new
 * cooldown. Each case builds its own gate and overwrites just the fields it is about.
 */
#include <gtest/gtest.h>

#include "ombrix/engine/runtime/AmmoGate.h"
#include "ombrix/engine/runtime/WeaponDescriptors.h"

using ombrix::AmmoGate;

namespace {

// The lookup result is dereferenced unchecked, so the id must belong to an existing row.
AmmoGate GateOf(std::uint32_t id) { return AmmoGate::FromDescriptor(*ombrix::FindWeaponDescriptor(id)); }

}  // namespace

TEST(AmmoGate, StartsFullAndIdleFromItsRow) {
    const AmmoGate zimble = GateOf(4);
    EXPECT_EQ(3u, zimble.rounds);
    EXPECT_EQ(0u, zimble.reserve);
    EXPECT_EQ(1, zimble.infiniteReserve);
    EXPECT_EQ(0, zimble.infiniteMagazine);
    const AmmoGate mark2 = GateOf(2);
    EXPECT_EQ(21u, mark2.rounds);
    EXPECT_EQ(162u, mark2.reserve);
    EXPECT_EQ(2000u, mark2.emptyReloadMs);
}

TEST(AmmoGate, OutOfAmmunitionRule) {
    struct Case {
        std::uint32_t rounds, reserve, reloadMs;
        bool infiniteReserve, infiniteMagazine, out;
    };
    // Rounds in the magazine settle the question at once. With an empty magazine the reload time
    // decides what an infinite reserve is worth: at 3000 ms the weapon still has to reload and
    // counts as out, at 0 ms there is no reload to wait for.
    const Case cases[] = {
        {1, 0, 3000, false, false, false},
        {0, 50, 3000, false, false, true},   // must reload first
        {0, 50, 3000, true, false, true},
        {0, 0, 0, true, false, false},       // the bomb with infinite reserve never runs out
        {0, 0, 0, false, false, true},
        {0, 5, 3000, false, true, false},    // infinite magazine pays from the reserve
        {0, 0, 3000, false, true, true},
        {0, 0, 3000, true, true, false},
    };
    for (const Case& c : cases) {
        AmmoGate gate;
        gate.rounds = c.rounds;
        gate.reserve = c.reserve;
        gate.reloadMs = c.reloadMs;
        gate.infiniteReserve = c.infiniteReserve;
        gate.infiniteMagazine = c.infiniteMagazine;
        SCOPED_TRACE(::testing::Message() << c.rounds << "/" << c.reserve << " reload " << c.reloadMs << " ir "
                                          << c.infiniteReserve << " im " << c.infiniteMagazine);
        EXPECT_EQ(c.out, gate.IsOutOfAmmunition());
    }
}

TEST(AmmoGate, TryFireCostsAndCooldowns) {
    struct Case {
        const char* name;
        std::uint32_t id;
        bool infiniteReserve, infiniteMagazine;
        std::uint32_t rounds, reserve;
        bool accepted;
        std::uint32_t roundsAfter, reserveAfter;
    };
    const Case cases[] = {
        {"magazine shot", 2, false, false, 5, 10, true, 4, 10},
        {"empty magazine refuses", 2, false, false, 0, 10, false, 0, 10},
        {"bomb with infinite reserve costs nothing", 4, true, false, 3, 0, true, 3, 0},
        {"bomb without reserve spends its throws", 4, false, false, 1, 0, true, 0, 0},
        {"bomb emptied", 4, false, false, 0, 0, false, 0, 0},
        {"infinite magazine pays from reserve", 5, false, true, 0, 4, true, 0, 3},
        {"infinite magazine and reserve costs nothing once empty", 5, true, true, 0, 90, true, 0, 90},
        {"infinite magazine runs the magazine down first", 5, true, true, 2, 90, true, 1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmmoGate gate = GateOf(c.id);
        gate.infiniteReserve = c.infiniteReserve;
        gate.infiniteMagazine = c.infiniteMagazine;
        gate.rounds = c.rounds;
        gate.reserve = c.reserve;
        // An interval of 0 means the row's own time between shots.
        EXPECT_EQ(c.accepted, gate.TryFire(1000, 0));
        EXPECT_EQ(c.roundsAfter, gate.rounds);
        EXPECT_EQ(c.reserveAfter, gate.reserve);
        // A refused shot must not start a cooldown, or holding the trigger on an empty magazine
        // would keep pushing the next shot back.
        EXPECT_EQ(c.accepted, gate.coolingDown != 0);
    }
}

TEST(AmmoGate, CooldownRefusesUntilItsEndAcrossTheClockWrap) {
    AmmoGate gate = GateOf(3);  // 192 ms between shots
    // The row's magazine takes a single round, and this test fires three times.
    gate.magazineSize = 5;
    gate.rounds = 5;
    // 256 ms before the 32-bit clock wraps. The second shot falls at 0xFFFFFFC0 and its cooldown
    // ends at 0x80, a smaller number than its start, so a plain comparison of times would go
    // wrong.
    const std::uint32_t start = 0xFFFFFF00u;
    ASSERT_TRUE(gate.TryFire(start, 0));
    EXPECT_EQ(start + 192, gate.cooldownEndMs);
    EXPECT_FALSE(gate.TryFire(start + 191, 0));
    EXPECT_TRUE(gate.TryFire(start + 192, 0));
    // A given interval replaces the row's.
    EXPECT_TRUE(gate.TryFire(start + 192 + 192, 550) && gate.cooldownEndMs == start + 384 + 550);
}

TEST(AmmoGate, ReloadCompletesWhenDueAndFillsFromTheReserve) {
    AmmoGate gate = GateOf(2);
    gate.rounds = 4;
    gate.reserve = 10;
    gate.reloading = 1;
    gate.reloadStartMs = 100;
    gate.reloadDurationMs = 3000;
    // One millisecond before 100 + 3000: a reload under way blocks the shot although 4 rounds are
    // left.
    EXPECT_FALSE(gate.TryFire(3099, 0));
    EXPECT_EQ(4u, gate.rounds);
    gate.infiniteReserve = 0;
    ASSERT_TRUE(gate.TryFire(3100, 0));  // the due reload completes first, then the shot
    // The magazine of 21 has room for 17 but the reserve gives only 10: 4 + 10 = 14, less the shot
    // makes 13.
    EXPECT_EQ(13u, gate.rounds);
    EXPECT_EQ(0u, gate.reserve);
    EXPECT_EQ(0, gate.reloading);

    AmmoGate infinite = GateOf(3);
    infinite.rounds = 0;
    infinite.reloading = 1;
    infinite.reloadStartMs = 0;
    infinite.reloadDurationMs = 2550;
    infinite.CompleteReloadIfDue(2550);
    EXPECT_EQ(1u, infinite.rounds);
    EXPECT_EQ(60u, infinite.reserve);
}

TEST(AmmoGate, ReloadPossibilityAndLength) {
    AmmoGate gate = GateOf(2);
    EXPECT_FALSE(gate.CanReload());  // full
    gate.rounds = 0;
    EXPECT_TRUE(gate.CanReload());
    // An empty magazine takes the row's separate, shorter time; with 7 rounds left the ordinary
    // 3000 ms applies.
    EXPECT_EQ(2000u, gate.ReloadDurationFor());
    gate.rounds = 7;
    EXPECT_EQ(3000u, gate.ReloadDurationFor());
    gate.infiniteReserve = 0;
    gate.reserve = 0;
    EXPECT_FALSE(gate.CanReload());
    gate.reserve = 1;
    gate.infiniteMagazine = 1;
    // Neither the 7 rounds nor the reserve stands in the way here: an infinite magazine alone
    // rules out reloading.
    EXPECT_FALSE(gate.CanReload());
    EXPECT_FALSE(GateOf(4).CanReload());
}

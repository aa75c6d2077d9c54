/*
 * Tests how a landed bomb draws peds to points around it by giving them a task, and when that hold
 * ends. Passes are 250 ms apart; a ped must suit by state, area and distance, then have clear
 * sight, and only then is the task pool asked and a task made and handed over. A lure keeps the
 * ped's handle and the bomb's serial, and later updates check it again. On release the ped's task
 * slot is touched only if it still holds the lure's own task with its target unchanged.
 */
#include <gtest/gtest.h>

#include <set>

#include "ombrix/engine/zimble/ZimbleRules.h"
#include "tests/host/engine/zimble/ZimbleTestWorld.h"

namespace {

using zimbletest::TestWorld;

std::size_t HeldLures(const ombrix::ZimbleBombWorld& world) {
    std::size_t n = 0;
    // A lure entry is empty when its ped handle is -1.
    for (const ombrix::ZimbleLure& l : world.lures) n += l.pedHandle != -1 ? 1 : 0;
    return n;
}

TEST(ZimbleLurePoint, GoldenAngleAroundTheBomb) {
    // The point depends only on ped handle, bomb serial and bomb position, so other tests can
    // compute it again and compare. Here the offset has a length of 1.08, since 0.358381² +
    // 1.018805² is about 1.1664, and the point lies 0.03 above the bomb.
    const game::RwV3d p = ombrix::ZimbleLurePoint(0x1234, 1000, {10, 20, 30});
    EXPECT_NEAR(p.x - 10, 0.358381f, 2e-5);
    EXPECT_NEAR(p.y - 20, -1.018805f, 2e-5);
    EXPECT_NEAR(p.z - 30, 0.03f, 2e-5);
}

TEST(ZimbleLures, SendsSixPedsPerPassToTheDancingBombButNeverItsThrower) {
    TestWorld t;
    const ombrix::ZimbleBomb& bomb = t.Landed(0, {0, 0, 0.17f}, 1000);
    // Closer to the bomb than the other peds, so the thrower would be an early choice if it were
    // not excluded.
    t.game.Ped(t.thrower).position = {2, 0, 0};
    std::vector<std::int32_t> peds;
    for (int i = 0; i < 8; ++i) peds.push_back(t.game.AddPed({3.0f + static_cast<float>(i), 1, 0}));

    t.world.Update(1000, 0.016f);
    // The pass stops at six of the eight suitable peds, leaving two for the next one.
    EXPECT_EQ(HeldLures(t.world), 6u);
    EXPECT_EQ(t.game.taskProbes, 6u);
    EXPECT_EQ(t.game.Ped(t.thrower).taskSlot1, nullptr);
    const ombrix::ZimblePed& first = t.game.Ped(peds[0]);
    ASSERT_NE(first.taskSlot1, nullptr);
    const game::RwV3d point = ombrix::ZimbleLurePoint(first.handle, bomb.serial, bomb.position);
    EXPECT_EQ(t.game.Task(first.taskSlot1)->view.target.x, point.x);
    EXPECT_EQ(t.world.lures[0].bombSerial, bomb.serial);
    // The sight line runs from the ped to the point, both 0.4 up, skipping the ped.
    EXPECT_EQ(t.game.ignoredDuringTests.back(), static_cast<void*>(t.game.PedPointer(peds[5])));

    // 249 ms after the first pass nothing may be added; at 250 ms the remaining two are sent.
    t.world.Update(1249, 0.016f);
    EXPECT_EQ(HeldLures(t.world), 6u);
    t.world.Update(1250, 0.016f);
    EXPECT_EQ(HeldLures(t.world), 8u);
    std::set<std::int32_t> handles;
    for (const ombrix::ZimbleLure& l : t.world.lures) {
        if (l.pedHandle != -1) handles.insert(l.pedHandle);
    }
    // The set drops duplicates, so eight handles mean that no ped fills two lures. Eight tasks
    // made mean that the first six were not given new ones.
    EXPECT_EQ(handles.size(), 8u);
    EXPECT_EQ(t.game.tasksMade, 8u);
}

TEST(ZimbleLures, PassesOverPedsThatMustNotBeSent) {
    struct Case {
        const char* name;
        void (*spoil)(ombrix::ZimblePed&);
        std::uint8_t area;
        bool lured;
    };
    // Each spoiler breaks a single condition on a ped that would otherwise be lured, as the plain
    // case shows. Area 13 counts as being in the bomb's area.
    const Case cases[] = {
        {"plain", nullptr, 0, true},
        {"area 13", nullptr, 13, true},
        {"another area", nullptr, 4, false},
        {"busy 0x01", [](ombrix::ZimblePed& p) { p.flags46D = 0x01; }, 0, false},
        {"thrown", [](ombrix::ZimblePed& p) { p.flags46D = game::ped::kFlagThrown; }, 0, false},
        {"state 2", [](ombrix::ZimblePed& p) { p.charState484 = 2; }, 0, false},
        {"task in slot 0", [](ombrix::ZimblePed& p) { p.taskSlot0 = &p; }, 0, false},
        {"dead", [](ombrix::ZimblePed& p) { p.health = 0; }, 0, false},
        {"too high", [](ombrix::ZimblePed& p) { p.position.z = 4.5f; }, 0, false},
        {"too far", [](ombrix::ZimblePed& p) { p.position.x = 39.1f; }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        t.Landed(0, {0, 0, 0.17f}, 1000);
        const std::int32_t ped = t.game.AddPed({3, 0, 0}, c.area);
        if (c.spoil != nullptr) c.spoil(t.game.Ped(ped));
        t.world.Update(1000, 0.016f);
        EXPECT_EQ(HeldLures(t.world), c.lured ? 1u : 0u);
    }
}

TEST(ZimbleLures, TheNearestBombOfTheRightAreaIsTheTarget) {
    TestWorld t;
    t.Landed(0, {10, 0, 0.17f}, 1000, 11);
    // Only 1 away from the ped, but its owner's area is 5, so it is passed over. Of the others,
    // serial 13 at distance 3 beats serial 11 at distance 7.
    t.Landed(1, {4, 0, 0.17f}, 1000, 12).ownerArea = 5;
    t.Landed(2, {6, 0, 0.17f}, 1000, 13);
    t.game.AddPed({3, 0, 0});
    t.world.Update(1000, 0.016f);
    EXPECT_EQ(t.world.lures[0].bombSerial, 13u);
}

TEST(ZimbleLures, ShortagesEndThePassAndBlockedSightSkipsThePed) {
    TestWorld blocked;
    blocked.Landed(0, {0, 0, 0.17f}, 1000);
    blocked.game.planes.push_back({{1, 0, 0}, 2.5f});  // a wall between the ped and the bomb
    blocked.game.AddPed({3, 0, 0});
    blocked.world.Update(1000, 0.016f);
    EXPECT_EQ(HeldLures(blocked.world), 0u);
    // Sight is tested before the task pool is asked, so a blocked ped costs no probe.
    EXPECT_EQ(blocked.game.taskProbes, 0u);

    TestWorld poolShort;
    poolShort.Landed(0, {0, 0, 0.17f}, 1000);
    poolShort.game.taskPoolRoom = 11;
    poolShort.game.AddPed({3, 0, 0});
    poolShort.game.AddPed({3, 1, 0});
    poolShort.world.Update(1000, 0.016f);
    // Two peds are suitable but there is a single probe: a short pool ends the pass instead of
    // trying the next ped.
    EXPECT_EQ(poolShort.game.taskProbes, 1u);
    EXPECT_EQ(poolShort.game.tasksMade, 0u);

    TestWorld noBlock;
    noBlock.Landed(0, {0, 0, 0.17f}, 1000);
    noBlock.game.taskBlocksRunOut = true;
    noBlock.game.AddPed({3, 0, 0});
    noBlock.world.Update(1000, 0.016f);
    EXPECT_EQ(HeldLures(noBlock.world), 0u);
    // If no task can be allocated, nothing is handed to the game and no lure is recorded.
    EXPECT_TRUE(noBlock.game.taskSettings.empty());
}

TEST(ZimbleLures, ATaskTheGameDidNotKeepIsForgotten) {
    TestWorld t;
    t.Landed(0, {0, 0, 0.17f}, 1000);
    t.game.refuseTasks = true;
    t.game.AddPed({3, 0, 0});
    t.world.Update(1000, 0.016f);
    EXPECT_EQ(t.game.tasksMade, 1u);
    // The slot is read back after the handover, and a lure whose task is not there is given up at
    // once.
    EXPECT_EQ(HeldLures(t.world), 0u);
    EXPECT_EQ(t.game.taskSettings.size(), 1u);  // handed over once, never taken back
}

TEST(ZimbleLures, KeepOrRelease) {
    struct Case {
        const char* name;
        void (*change)(TestWorld&, std::int32_t ped);
        std::uint32_t now;
        bool held;
        bool aborted;
        bool slotCleared;
    };
    // A lure can end in two ways. If the task is still the lure's own and agrees to stop, it is
    // aborted and the slot cleared; otherwise the lure is forgotten and the slot stays as it was.
    // The fuse case uses 1000 + 8000 = 9000.
    const Case cases[] = {
        {"still dancing", nullptr, 2000, true, false, false},
        {"fuse ran out", nullptr, 9000, false, true, true},
        {"bomb reset", [](TestWorld& t, std::int32_t) { t.world.ResetBomb(t.world.bombs[0]); }, 2000, false, true, true},
        {"ped busy", [](TestWorld& t, std::int32_t p) { t.game.Ped(p).flags46D = 0x01; }, 2000, false, true, true},
        {"ped died", [](TestWorld& t, std::int32_t p) { t.game.Ped(p).health = 0; }, 2000, false, true, true},
        {"game replaced the task", [](TestWorld& t, std::int32_t p) { t.game.Ped(p).taskSlot1 = &t; }, 2000, false,
         false, false},
        {"task was redirected", [](TestWorld& t, std::int32_t p) {
             // The moved target marks the task as no longer the lure's, so even the ped's death
             // must not abort it.
             t.game.Task(t.game.Ped(p).taskSlot1)->view.target.x += 1.0f;
             t.game.Ped(p).health = 0;
         }, 2000, false, false, false},
        {"task refuses to stop", [](TestWorld& t, std::int32_t p) {
             // The ped is dead and the lure ends, but a task that refuses to abort must stay in
             // the slot.
             t.game.Task(t.game.Ped(p).taskSlot1)->agreesToAbort = false;
             t.game.Ped(p).health = 0;
         }, 2000, false, false, false},
        {"ped gone", [](TestWorld& t, std::int32_t p) { t.game.RemovePed(p); }, 2000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        t.Landed(0, {0, 0, 0.17f}, 1000);
        const std::int32_t ped = t.game.AddPed({3, 0, 0});
        t.world.Update(1000, 0.016f);
        // Saved while the ped still holds it, because the change or the release may empty or
        // replace the slot.
        void* task = t.game.Ped(ped).taskSlot1;
        ASSERT_NE(task, nullptr);
        if (c.change != nullptr) c.change(t, ped);
        // Read after the change, so in the replaced case it is the new pointer that must survive
        // the update.
        void* slotBefore = t.game.Ped(ped).taskSlot1;
        t.world.Update(c.now, 0.016f);
        EXPECT_EQ(t.world.lures[0].pedHandle != -1, c.held);
        EXPECT_EQ(t.game.Task(task)->aborted, c.aborted);
        if (c.slotCleared) {
            EXPECT_EQ(t.game.Ped(ped).taskSlot1, nullptr);
        } else if (c.held || c.change != nullptr) {
            EXPECT_EQ(t.game.Ped(ped).taskSlot1, slotBefore);
        }
    }
}

}  // namespace

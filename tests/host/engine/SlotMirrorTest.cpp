/*
 * Checks how a weapon's own ammunition is shown in the game's weapon slot and how the slot's
 * changes come back. One direction turns the ammunition gate, a throw's timing and the clock into
 * clip, total, state and timer. The other moves rounds the game added to the slot over to the
 * weapon saved from it, and limits what is restored later.
 */
#include <gtest/gtest.h>

#include "ombrix/engine/runtime/SlotMirror.h"
#include "ombrix/engine/runtime/WeaponDescriptors.h"

using ombrix::AmmoGate;
using ombrix::ComputeSlotValues;
using ombrix::SavedWeapon;
using ombrix::ThrowTiming;

// The total is rounds plus reserve, 21 + 162 = 183 in the first case, and both numbers are raised
// to at least 1.
TEST(SlotMirror, ClipAndTotalNeverShowZero) {
    struct Case {
        std::uint32_t id;
        bool infiniteReserve;
        std::uint32_t rounds, reserve;
        std::uint32_t clip, total;
    };
    const Case cases[] = {
        {2, false, 21, 162, 21, 183},
        {2, false, 0, 0, 1, 1},
        {2, true, 5, 0, 5, 5 + 162},  // infinite reserve shows the row's reserve
        {9, true, 1, 0, 1, 1 + 9},
        {4, true, 3, 0, 3, 3 + 3},    // the bomb: the magazine stands in for the empty reserve
        {4, false, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.rounds << "/" << c.reserve);
        AmmoGate gate = AmmoGate::FromDescriptor(*ombrix::FindWeaponDescriptor(c.id));
        gate.infiniteReserve = c.infiniteReserve;
        gate.rounds = c.rounds;
        gate.reserve = c.reserve;
        // The time, 777, matters to the timer alone, so any value would do here.
        const ombrix::SlotValues v = ComputeSlotValues(gate, ThrowTiming{}, 777);
        EXPECT_EQ(c.clip, v.clip);
        EXPECT_EQ(c.total, v.total);
        EXPECT_EQ(c.total, ombrix::HostAmmunitionToGive(gate));
    }
}

// The phases are added without removing the earlier ones, which shows their rank: a reload (400 +
// 3000) beats a throw (100 + 2900), a throw beats the cooldown's end at 620, and with nothing
// running the timer is the current time.
TEST(SlotMirror, StateAndTimerFollowTheRunningPhase) {
    AmmoGate gate = AmmoGate::FromDescriptor(*ombrix::FindWeaponDescriptor(2));
    EXPECT_EQ(0u, ComputeSlotValues(gate, {}, 500).state);
    EXPECT_EQ(500u, ComputeSlotValues(gate, {}, 500).timer);
    gate.coolingDown = 1;
    gate.cooldownEndMs = 620;
    EXPECT_EQ(1u, ComputeSlotValues(gate, {}, 500).state);
    EXPECT_EQ(620u, ComputeSlotValues(gate, {}, 500).timer);
    EXPECT_EQ(100u + 2900u, ComputeSlotValues(gate, ThrowTiming{true, 100, 2900}, 500).timer);
    gate.reloading = 1;
    gate.reloadStartMs = 400;
    gate.reloadDurationMs = 3000;
    EXPECT_EQ(3400u, ComputeSlotValues(gate, ThrowTiming{true, 100, 2900}, 500).timer);
}

// The pick-up is the slot's total less what was last mirrored: 213 - 183 = 30 rounds, so a saved
// 100 becomes 130 with its clip untouched. An empty slot takes the host type, 23, and a clip of at
// most clipSize: 17 of 30, but 5 of 5. Totals stop at 99999; the last case would wrap to 84 if the
// 100 were added in 32 bits before the limit is applied.
TEST(SlotMirror, PickedUpRoundsGoToThePreviousWeapon) {
    struct Case {
        const char* name;
        SavedWeapon before;
        std::uint32_t slotTotal, lastMirrored, clipSize;
        SavedWeapon after;
    };
    const Case cases[] = {
        {"nothing added", {22, 17, 100, 2}, 183, 183, 17, {22, 17, 100, 2}},
        {"slot lower than mirrored", {22, 17, 100, 2}, 150, 183, 17, {22, 17, 100, 2}},
        {"added to the saved pistol", {22, 17, 100, 2}, 213, 183, 17, {22, 17, 130, 2}},
        {"empty slot becomes the host type", {0, 0, 0, 4}, 213, 183, 17, {23, 17, 30, 4}},
        {"small pick-up into an empty slot", {0, 0, 0, 4}, 188, 183, 17, {23, 5, 5, 4}},
        {"saturates", {22, 17, 99990, 2}, 283, 183, 17, {22, 17, 99999, 2}},
        {"saturates without wrapping", {22, 17, 0xFFFFFFF0u, 2}, 283, 183, 17, {22, 17, 99999, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedWeapon saved = c.before;
        // The slot's total comes back in all cases, also when nothing was moved.
        EXPECT_EQ(c.slotTotal, ombrix::MovePickedUpRounds(c.slotTotal, c.lastMirrored, 23, c.clipSize, saved));
        EXPECT_EQ(c.after.type, saved.type);
        EXPECT_EQ(c.after.clip, saved.clip);
        EXPECT_EQ(c.after.total, saved.total);
        EXPECT_EQ(c.after.activeSlot, saved.activeSlot);
    }
}

TEST(SlotMirror, RestoredSlotAndClip) {
    EXPECT_EQ(0u, ombrix::SelectableSlot(13));
    EXPECT_EQ(0u, ombrix::SelectableSlot(255));
    EXPECT_EQ(12u, ombrix::SelectableSlot(12));
    EXPECT_EQ(17u, ombrix::RestoredClip(SavedWeapon{22, 17, 100, 2}));
    // The saved clip says 17, but a clip cannot hold more than the 4 rounds in total.
    EXPECT_EQ(4u, ombrix::RestoredClip(SavedWeapon{22, 17, 4, 2}));
}

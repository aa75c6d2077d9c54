/*
 * Checks the ammunition rules and the slot bookkeeping of the two weapon profiles on plain values,
 * with no game running. The magazine tests set up a state, start a reload or a cooldown, and drive
 * it by passing clock readings to Update, so time moves only as the test says. The slot tests feed
 * small view structs to functions that work out what the game's weapon slot shows, what the
 * player's earlier weapon is owed, and what a save holds. Both halves share MagazineState: the
 * slot values are computed from the same rounds, reserve and timers that the magazine functions
 * change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumvex/LumvexProfile.h"
#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/inventory/Magazine.h"
#include "vorthen/VorthenProfile.h"

using namespace slotweapon;

namespace {

// Sets just the three ammunition fields; the timers and the reloading, coolingDown and noReload
// flags keep their defaults until a test sets them.
MagazineState Ammo(std::uint32_t rounds, std::uint32_t reserve, bool infinite) {
    MagazineState a;
    a.rounds = rounds;
    a.reserve = reserve;
    a.infiniteReserve = infinite ? 1 : 0;
    return a;
}

}  // namespace

TEST(MagazineTest, ReloadCompletesByTimeAndMovesWhatTheReserveHas) {
    struct Case {
        std::uint32_t rounds, reserve;
        bool infinite;
        std::uint32_t wantRounds, wantReserve;
    };
    // A reload moves the smaller of the free room and the reserve. With a capacity of 20, 10
    // rounds leave room for 10 but the reserve has 5, giving 15 and 0; 19 rounds take just 1 of 7,
    // leaving 6. An infinite reserve fills the magazine and its stored count, 0 here, is not
    // reduced.
    for (const Case& c : {Case{10, 5, false, 15, 0}, Case{0, 100, false, 20, 80}, Case{3, 0, true, 20, 0},
                          Case{19, 7, false, 20, 6}}) {
        MagazineState a = Ammo(c.rounds, c.reserve, c.infinite);
        BeginReload(a, 1000, lumvex::kProfile);
        // The reload began at 1000 and lasts 3000 ms, so 3999 is the last reading that must leave
        // it running and 4000, the exact end, already completes it. Update returns true on the
        // call that completes the reload, which lets a caller react to it once.
        EXPECT_FALSE(a.Update(3999, 20)) << "not yet";
        EXPECT_TRUE(a.Update(4000, 20));
        EXPECT_EQ(a.rounds, c.wantRounds);
        EXPECT_EQ(a.reserve, c.wantReserve);
        EXPECT_EQ(a.reloading, 0);
        EXPECT_FALSE(a.Update(5000, 20)) << "completes once";
    }
}

TEST(MagazineTest, TimesAcrossTheClockWrapStillPass) {
    MagazineState a = Ammo(2, 12, true);
    a.coolingDown = 1;
    // The millisecond clock is 32 bits wide and starts again at zero. The reading 0xFFFFFFF0 lies
    // 32 ms before this end time, yet it is the larger number, so a plain "now >= until" would end
    // the cooldown too early. The comparison has to go by the wrapped difference.
    a.cooldownUntilMs = 0x00000010;  // just after the wrap
    a.Update(0xFFFFFFF0u, 2);
    EXPECT_EQ(a.coolingDown, 1) << "before the wrap it has not passed";
    a.Update(0x00000010, 2);
    EXPECT_EQ(a.coolingDown, 0);

    BeginReload(a, 0xFFFFF000u, vorthen::kProfile);
    // The magazine is emptied after the reload has begun. Ending with 2 rounds shows that the
    // amount to load is worked out at completion, from the rounds present then, and not fixed by
    // BeginReload.
    a.rounds = 0;
    EXPECT_TRUE(a.Update(0xFFFFF000u + 3000, 2));
    EXPECT_EQ(a.rounds, 2u);
}

TEST(MagazineTest, EachWeaponsRuleForStartingAReload) {
    struct Case {
        const SlotWeaponProfile* profile;
        MagazineState ammo;
        bool coolingDown;
        bool want;
    };
    // The columns are profile, ammunition, coolingDown and the expected answer. Vorthen needs an
    // empty magazine and no running cooldown; Lumvex needs fewer than 20 rounds and ignores the
    // cooldown. Both need something to load, where an infinite reserve counts even if its stored
    // number is 0.
    const Case cases[] = {
        {&vorthen::kProfile, Ammo(1, 12, true), false, false},   // VorthenGun ignores R with a round left
        {&vorthen::kProfile, Ammo(0, 12, false), false, true},
        {&vorthen::kProfile, Ammo(0, 12, false), true, false},   // not during the shot interval
        {&vorthen::kProfile, Ammo(0, 0, false), false, false},   // nothing to load
        {&vorthen::kProfile, Ammo(0, 0, true), false, true},
        {&lumvex::kProfile, Ammo(19, 5, false), false, true},    // Lumvex whenever not full
        {&lumvex::kProfile, Ammo(19, 5, false), true, true},
        {&lumvex::kProfile, Ammo(20, 5, false), false, false},
        {&lumvex::kProfile, Ammo(3, 0, false), false, false},
    };
    for (const Case& c : cases) {
        MagazineState a = c.ammo;
        a.coolingDown = c.coolingDown ? 1 : 0;
        EXPECT_EQ(ReloadMayStart(a, *c.profile), c.want) << c.profile->moduleWord << " " << a.rounds;
        // Repeats each case with a reload already running. A second start would set a new end time
        // and put off the completion, so the answer must be false even where it was true just
        // before.
        a.reloading = 1;
        EXPECT_FALSE(ReloadMayStart(a, *c.profile)) << "never twice";
    }
}

TEST(MagazineTest, RefillKeepsTheSettingsFlags) {
    MagazineState a = Ammo(0, 3, false);
    a.noReload = 1;
    a.reloading = 1;
    a.coolingDown = 1;
    // A refill sets the profile's full counts, 2 and 12 for Vorthen, and drops a running reload
    // and cooldown, so no old timer can act on the fresh magazine. noReload and infiniteReserve
    // are settings rather than ammunition state and have to survive it.
    RefillMagazine(a, vorthen::kProfile);
    EXPECT_EQ(a.rounds, 2u);
    EXPECT_EQ(a.reserve, 12u);
    EXPECT_EQ(a.reloading, 0);
    EXPECT_EQ(a.coolingDown, 0);
    EXPECT_EQ(a.noReload, 1);
    EXPECT_EQ(a.infiniteReserve, 0);
}

TEST(CarrierSlotTest, TheGameNeverSeesAnEmptyWeapon) {
    MagazineState a = Ammo(0, 0, false);
    // Clip and total are raised to at least 1 although the magazine and the reserve are both
    // empty. With no reload or cooldown running, the timer is simply the current time, 500.
    const CarrierSlotValues v = ComputeCarrierSlot(vorthen::kProfile, a, false, 500);
    EXPECT_EQ(v.clip, 1u);
    EXPECT_EQ(v.total, 1u);
    EXPECT_EQ(v.timer, 500u);
    // An infinite reserve shows the weapon's full reserve.
    const CarrierSlotValues inf = ComputeCarrierSlot(lumvex::kProfile, Ammo(7, 0, true), false, 0);
    EXPECT_EQ(inf.clip, 7u);
    // The total is rounds plus reserve. The stored reserve is 0, but the infinite flag puts
    // Lumvex's full 160 in its place: 7 + 160 = 167.
    EXPECT_EQ(inf.total, 167u);
}

TEST(CarrierSlotTest, SlotStateAndTimerByWeapon) {
    struct Case {
        const SlotWeaponProfile* profile;
        bool reloading, coolingDown, presented;
        std::uint32_t state, timer;
    };
    // A running reload takes precedence over a cooldown, so the second row shows the reload's end,
    // 900, and not 700. State 1 goes with a cooldown alone. State 2 appears just for a Lumvex
    // reload that is not presented; Vorthen reports 0 for a reload either way. With neither
    // running, the timer is the current time, 100.
    const Case cases[] = {
        {&vorthen::kProfile, false, true, false, 1, 700},
        {&vorthen::kProfile, true, true, false, 0, 900},
        {&vorthen::kProfile, true, false, true, 0, 900},
        {&lumvex::kProfile, true, false, false, 2, 900},
        {&lumvex::kProfile, true, false, true, 0, 900},
        {&lumvex::kProfile, false, true, false, 1, 700},
        {&lumvex::kProfile, false, false, false, 0, 100},
    };
    for (const Case& c : cases) {
        MagazineState a = Ammo(1, 1, false);
        a.reloading = c.reloading;
        a.coolingDown = c.coolingDown;
        a.cooldownUntilMs = 700;
        a.reloadDoneAtMs = 900;
        const CarrierSlotValues v = ComputeCarrierSlot(*c.profile, a, c.presented, 100);
        EXPECT_EQ(v.state, c.state) << c.profile->moduleWord << c.reloading << c.coolingDown << c.presented;
        EXPECT_EQ(v.timer, c.timer);
    }
}

TEST(CarrierSlotTest, PickedUpRoundsGoToThePreviousWeapon) {
    // An empty slot: ten shotgun rounds create a weapon with the clip capped at seven.
    PreviousWeapon prev;
    // synced is the game total as last seen. The gain is the new total minus synced, here 24 - 14
    // = 10, and synced then moves to 24 so that the same rounds are not credited again by the next
    // call.
    std::uint32_t synced = 14;
    EXPECT_EQ(PreservePickedUpRounds(prev, synced, 24, vorthen::kProfile), 10u);
    EXPECT_EQ(prev.type, 27u);
    EXPECT_EQ(prev.clip, 7u);
    EXPECT_EQ(prev.total, 10u);
    EXPECT_EQ(synced, 24u);

    // An existing weapon keeps its type and clip; totals stop at 99999, also past 32 bits.
    prev = {22, 17, 99990, 2};
    synced = 100;
    EXPECT_EQ(PreservePickedUpRounds(prev, synced, 150, lumvex::kProfile), 50u);
    EXPECT_EQ(prev.type, 22u);
    EXPECT_EQ(prev.clip, 17u);
    EXPECT_EQ(prev.total, 99999u);
    // synced is 150 after the call above, so this gain is 4294967145 on top of a total that is
    // already close to the 32-bit limit. The result must still be the cap.
    prev.total = 0xFFFFFFF0u;
    PreservePickedUpRounds(prev, synced, 0xFFFFFFFFu, lumvex::kProfile);
    EXPECT_EQ(prev.total, 99999u);

    // A total that went down credits nothing but is remembered.
    prev = {25, 1, 5, 3};
    synced = 40;
    EXPECT_EQ(PreservePickedUpRounds(prev, synced, 12, vorthen::kProfile), 0u);
    EXPECT_EQ(prev.total, 5u);
    EXPECT_EQ(synced, 12u);
}

TEST(CarrierSlotTest, RestoredSlotsAndClips) {
    EXPECT_EQ(SlotToSelect(3), 3u);
    EXPECT_EQ(SlotToSelect(12), 12u);
    // Slots 0 to 12 are valid. Anything above falls back to slot 0, so a damaged remembered value
    // cannot select a slot that does not exist.
    EXPECT_EQ(SlotToSelect(13), 0u);
    EXPECT_EQ(SlotToSelect(0xFFFFFFFFu), 0u);
    // The restored clip is the smaller of clip and total: a clip of 7 with 3 rounds in all gives
    // 3, while a clip of 2 out of 30 stays 2.
    EXPECT_EQ(RestoredClip({25, 7, 3, 3}), 3u);
    EXPECT_EQ(RestoredClip({25, 2, 30, 3}), 2u);
}

TEST(CarrierSlotTest, PlayBlockingConditions) {
    // The baseline is a state in which play is not blocked. Each check below changes one field of
    // a copy, so a true answer can come from that field alone.
    PlayView free;
    free.pedExists = true;
    free.health = 100.0f;
    EXPECT_FALSE(IsPlayBlocked(free));
    const auto blocked = [&](auto change) {
        PlayView v = free;
        change(v);
        return IsPlayBlocked(v);
    };
    EXPECT_TRUE(blocked([](PlayView& v) { v.pedExists = false; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.health = 0.0f; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.health = -1.0f; }));
    // Comparisons with NaN are false, so a test written as "health <= 0" would let NaN through.
    // The check has to ask for health above zero and block otherwise.
    EXPECT_TRUE(blocked([](PlayView& v) { v.health = std::numeric_limits<float>::quiet_NaN(); }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.pedStateFlags = 0x01; }));
    // Just the lowest bit of the flags blocks; with the other seven set and that one clear, play
    // goes on.
    EXPECT_FALSE(blocked([](PlayView& v) { v.pedStateFlags = 0xFE; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.frontEndMenu = 1; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.blockingByteA = 1; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.blockingByteB = 1; }));
    EXPECT_TRUE(blocked([](PlayView& v) { v.playerBlockingByte = 1; }));
}

TEST(CarrierSlotTest, OnlyOurWeaponIsOurs) {
    const WeaponCallView ours{true, true, true, 27};
    EXPECT_TRUE(IsOurWeapon(ours, vorthen::kProfile));
    EXPECT_FALSE(IsOurWeapon(ours, lumvex::kProfile)) << "another carrier type";
    // Each pass breaks one of the four conditions and leaves the other three true, which proves
    // that all four are needed together.
    for (int field = 0; field < 4; ++field) {
        WeaponCallView v = ours;
        if (field == 0) v.active = false;
        if (field == 1) v.ownerIsCarrier = false;   // another ped's weapon of the same type
        if (field == 2) v.weaponIsCarrierSlot = false;
        if (field == 3) v.weaponType = 25;
        EXPECT_FALSE(IsOurWeapon(v, vorthen::kProfile)) << field;
    }
}

TEST(CarrierSlotTest, HolsterDecisions) {
    // Slot 3 holding type 27 is where Vorthen expects its weapon, so it is kept. Either of the two
    // leading flags turning over puts it away with the slot still unchanged.
    EXPECT_EQ(DecideHolster(true, false, 3, 27, vorthen::kProfile), HolsterCheck::Keep);
    EXPECT_EQ(DecideHolster(false, false, 3, 27, vorthen::kProfile), HolsterCheck::PutAway);
    EXPECT_EQ(DecideHolster(true, true, 3, 27, vorthen::kProfile), HolsterCheck::PutAway);
    // The player switched slots with the game's keys: the chosen slot stays selected.
    EXPECT_EQ(DecideHolster(true, false, 4, 27, vorthen::kProfile), HolsterCheck::PutAwayKeepSlot);
    // Something else took the slot.
    EXPECT_EQ(DecideHolster(true, false, 2, 22, lumvex::kProfile), HolsterCheck::PutAwayKeepSlot);
}

TEST(CarrierSlotTest, SaveWritesThePreviousWeapon) {
    SaveView live;
    live.slot = {27, 1, 2, 14, 12345, {7, 8}};
    live.currentSlot = 3;
    // The save gets the previous weapon's type, clip and total in place of the carrier's, and
    // state and timer are zeroed so that no cooldown of this weapon is written. The carrier's slot
    // 3 was current, so the remembered slot 5 replaces it.
    const SaveView saved = NormalizeForSave(live, {25, 4, 30, 5}, vorthen::kProfile);
    EXPECT_EQ(saved.slot.type, 25u);
    EXPECT_EQ(saved.slot.clip, 4u);
    EXPECT_EQ(saved.slot.total, 30u);
    EXPECT_EQ(saved.slot.state, 0u);
    EXPECT_EQ(saved.slot.timer, 0u);
    EXPECT_EQ(saved.slot.extra[0], 7u) << "the words the save does not concern stay";
    EXPECT_EQ(saved.currentSlot, 5u);

    // Another slot current: it stays; a remembered slot that is not a slot never reaches the save.
    live.currentSlot = 4;
    EXPECT_EQ(NormalizeForSave(live, {0, 0, 0, 1}, vorthen::kProfile).currentSlot, 4u);
    live.currentSlot = 3;
    // 200 is outside the slot range and becomes 0, the same fallback that SlotToSelect gives.
    EXPECT_EQ(NormalizeForSave(live, {0, 0, 0, 200}, vorthen::kProfile).currentSlot, 0u);
    EXPECT_EQ(NormalizeForSave(live, {0, 0, 0, 200}, vorthen::kProfile).slot.type, 0u);
}

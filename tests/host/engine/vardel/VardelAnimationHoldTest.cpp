/*
 * Checks how a victim's other animations are pushed down, frozen and later restored around a hit
 * animation. The victim's savedAnimations slots carry the old values from one call to the next:
 * pushing down or freezing fills them, restoring reads and empties them, and a separate call frees
 * those whose association has left the clump. The code under test reaches associations only
 * through a table of functions, which here lead to a plain list in memory.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "ombrix/engine/vardel/hitanim/VardelAnimationHold.h"

using namespace ombrix;

namespace {

// A clump's association list in the game's order, each with the values the hold touches.
struct FakeAssociation {
    game::CAnimBlendHierarchy* hierarchy;
    std::uint16_t flags;
    VardelAssociationValues values;
};
struct FakeClump {
    // A deque keeps its elements in place when it grows at the end, so the pointers in list and in
    // the tests stay valid; a vector would move them.
    std::deque<FakeAssociation> storage;
    std::vector<FakeAssociation*> list;

    game::CAnimBlendAssociation* Add(std::uint16_t flags, VardelAssociationValues values, std::uintptr_t hierarchy = 1) {
        // The hierarchy is a made-up address, 16 by default and 144 for the hit; the fake hands it
        // out but never reads through it.
        storage.push_back({reinterpret_cast<game::CAnimBlendHierarchy*>(hierarchy * 16), flags, values});
        list.push_back(&storage.back());
        return As(&storage.back());
    }
    // Takes the association off the list only. Its storage stays, so a test can still hold the
    // pointer.
    void Remove(game::CAnimBlendAssociation* a) { std::erase(list, Of(a)); }
    static game::CAnimBlendAssociation* As(FakeAssociation* a) { return reinterpret_cast<game::CAnimBlendAssociation*>(a); }
    static FakeAssociation* Of(const game::CAnimBlendAssociation* a) {
        return reinterpret_cast<FakeAssociation*>(const_cast<game::CAnimBlendAssociation*>(a));
    }
    game::RpClump* Clump() { return reinterpret_cast<game::RpClump*>(this); }
};
FakeClump* clumpOf(game::RpClump* c) { return reinterpret_cast<FakeClump*>(c); }
// The function for the next association is not told the clump, so the one for the first stores it
// here; a walk has to begin with that one.
FakeClump* current = nullptr;

const VardelAssociationAccess kAccess = {
    [](game::RpClump* c) -> game::CAnimBlendAssociation* {
        current = clumpOf(c);
        return current->list.empty() ? nullptr : FakeClump::As(current->list.front());
    },
    [](game::CAnimBlendAssociation* a) -> game::CAnimBlendAssociation* {
        auto& l = current->list;
        // Writing i + 1 < size keeps an empty list from wrapping below zero. The last association,
        // or one not on the list, gives null.
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            if (l[i] == FakeClump::Of(a)) return FakeClump::As(l[i + 1]);
        return nullptr;
    },
    [](const game::CAnimBlendAssociation* a) { return FakeClump::Of(a)->hierarchy; },
    [](const game::CAnimBlendAssociation* a) { return FakeClump::Of(a)->flags; },
    [](const game::CAnimBlendAssociation* a) { return FakeClump::Of(a)->values; },
    [](game::CAnimBlendAssociation* a, const VardelAssociationValues& v) {
        // Only speed, blend amount and blend delta are written back; the other two values stay as
        // they were added.
        FakeAssociation* f = FakeClump::Of(a);
        f->values.speed = v.speed;
        f->values.blendAmount = v.blendAmount;
        f->values.blendDelta = v.blendDelta;
    },
};

}  // namespace

TEST(VardelAnimationHoldTest, WithAllSixtyFourSlotsTakenTheNextAssociationIsNotPushedDown) {
    auto victim = std::make_unique<VardelVictim>();
    FakeClump clump;
    game::CAnimBlendAssociation* hit = clump.Add(0x0005, {0.0f, 1.0f, 0.0f, 0, 0}, 9);
    std::vector<game::CAnimBlendAssociation*> others;
    // One more than the 64 slots can hold, so the last of these finds no slot.
    for (int i = 0; i < 65; ++i) others.push_back(clump.Add(0x0001, {1.0f, 0.7f, 1.0f, 0, i}));
    game::CAnimBlendAssociation* foreign = clump.Add(0x8001, {1.0f, 0.9f, 1.0f, 0, 99});

    PushDownVardelAssociations(*victim, kAccess, clump.Clump(), hit);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(0.0001f, FakeClump::Of(others[i])->values.blendAmount) << i;
    EXPECT_EQ(0.7f, FakeClump::Of(others[64])->values.blendAmount);  // unsaved, so untouched
    EXPECT_EQ(0.9f, FakeClump::Of(foreign)->values.blendAmount);
    EXPECT_EQ(1.0f, FakeClump::Of(hit)->values.blendAmount);

    // The first flag asks for a restore, which brings the saved 0.7 back and leaves the slots
    // empty for the next hit.
    HoldVardelAssociations(*victim, kAccess, clump.Clump(), hit, true, false);
    for (int i = 0; i < 65; ++i) {
        EXPECT_EQ(0.7f, FakeClump::Of(others[i])->values.blendAmount) << i;
        EXPECT_EQ(1.0f, FakeClump::Of(others[i])->values.blendDelta) << i;
    }
    for (const VardelSavedAnimation& s : victim->savedAnimations) EXPECT_EQ(nullptr, s.association);
}

TEST(VardelAnimationHoldTest, FreezeAndRestoreOnlyWhatIsStillOnTheClump) {
    auto victim = std::make_unique<VardelVictim>();
    FakeClump clump;
    game::CAnimBlendAssociation* hit = clump.Add(0x0005, {0.0f, 1.0f, 0.0f, 0, 0}, 9);
    game::CAnimBlendAssociation* walk = clump.Add(0x0001, {1.2f, 1.0f, 2.0f, 0, 0});
    // Its lowest flag bit is clear, unlike in walk and gone, so the freeze passes it by and its
    // speed stays 1.
    game::CAnimBlendAssociation* idle = clump.Add(0x0000, {1.0f, 0.5f, 1.0f, 0, 3});  // not playing
    game::CAnimBlendAssociation* gone = clump.Add(0x0001, {1.0f, 1.0f, 1.0f, 0, 5});

    // There was no push down before this, so the freeze itself has to save walk and gone before it
    // zeroes them.
    HoldVardelAssociations(*victim, kAccess, clump.Clump(), hit, false, false);
    EXPECT_EQ(0.0f, FakeClump::Of(walk)->values.speed);
    EXPECT_EQ(0.0f, FakeClump::Of(walk)->values.blendDelta);
    EXPECT_EQ(1.0f, FakeClump::Of(idle)->values.speed);
    EXPECT_EQ(1.0f, FakeClump::Of(hit)->values.blendAmount);

    clump.Remove(gone);  // the game dropped it: its slot is freed, its memory never touched
    // Slots are matched against the clump's current list, so this runs before the restore, which
    // could otherwise write to an association the game has dropped.
    FreeVardelSlotsOffClump(*victim, kAccess, clump.Clump());
    int held = 0;
    for (const VardelSavedAnimation& s : victim->savedAnimations) held += s.association != nullptr;
    // The slot left is walk's: gone has just been freed, and neither idle nor the hit was saved.
    EXPECT_EQ(1, held);

    HoldVardelAssociations(*victim, kAccess, clump.Clump(), hit, true, false);
    EXPECT_EQ(1.2f, FakeClump::Of(walk)->values.speed);
    EXPECT_EQ(2.0f, FakeClump::Of(walk)->values.blendDelta);
}

TEST(VardelAnimationHoldTest, ADeadPedFadesInItsLyingAnimationAndOutTheRest) {
    auto victim = std::make_unique<VardelVictim>();
    FakeClump clump;
    game::CAnimBlendAssociation* hit = clump.Add(0x0005, {0.0f, 1.0f, 0.0f, 0, 0}, 9);
    // The last value, 16, is what sets the lying animation apart from the walking one, which has
    // 0.
    game::CAnimBlendAssociation* lying = clump.Add(0x0001, {1.0f, 0.0f, 0.0f, 0, 16});
    game::CAnimBlendAssociation* walking = clump.Add(0x0001, {1.0f, 1.0f, 0.0f, 0, 0});
    PushDownVardelAssociations(*victim, kAccess, clump.Clump(), hit);
    // The second flag marks the ped as dead. The saved blend deltas of 0 are then replaced by 4
    // for the lying animation and -4 for the other.
    HoldVardelAssociations(*victim, kAccess, clump.Clump(), hit, true, true);
    EXPECT_EQ(4.0f, FakeClump::Of(lying)->values.blendDelta);
    // The lying animation started with an amount of 0 but keeps the pushed down 0.0001, so it
    // fades in from there.
    EXPECT_EQ(0.0001f, FakeClump::Of(lying)->values.blendAmount);
    EXPECT_EQ(-4.0f, FakeClump::Of(walking)->values.blendDelta);
}

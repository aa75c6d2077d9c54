/*
 * Checks the rules of the hit animation on plain values: where the clip stands at a given time,
 * how strongly it is blended in, when the ped goes back to the game, and how its other animations
 * are put aside. An animation is put aside in steps that share a slot: find, claim, hold or push
 * down, then restore, which also empties the slot. The association pointers are made-up addresses,
 * good for comparing and not for reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ombrix/engine/vardel/hitanim/VardelHitAnimationRules.h"
#include "ombrix/engine/vardel/hitanim/VardelSavedAnimations.h"

using namespace ombrix;

TEST(VardelHitAnimationRulesTest, TimeBlendAndFlags) {
    EXPECT_FLOAT_EQ(0.25f, VardelHitElapsed(1250, 1000));
    EXPECT_FLOAT_EQ(-0.01f, VardelHitElapsed(990, 1000));  // wraps as a signed difference
    EXPECT_FLOAT_EQ(0.25f, VardelHitCurrentTime(0.25f, 1.2f));
    EXPECT_FLOAT_EQ(1.199f, VardelHitCurrentTime(5.0f, 1.2f));  // held just short of the end
    EXPECT_FLOAT_EQ(0.05f, VardelHitBlendAmount(0.0f));
    // The blend starts at 0.05 and grows by 14 per second, so 0.05 s gives 0.75. At 0.068 s the
    // sum would be 1.002 and is capped at 1.
    EXPECT_FLOAT_EQ(0.05f + 14.0f * 0.05f, VardelHitBlendAmount(0.05f));
    EXPECT_FLOAT_EQ(1.0f, VardelHitBlendAmount(0.068f));
    EXPECT_EQ(0x0005, VardelHitFlags(0x0000));
    // The low byte is replaced by 0x05 whatever it held. In the high byte bit 0x2000 is cleared
    // and the others are kept.
    EXPECT_EQ(0xDF05, VardelHitFlags(0xFFFF));
    EXPECT_EQ(0x8005, VardelHitFlags(0x80F2));
}

// Both conditions must hold. The cases about flags use 2.0 s on a clip of 1.2 s, so the clip is
// over and the ground test alone decides; the first two cases show that 1.2 s exactly counts as
// over.
TEST(VardelHitAnimationRulesTest, HandOffOnlyOnceTheClipRanOutOnTheGround) {
    struct Case {
        const char* name;
        float zSpeed;
        std::uint8_t f46C, f1C, f46D;
        float elapsed;
        bool handOff;
    } cases[] = {
        {"still, clip over", 0.0f, 0x01, 0, 0, 1.2f, true},
        {"still, clip running", 0.0f, 0x01, 0, 0, 1.19f, false},
        {"falling", -0.03f, 0x01, 0, 0, 2.0f, false},
        {"slow but flagged airborne", 0.01f, 0x00, 0x00, 0x02, 2.0f, false},
        {"airborne flag with contact bit", 0.01f, 0x02, 0x00, 0x02, 2.0f, true},
        {"airborne flag but stuck (bit 3 of +0x1C)", 0.01f, 0x00, 0x08, 0x02, 2.0f, true},
        {"no contact bits, not flagged", 0.01f, 0x00, 0x00, 0x00, 2.0f, true},
    };
    for (const Case& c : cases) {
        const bool grounded = IsVardelVictimGrounded(c.zSpeed, c.f46C, c.f1C, c.f46D);
        EXPECT_EQ(c.handOff, ShouldHandVardelVictimToGame(c.elapsed, 1.2f, grounded)) << c.name;
    }
}

namespace {

// Multiplying by 16 gives distinct, aligned addresses that are not null for any n from 1.
game::CAnimBlendAssociation* Assoc(std::uintptr_t n) { return reinterpret_cast<game::CAnimBlendAssociation*>(n * 16); }
game::CAnimBlendHierarchy* Hier(std::uintptr_t n) { return reinterpret_cast<game::CAnimBlendHierarchy*>(n * 16); }

}  // namespace

TEST(VardelSavedAnimationsTest, SlotsAreFoundByAssociationHierarchyAndIdAndAFullTableLeavesTheRestAlone) {
    auto victim = std::make_unique<VardelVictim>();
    auto& slots = victim->savedAnimations;
    // The search returns a matching slot or else the first free one without claiming it, so an
    // empty table answers 0 and the caller claims the slot itself.
    EXPECT_EQ(0, FindVardelSavedSlot(slots, Assoc(1), Hier(1), 3));
    ClaimVardelSavedSlot(slots[0], Assoc(1), Hier(1), 3);
    EXPECT_EQ(0, FindVardelSavedSlot(slots, Assoc(1), Hier(1), 3));
    EXPECT_EQ(1, FindVardelSavedSlot(slots, Assoc(1), Hier(2), 3));  // same address, another animation
    // Slots 1 to 63 take associations 101 to 163, which is why 163 is found in slot 63 below.
    for (std::uintptr_t i = 1; i < 64; ++i) ClaimVardelSavedSlot(slots[i], Assoc(100 + i), Hier(1), 0);

    // Full: the 65th association gets no slot and is pushed down nowhere (it stays as the game has it).
    EXPECT_EQ(-1, FindVardelSavedSlot(slots, Assoc(500), Hier(1), 0));
    EXPECT_EQ(63, FindVardelSavedSlot(slots, Assoc(163), Hier(1), 0));
    slots[17] = VardelSavedAnimation{};  // an association that left the clump frees its slot
    EXPECT_EQ(17, FindVardelSavedSlot(slots, Assoc(500), Hier(1), 0));
}

TEST(VardelSavedAnimationsTest, HoldPushDownAndRestore) {
    VardelSavedAnimation slot;
    ClaimVardelSavedSlot(slot, Assoc(1), Hier(1), 5);
    VardelAssociationValues a{1.5f, 0.8f, 2.0f, 0, 5};
    HoldVardelAnimation(slot, a);
    EXPECT_EQ(0.0f, a.speed);
    EXPECT_EQ(0.0f, a.blendDelta);
    EXPECT_EQ(0.8f, a.blendAmount);
    PushDownVardelAnimation(slot, a);
    EXPECT_EQ(0.0001f, a.blendAmount);
    // By now the association holds speed 0 and blend 0.0001. Saving those over the first values
    // would leave the animation frozen and invisible after the restore.
    HoldVardelAnimation(slot, a);  // held again: the first saved values stay
    EXPECT_EQ(1.5f, slot.savedSpeed);
    EXPECT_EQ(0.8f, slot.savedBlendAmount);
    EXPECT_EQ(2.0f, slot.savedBlendDelta);

    RestoreVardelAnimation(slot, a, false);
    EXPECT_EQ(1.5f, a.speed);
    EXPECT_EQ(0.8f, a.blendAmount);
    EXPECT_EQ(2.0f, a.blendDelta);
    // The restore leaves the slot free, so it has to be claimed again before the next hold.
    EXPECT_EQ(nullptr, slot.association);

    // Someone else set a speed meanwhile: theirs stays. A speed outside 0..20 is never touched.
    ClaimVardelSavedSlot(slot, Assoc(1), Hier(1), 5);
    a = {1.5f, 0.8f, 2.0f, 0, 5};
    HoldVardelAnimation(slot, a);
    // A held animation has speed 0, so any other value at restore time shows that someone else
    // wrote it.
    a.speed = 0.7f;
    RestoreVardelAnimation(slot, a, false);
    EXPECT_EQ(0.7f, a.speed);
    ClaimVardelSavedSlot(slot, Assoc(1), Hier(1), 5);
    a = {25.0f, 0.8f, 2.0f, 0, 5};
    HoldVardelAnimation(slot, a);
    EXPECT_EQ(25.0f, a.speed);
    EXPECT_EQ(0, slot.speedSaved);
}

// The first value of a case matters as well as the id: 36 fades in with 0 and out with 1.
TEST(VardelSavedAnimationsTest, DeadPedFadesItsLyingAnimationsInAndTheRestOut) {
    struct Case {
        std::uint16_t word;
        std::int32_t id;
        float delta;
    } cases[] = {{0, 15, 4.0f}, {0, 27, 4.0f}, {0, 21, -4.0f}, {0, 14, -4.0f}, {0, 28, -4.0f},
                 {0, 36, 4.0f}, {0, 39, 4.0f}, {1, 36, -4.0f}, {1, 20, -4.0f}, {0, 37, -4.0f}};
    for (const Case& c : cases) {
        VardelSavedAnimation slot;
        ClaimVardelSavedSlot(slot, Assoc(1), Hier(1), c.id);
        VardelAssociationValues a{1.0f, 0.6f, 1.0f, c.word, c.id};
        PushDownVardelAnimation(slot, a);
        a.blendAmount = 0.0f;  // the game faded it out meanwhile
        // For a dead ped the saved 0.6 is not given back. The blend is raised from 0 to 0.0001 and
        // the delta of 4 or -4 takes it from there.
        RestoreVardelAnimation(slot, a, true);
        EXPECT_EQ(c.delta, a.blendDelta) << c.word << " " << c.id;
        EXPECT_EQ(0.0001f, a.blendAmount) << c.id;
    }
}

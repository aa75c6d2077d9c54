/*
 * Plays the hit animation on a fake ped from start to hand-over, with the game's animation calls
 * replaced by lists kept in Clumps. Starting adds an association to the ped's clump; each update
 * then sets its time and blend from the clock and pushes the walk animation down. Once the clip is
 * over and the ped is grounded, the walk gets its values back and the hit fades out. A start that
 * fails or an association that ends is tried again only after the retry time stored in the record.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationGame.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/VardelHitIfpWriter.h"

using namespace ombrix;

namespace {


// The associations of each fake clump (the fake game's clump is its entity), newest first.
struct Assoc {
    game::CAnimBlendHierarchy* hierarchy = nullptr;
    std::uint16_t flags = 0;
    VardelAssociationValues values;
    // No start or update sets a negative time, so -1 would show that the time was never written.
    float time = -1.0f;
    game::AnimationFinishCallback callback = nullptr;
    void* data = nullptr;
};
struct Clumps {
    // A deque keeps its elements in place when it grows at the end, so the pointers in lists and
    // in the fixture stay valid as blends add associations.
    std::deque<Assoc> storage;
    std::map<const void*, std::vector<Assoc*>> lists;
    // The call for the next association receives no clump, so the call for the first one notes it
    // here. A walk therefore has to begin with the first association.
    const void* last = nullptr;
    int blends = 0;
};
Clumps* clumps = nullptr;
Assoc& Of(const game::CAnimBlendAssociation* a) { return *reinterpret_cast<Assoc*>(const_cast<game::CAnimBlendAssociation*>(a)); }
game::CAnimBlendAssociation* As(Assoc* a) { return reinterpret_cast<game::CAnimBlendAssociation*>(a); }

const VardelHitAnimationGame kGame = {
    {
        [](game::RpClump* c) -> game::CAnimBlendAssociation* {
            clumps->last = c;
            auto& l = clumps->lists[c];
            return l.empty() ? nullptr : As(l.front());
        },
        [](game::CAnimBlendAssociation* a) -> game::CAnimBlendAssociation* {
            auto& l = clumps->lists[clumps->last];
            for (std::size_t i = 0; i + 1 < l.size(); ++i)
                if (l[i] == &Of(a)) return As(l[i + 1]);
            return nullptr;
        },
        [](const game::CAnimBlendAssociation* a) { return Of(a).hierarchy; },
        [](const game::CAnimBlendAssociation* a) { return Of(a).flags; },
        [](const game::CAnimBlendAssociation* a) { return Of(a).values; },
        [](game::CAnimBlendAssociation* a, const VardelAssociationValues& v) {
            // Just these three values are copied, so a write can't change the word or the id that
            // identify the animation.
            Of(a).values.speed = v.speed;
            Of(a).values.blendAmount = v.blendAmount;
            Of(a).values.blendDelta = v.blendDelta;
        },
    },
    [](game::RpClump* c, game::CAnimBlendHierarchy* h, std::int32_t flags, float delta) {
        ++clumps->blends;
        Assoc& a = clumps->storage.emplace_back();
        a.hierarchy = h;
        a.flags = static_cast<std::uint16_t>(flags | 0x20);  // the game adds a flag the drive clears
        a.values = {1.0f, 0.0f, delta, 0, 200};
        // The new association goes in front, so a walk of the clump meets the hit before the older
        // walk animation.
        clumps->lists[c].insert(clumps->lists[c].begin(), &a);
        return As(&a);
    },
    [](game::CAnimBlendAssociation* a, game::AnimationFinishCallback cb, void* data) {
        Of(a).callback = cb;
        Of(a).data = data;
    },
    [](const game::CAnimBlendAssociation* a, game::AnimationFinishCallback& cb, void*& data) {
        cb = Of(a).callback;
        data = Of(a).data;
    },
    [](game::CAnimBlendAssociation* a, float seconds) { Of(a).time = seconds; },
    [](game::CAnimBlendAssociation* a, std::uint16_t flags) { Of(a).flags = flags; },
};

class VardelHitAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g.animation.files[L"a\\wvardelhit.ifp"] = fixtures::WriteVardelHitIfp();
        fixtures::MakeVardelPresentationReady();
        // The clip file has to exist and the presentation be ready before this load, since the
        // tests need the fire hierarchy it yields.
        ASSERT_TRUE(LoadVardelHitAnimations(L"a"));
        clumps = &state;
        SetVardelHitAnimationGame(&kGame);
        ped = g.AddPed({0, 0, 0});
        game::ByteAt(ped, game::ped::kStateFlags46C) = 0x01;  // on the ground
        // The walk runs at full blend with a delta of 2, values that differ from the pushed-down
        // ones, so the restore can be told from doing nothing.
        walk = &state.storage.emplace_back(Assoc{reinterpret_cast<game::CAnimBlendHierarchy*>(16), 0x0001,
                                                 {1.0f, 1.0f, 2.0f, 0, 0}});
        state.lists[ped].push_back(walk);
        victim = std::make_unique<VardelVictim>();
        victim->target = MakeVardelEntityRef(ped);
        victim->header.Start(kVardelFire, kVardelTargetPed, 1000);
        victim->header.endTime = 1500;
    }
    void TearDown() override {
        SetVardelHitAnimationGame(nullptr);
        clumps = nullptr;
    }
    // The length comes from the kind table, so the tests follow the clip if its duration is
    // changed.
    float Length() const { return kVardelKinds[kVardelFire].hitAnimationSeconds; }

    fixtures::FakeVardelGame g;
    Clumps state;
    void* ped = nullptr;
    Assoc* walk = nullptr;
    std::unique_ptr<VardelVictim> victim;
};

}  // namespace

TEST_F(VardelHitAnimationTest, FireHitPlaysByTimePushesTheRestDownAndHandsOverOnceGrounded) {
    StartVardelHitAnimation(*victim, 1000);
    ASSERT_EQ(1, state.blends);
    game::CAnimBlendAssociation* hit = FindVardelHitAssociation(*victim);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(Vardels().hierarchies[kVardelFire], Of(hit).hierarchy);
    // The association's own speed is 0 because the updates set the time from the clock; with a
    // speed the game would advance it as well.
    EXPECT_EQ(0.0f, Of(hit).values.speed);
    EXPECT_EQ(0.0f, Of(hit).time);
    EXPECT_EQ(0x0005, Of(hit).flags);
    EXPECT_EQ(1100u, victim->nextHandoffAttempt);

    UpdateVardelHitAnimation(*victim, 1050);
    // 50 ms after the start the time is 0.05 s and the blend 0.05 + 14 x 0.05 = 0.75.
    EXPECT_FLOAT_EQ(0.05f, Of(hit).time);
    EXPECT_FLOAT_EQ(0.75f, Of(hit).values.blendAmount);
    EXPECT_EQ(0.0001f, walk->values.blendAmount);

    // The cast drops fractions of a millisecond, so one is added to be sure the clip is over.
    const auto end = static_cast<std::uint32_t>(1000 + Length() * 1000.0f) + 1;
    // Offset 8 is the z part of the speed. At -0.5 the ped counts as falling, so the finished clip
    // is held 0.001 s before its end.
    game::FieldAt<float>(ped, game::physical::kMoveSpeed + 8) = -0.5f;  // still falling: kept
    UpdateVardelHitAnimation(*victim, end);
    EXPECT_EQ(0, victim->handedToGame);
    EXPECT_FLOAT_EQ(Length() - 0.001f, Of(hit).time);

    game::FieldAt<float>(ped, game::physical::kMoveSpeed + 8) = 0.0f;
    UpdateVardelHitAnimation(*victim, end + 16);
    EXPECT_EQ(1, victim->handedToGame);
    EXPECT_EQ(-4.0f, Of(hit).values.blendDelta);
    // The hand-over moves the record's end to 450 ms from now, which leaves time for the fade at
    // -4 per second: a full blend needs 250 ms.
    EXPECT_EQ(end + 16 + 450, victim->header.endTime);
    EXPECT_EQ(1.0f, walk->values.blendAmount);  // given back to the game
    EXPECT_EQ(2.0f, walk->values.blendDelta);
}

TEST_F(VardelHitAnimationTest, AFinishedAssociationIsRestartedOnlyAfterTheRetryTime) {
    StartVardelHitAnimation(*victim, 1000);
    game::CAnimBlendAssociation* hit = FindVardelHitAssociation(*victim);
    ASSERT_NE(nullptr, hit);
    OnVardelHitAssociationFinished(hit, victim.get());
    EXPECT_EQ(nullptr, victim->hitAssociation);
    // The fake clump still lists the association, so the lookup must trust the cleared record and
    // not pick it up again by its hierarchy.
    EXPECT_EQ(nullptr, FindVardelHitAssociation(*victim));
    // The start at 1000 set the next attempt to 1100, so 1099 is one millisecond too early and
    // 1100 is just in time.
    UpdateVardelHitAnimation(*victim, 1099);
    EXPECT_EQ(1, state.blends);
    UpdateVardelHitAnimation(*victim, 1100);
    EXPECT_EQ(2, state.blends);
    // The pose continues from the first start, not from the restart.
    EXPECT_FLOAT_EQ(0.1f, Of(FindVardelHitAssociation(*victim)).time);
    // Another record's callback on it does nothing.
    VardelVictim other;
    // The callback has to check that the record it was given owns the association, or a stale one
    // could stop another victim's animation.
    OnVardelHitAssociationFinished(FindVardelHitAssociation(*victim), &other);
    EXPECT_NE(nullptr, victim->hitAssociation);
}

TEST_F(VardelHitAnimationTest, APedInAVehicleOrAttachedPlaysNothing) {
    for (std::uint32_t offset : {game::ped::kStateFlags46D, game::physical::kAttachedTo}) {
        // One nonzero byte is enough for both: it sets a flag in the first field and makes the
        // attachment pointer non-null in the second.
        game::ByteAt(ped, offset) = 0x01;
        StartVardelHitAnimation(*victim, 1000);
        EXPECT_EQ(0, state.blends);
        // The retry time moves on even though nothing was played, so a refused start isn't
        // repeated every frame.
        EXPECT_EQ(1100u, victim->nextHandoffAttempt);
        // Cleared again so that the second round tests the attachment alone.
        game::ByteAt(ped, offset) = 0x00;
    }
}

TEST_F(VardelHitAnimationTest, ABlockTheGameUnloadedStartsAndFindsNothing) {
    StartVardelHitAnimation(*victim, 1000);
    ASSERT_NE(nullptr, FindVardelHitAssociation(*victim));
    // The record and the clump still hold the association here; the unloaded block alone must make
    // the lookup fail, since the hierarchy belongs to that block.
    g.animation.blocks.at(static_cast<std::size_t>(Vardels().blockIndex)).loaded = false;
    EXPECT_EQ(nullptr, FindVardelHitAssociation(*victim));
    // Emptied by hand so that the next start can't be turned away for already having an
    // association.
    victim->hitAssociation = nullptr;
    StartVardelHitAnimation(*victim, 1200);
    EXPECT_EQ(1, state.blends);
    EXPECT_EQ(1300u, victim->nextHandoffAttempt);
}

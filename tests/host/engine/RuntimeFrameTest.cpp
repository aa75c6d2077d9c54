// The runtime's per-frame decisions: which model the hand shows, the Mark II's follow-up shots and
// the automatic reload.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ombrix/engine/drawing/DisplayModel.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "tests/fixtures/FakeAnimationGame.h"

using ombrix::DisplayedModel;
using ombrix::WeaponRuntime;

namespace {

// Turns 1, 2 and so on into 0x1000, 0x2000: distinct and non-null, but with no object behind them,
// so nothing may dereference them.
game::RpClump* FakeClump(std::uintptr_t n) { return reinterpret_cast<game::RpClump*>(0x1000 * n); }

class RuntimeFrameTest : public ::testing::Test {
protected:
    // A runtime with every motion loaded (fake clumps; the choice never touches them).
    std::unique_ptr<WeaponRuntime> Make(std::uint32_t id) {
        // The lookup result is dereferenced unchecked, so id must be one that has a table row, 2
        // to 9. The host comes from the fixture's game object, which outlives the runtimes local
        // to a test body.
        auto r = std::make_unique<WeaponRuntime>(*ombrix::FindWeaponDescriptor(id), L"C:\\Games\\SA", game.Host());
        std::uintptr_t n = 1;
        for (weaponlib::WeaponMotion* m : {&r->actionMotion, &r->fireMotion, &r->emptyMotion, &r->equipMotion,
                                           &r->aimMotion, &r->aimFireMotion, &r->idleMotion}) {
            m->clump = FakeClump(n++);
            m->track.durationMs = 1000;
        }
        r->weaponClump = FakeClump(99);
        r->equipClip.durationMs = 1400;
        // Two frames need two sets of kPoseClipBones rotations; change frameCount and the vector's
        // size together.
        r->equipClip.frameCount = 2;
        r->equipClip.rotations.resize(2 * ombrix::kPoseClipBones);
        // Not empty, so the empty-magazine rule stays out of the way until a case sets the rounds
        // to 0.
        r->gate.rounds = 5;
        return r;
    }
    fixtures::FakeAnimationGame game;
};

TEST_F(RuntimeFrameTest, DisplayRulesApplyInPriorityOrder) {
    struct Case {
        const char* what;
        std::uint32_t id;
        std::function<void(WeaponRuntime&)> set;
        DisplayedModel model;
        std::uint32_t timeMs;
    };
    // Each case changes a fresh runtime from Make and is asked for its model at 1350 ms, so
    // expected times are counted back from there. All motions are loaded in every case, which
    // means a model is passed over because of the rules and not because its clump is missing.
    const Case cases[] = {
        {"plain weapon", 5, [](WeaponRuntime&) {}, DisplayedModel::WeaponClump, 0},
        {"bomb released: empty hand", 4,
         [](WeaponRuntime& r) { r.throwing = r.released = r.actionPlaying = 1; }, DisplayedModel::None, 0},
        {"bomb held: the throw motion", 4, [](WeaponRuntime& r) { r.throwing = r.actionPlaying = 1; },
         DisplayedModel::ActionMotion, 0},
        {"reload above the equip pose", 5,
         [](WeaponRuntime& r) {
             r.actionPlaying = 1;
             r.StartPose(&r.equipClip, 1000, 700);
         },
         DisplayedModel::ActionMotion, 0},
        // 350 ms into a 700 ms play of a 1400 ms clip.
        {"equip pose stretched", 5, [](WeaponRuntime& r) { r.StartPose(&r.equipClip, 1000, 700); },
         DisplayedModel::EquipMotion, 700},
        {"equip pose over", 5, [](WeaponRuntime& r) { r.StartPose(&r.equipClip, 0, 700); },
         DisplayedModel::WeaponClump, 0},
        {"fire motion", 5,
         [](WeaponRuntime& r) {
             // 1350 - 1100 = 250 ms into the 1000 ms motion.
             r.fireMotionPlaying = 1;
             r.fireMotionStartMs = 1100;
         },
         DisplayedModel::FireMotion, 250},
        {"aimed shot of a vardel", 6,
         [](WeaponRuntime& r) {
             // The same flags on weapon 2 in the next case give the plain fire motion, so the
             // choice depends on the weapon and not on what is loaded.
             r.fireMotionPlaying = r.aimedShot = 1;
             r.fireMotionStartMs = 1300;
         },
         DisplayedModel::AimFireMotion, 50},
        {"aimed shot of the Mark II uses the fire motion", 2,
         [](WeaponRuntime& r) {
             r.fireMotionPlaying = r.aimedShot = 1;
             r.fireMotionStartMs = 1300;
         },
         DisplayedModel::FireMotion, 50},
        {"vardel aiming half way", 7,
         [](WeaponRuntime& r) {
             // The time follows the blend and not the clock: 0.5 of the 1000 ms motion is 500 ms.
             r.carryPose.aiming = true;
             r.carryPose.aimBlend = 0.5f;
         },
         DisplayedModel::AimMotion, 500},
        {"the Quelloth Servant does not aim its motion", 9,
         [](WeaponRuntime& r) {
             // Falls through to the idle motion, which repeats: 1350 ms on a 1000 ms motion shows
             // 350 ms.
             r.carryPose.aiming = true;
             r.carryPose.aimBlend = 0.5f;
         },
         DisplayedModel::IdleMotion, 350},
        {"empty magazine", 5, [](WeaponRuntime& r) { r.gate.rounds = 0; }, DisplayedModel::EmptyMotion, 0},
        {"empty but infinite magazine", 5,
         [](WeaponRuntime& r) {
             r.gate.rounds = 0;
             r.gate.infiniteMagazine = 1;
         },
         DisplayedModel::WeaponClump, 0},
        {"idle needs a duration", 9, [](WeaponRuntime& r) { r.idleMotion.track.durationMs = 0; },
         DisplayedModel::WeaponClump, 0},
    };
    for (const Case& c : cases) {
        auto r = Make(c.id);
        r->idleMotion.track.durationMs = 1000;
        c.set(*r);
        const ombrix::DisplayChoice choice = ombrix::ChooseDisplayModel(*r, 1350);
        EXPECT_EQ(c.model, choice.model) << c.what;
        EXPECT_EQ(c.timeMs, choice.timeMs) << c.what;
    }
}

TEST_F(RuntimeFrameTest, AFinishedFireMotionEndsAndTheNextRuleShows) {
    auto r = Make(5);
    r->fireMotionPlaying = 1;
    r->fireMotionStartMs = 0;
    r->gate.rounds = 0;
    // The end is exclusive: a 1000 ms motion started at 0 is over at exactly 1000. The choice then
    // goes on to the next rule that fits, here the empty magazine.
    const ombrix::DisplayChoice over = ombrix::ChooseDisplayModel(*r, 1000);
    EXPECT_TRUE(over.fireMotionEnded);
    EXPECT_EQ(DisplayedModel::EmptyMotion, over.model);

    // fireMotionPlaying is not set again before this call, because the choice reports the end but
    // leaves clearing the flag to its caller. At 10 ms the motion would still have time left, so
    // the missing clump alone ends it.
    r->fireMotion.clump = nullptr;  // no clump: over as well
    EXPECT_TRUE(ombrix::ChooseDisplayModel(*r, 10).fireMotionEnded);
    // With no fire motion playing there is no end to report.
    EXPECT_FALSE(ombrix::ChooseDisplayModel(*Make(5), 10).fireMotionEnded);
}

TEST_F(RuntimeFrameTest, FollowUpShotsComeOnTimeAndStopWhenOutOfAmmunition) {
    auto r = Make(2);
    r->burstShotsLeft = 2;
    r->burstIntervalMs = 120;
    r->nextBurstMs = 0xFFFFFFF0u;  // the clock wraps between the shots
    // 16 ms early. The next call, at 0x10, is 32 ms late although its number is smaller, so the
    // times have to be compared by their wrapped difference; a plain less-than would hold the shot
    // back.
    EXPECT_FALSE(r->FollowUpShotDue(0xFFFFFFE0u, false));
    EXPECT_TRUE(r->FollowUpShotDue(0x10u, false));
    EXPECT_FALSE(r->FollowUpShotDue(0x10u, true)) << "held while a hub menu is open";

    // The next shot is timed from the moment this one was fired: 16 + 120 = 136.
    r->OnFollowUpShot(true, 0x10u);
    EXPECT_EQ(1u, r->burstShotsLeft);
    EXPECT_EQ(0x10u + 120u, r->nextBurstMs);

    // Held by the cooldown: tried again next frame.
    r->OnFollowUpShot(false, 200);
    // At 200 the shot was already overdue; with count and time unchanged it stays due.
    EXPECT_EQ(1u, r->burstShotsLeft);
    EXPECT_EQ(0x10u + 120u, r->nextBurstMs);

    // The magazine ran dry: the burst ends.
    r->gate.rounds = 0;
    r->gate.reserve = 0;
    r->OnFollowUpShot(false, 300);
    EXPECT_EQ(0u, r->burstShotsLeft);
    EXPECT_FALSE(r->FollowUpShotDue(1000, false));
}

TEST_F(RuntimeFrameTest, AnEmptyMagazineReloadsByItselfOnlyWhenNothingElseRuns) {
    auto r = Make(2);
    r->gate.rounds = 0;
    EXPECT_TRUE(r->AutomaticReloadDue(false));
    EXPECT_FALSE(r->AutomaticReloadDue(true));
    // From here on one blocker is set at a time and taken back before the next, so each refusal
    // has a single cause.
    r->burstShotsLeft = 1;
    EXPECT_FALSE(r->AutomaticReloadDue(false));
    r->burstShotsLeft = 0;
    r->actionPlaying = 1;
    EXPECT_FALSE(r->AutomaticReloadDue(false));
    r->actionPlaying = 0;
    r->gate.infiniteMagazine = 1;
    EXPECT_FALSE(r->AutomaticReloadDue(false));
    r->gate.infiniteMagazine = 0;
    // One round left is enough to stop the automatic reload; a partly used magazine waits for a
    // request.
    r->gate.rounds = 1;
    EXPECT_FALSE(r->AutomaticReloadDue(false));
}

}  // namespace

/*
 * Drives a weapon's runtime through reloads, throws, shots and resets with clock values passed in
 * by hand, so no test waits. A reload takes three steps: a plan method decides whether it may
 * start, the caller reports whether the animation did, and FinishPresentationIfDue hands over the
 * rounds when the time is up. In between, the animation's loss, a settings change or the hub menu
 * can cancel it. The ammunition gate holds rounds, reserve and cooldown, and the tests read it
 * directly after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ombrix/engine/services/EngineFrame.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "tests/fixtures/FakeAnimationGame.h"

using ombrix::ReloadConditions;
using ombrix::ReloadStep;
using ombrix::WeaponRuntime;

namespace {

class WeaponRuntimeTest : public ::testing::Test {
protected:
    // id must have a table row, since the lookup is dereferenced unchecked.
    std::unique_ptr<WeaponRuntime> Make(std::uint32_t id) {
        return std::make_unique<WeaponRuntime>(*ombrix::FindWeaponDescriptor(id), L"C:\\Games\\SA", game.Host());
    }
    // Runs a reload the way the glue does: the plan, then the animation's answer.
    static ReloadStep Request(WeaponRuntime& r, std::uint32_t now, bool animationStarts = true) {
        const ReloadStep step = r.PlanReloadRequest(kFree, now);
        // StartAnimation has to be followed by exactly one of the two answers; after None there is
        // nothing to report.
        if (step == ReloadStep::StartAnimation) {
            animationStarts ? r.OnReloadAnimationStarted(now) : r.OnReloadAnimationFailed(now);
        }
        return step;
    }
    // Takes up a request that is already noted, where Request makes a new one.
    static ReloadStep Service(WeaponRuntime& r, std::uint32_t now, bool animationStarts = true) {
        const ReloadStep step = r.PlanServiceReload(kFree, now);
        if (step == ReloadStep::StartAnimation) {
            animationStarts ? r.OnReloadAnimationStarted(now) : r.OnReloadAnimationFailed(now);
        }
        return step;
    }

    // In order: hub menu open, player usable, window in front, controls free. This is the state in
    // which nothing outside the weapon blocks a reload.
    static constexpr ReloadConditions kFree{false, true, true, true};
    fixtures::FakeAnimationGame game;
};

// Leaves rotation and the active flag unset, as EmitParticle fills them in; kind and colour are
// there to prove that the rest is copied.
ombrix::EffectParticle Emitted(float life, float sizeStart, float sizeEnd) {
    ombrix::EffectParticle s;
    s.kind = 2;
    s.life = life;
    s.sizeStart = sizeStart;
    s.sizeEnd = sizeEnd;
    s.colour = 0x11223344;
    return s;
}

}  // namespace

TEST_F(WeaponRuntimeTest, ConstructionGivesAFullUnloadedHolsteredWeapon) {
    const auto zimble = Make(4);
    EXPECT_EQ(3u, zimble->gate.rounds);
    EXPECT_EQ(0u, zimble->gate.reserve);
    EXPECT_EQ(nullptr, zimble->owner);
    EXPECT_EQ(0, zimble->equipped);
    EXPECT_EQ(0, zimble->assetsAttempted);
    // Leaves 550 ms of the throw after the bomb has left the hand.
    EXPECT_EQ(2350u, zimble->releaseMs);
    EXPECT_EQ(2900u, zimble->throwEndMs);
    EXPECT_EQ(L"C:\\Games\\SA\\OmbrixWeapons\\assets\\zimble", zimble->assetFolder);

    const auto mark2 = Make(2);
    EXPECT_FLOAT_EQ(0.543541f, mark2->muzzleOffset[0]);
    EXPECT_EQ(3500u, mark2->animDurationMs);
    EXPECT_FLOAT_EQ(1.0f, mark2->releaseMatrix[1][1]);
    EXPECT_FLOAT_EQ(0.0f, mark2->releaseMatrix[0][1]);
    // Looks far into the buffer, as a default given to the first entry alone would pass at index
    // 0.
    EXPECT_FLOAT_EQ(1.0f, mark2->poseBuffer[63].w);
    EXPECT_FLOAT_EQ(1.0f, mark2->sounds.EffectsGain());
    EXPECT_FLOAT_EQ(1.0f, mark2->sounds.MusicGain());
    EXPECT_EQ(-1, mark2->reloadAnimation.blockIndex);
    EXPECT_EQ(1u, mark2->particles.particles[255].atlasColumns);
    EXPECT_EQ(1, mark2->particles.particles[0].additive);
    EXPECT_FLOAT_EQ(1.0f, mark2->tracers[0].direction[2]);
    EXPECT_EQ(-1, mark2->zimbleWorld.lures[23].pedHandle);
    // The carry pose is bound to slot 3 and type 27, the pair in the Scorvane's row, and not to
    // the Mark II's own slot 2 and type 23.
    EXPECT_EQ(3u, mark2->carryPose.binding.slot);
    EXPECT_EQ(27u, mark2->carryPose.binding.carrierWeaponType);
}

TEST_F(WeaponRuntimeTest, ResetRefillsAndClearsWithoutUnloading) {
    auto r = Make(2);
    r->gate.rounds = 2;
    r->gate.reserve = 5;
    r->gate.coolingDown = 1;
    r->gate.reloading = 1;
    r->projectiles[7].active = 1;
    r->tracers[3].active = 1;
    // Raises the counter to 1, so the zero expected below proves that the reset clears it.
    r->EmitParticle(Emitted(1.0f, 1.0f, 1.0f));
    r->zimbleWorld.bombs[0].state = 2;
    r->zimbleWorld.enabled = 1;
    r->assetsAttempted = 1;
    r->ResetAmmunitionAndEffects();
    EXPECT_EQ(21u, r->gate.rounds);
    EXPECT_EQ(162u, r->gate.reserve);
    EXPECT_EQ(0, r->gate.coolingDown);
    EXPECT_EQ(0, r->gate.reloading);
    EXPECT_EQ(0, r->projectiles[7].active);
    EXPECT_EQ(0, r->tracers[3].active);
    EXPECT_EQ(0, r->particles.particles[0].active);
    EXPECT_EQ(0u, r->particles.emitCounter);
    EXPECT_EQ(0, r->zimbleWorld.bombs[0].state);
    EXPECT_EQ(1, r->zimbleWorld.enabled);  // the world's assets stay loaded
    EXPECT_EQ(1, r->assetsAttempted);
}

// Life must be above 0 and at most 4, both sizes from 0 to 12, and none of them NaN or infinite.
// Accepted particles fill a ring of 256 slots in the order of emitCounter.
TEST_F(WeaponRuntimeTest, ParticleBoundsAndRingWrap) {
    auto r = Make(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ombrix::EffectParticle refused[] = {Emitted(0.0f, 1, 1),    Emitted(4.0001f, 1, 1), Emitted(nan, 1, 1),
                                            Emitted(1.0f, nan, 1),  Emitted(1.0f, 12.5f, 1), Emitted(1.0f, 1, -0.01f),
                                            Emitted(INFINITY, 1, 1)};
    for (const auto& s : refused) r->EmitParticle(s);
    // A refused particle uses up neither a slot nor a step of the rotation.
    EXPECT_EQ(0u, r->particles.emitCounter);
    EXPECT_EQ(0, r->particles.particles[0].active);

    // Exactly on the limits, which are still accepted.
    r->EmitParticle(Emitted(4.0f, 0.0f, 12.0f));
    EXPECT_EQ(1u, r->particles.emitCounter);
    const ombrix::EffectParticle& first = r->particles.particles[0];
    EXPECT_EQ(1, first.active);
    EXPECT_EQ(2u, first.kind);
    // One sixteenth of a full turn. The angle grows by that step with each particle and starts
    // over after sixteen, so the sixteenth gets 0 and the seventeenth this value again.
    EXPECT_FLOAT_EQ(0.3926991f, first.rotation);
    EXPECT_EQ(0x11223344u, first.colour);

    for (int i = 1; i < 256; ++i) r->EmitParticle(Emitted(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.0f, r->particles.particles[15].rotation);  // the sixteenth
    EXPECT_FLOAT_EQ(0.3926991f, r->particles.particles[16].rotation);
    r->EmitParticle(Emitted(2.5f, 3.0f, 3.0f));  // the 257th overwrites slot 0
    EXPECT_EQ(257u, r->particles.emitCounter);
    EXPECT_FLOAT_EQ(2.5f, r->particles.particles[0].life);
}

TEST_F(WeaponRuntimeTest, ScorvaneReloadsAfterItsShotWithAFakeClock) {
    auto r = Make(3);
    // A finite reserve, so that the round taken from it can be counted.
    r->gate.infiniteReserve = 0;
    // The shot starts the Scorvane's 192 ms cooldown, which runs until 1192.
    ASSERT_TRUE(r->gate.TryFire(1000, 0));
    EXPECT_EQ(0u, r->gate.rounds);
    // The cooldown of the shot holds the request back; the request stays.
    EXPECT_EQ(ReloadStep::None, Request(*r, 1100));
    EXPECT_EQ(1, r->reloadRequested);
    // The cooldown's end is inclusive: at exactly 1192 the waiting request is served, without
    // being asked for again.
    EXPECT_EQ(ReloadStep::StartAnimation, Service(*r, 1192));
    EXPECT_EQ(1, r->actionPlaying);
    EXPECT_EQ(0, r->reloadRequested);
    EXPECT_EQ(2550u, r->actionDurationMs);
    EXPECT_EQ(2550u, r->gate.reloadDurationMs);

    // One millisecond short: the round arrives with the end of the reload, not during it.
    r->FinishPresentationIfDue(1192 + 2549);
    EXPECT_EQ(1, r->actionPlaying);
    EXPECT_EQ(0u, r->gate.rounds);
    r->FinishPresentationIfDue(1192 + 2550);
    EXPECT_EQ(0, r->actionPlaying);
    EXPECT_EQ(1u, r->gate.rounds);
    // 60 - 1: the reserve pays for the round.
    EXPECT_EQ(59u, r->gate.reserve);
}

// The length is chosen by the rounds left at the start: none gives the 2000 ms empty reload, ten
// the 3000 ms one.
TEST_F(WeaponRuntimeTest, ReloadLengthsOfTheMarkTwo) {
    auto empty = Make(2);
    empty->gate.rounds = 0;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*empty, 500));
    EXPECT_EQ(2000u, empty->actionDurationMs);
    auto partial = Make(2);
    partial->gate.rounds = 10;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*partial, 500));
    EXPECT_EQ(3000u, partial->actionDurationMs);
    // Cues stay on the animation's 3500 ms timeline.
    EXPECT_EQ(3500u, empty->PresentationCueTime(2500));
    // 1500 of 3000 ms have passed, which is half, so 1750 of 3500. The empty reload above is at
    // its end after 2000 ms.
    EXPECT_EQ(1750u, partial->PresentationCueTime(2000));
}

TEST_F(WeaponRuntimeTest, AnimationThatCannotStartIsRetriedAfter300Ms) {
    auto r = Make(2);
    r->gate.rounds = 3;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*r, 1000, false));
    // The failed start takes the gate's reload back and keeps the request, so the weapon is not
    // stuck in a reload that nobody sees.
    EXPECT_EQ(0, r->gate.reloading);
    EXPECT_EQ(1, r->reloadRetryBlocked);
    EXPECT_EQ(1, r->reloadRequested);
    EXPECT_EQ(3u, r->gate.rounds);
    EXPECT_EQ(ReloadStep::None, Service(*r, 1299));
    // The wait counts from the failure at 1000 and is over at exactly 1300.
    EXPECT_EQ(ReloadStep::StartAnimation, Service(*r, 1300));
    EXPECT_EQ(0, r->reloadRetryBlocked);
}

// A refusal has two forms. Most causes here drop the request, so nothing happens later by
// surprise; a running burst or equip pose passes by itself, so the request is kept and can be
// served afterwards.
TEST_F(WeaponRuntimeTest, RequestsThatCannotBeServed) {
    struct Case {
        const char* name;
        void (*arrange)(WeaponRuntime&);
        ReloadConditions conditions;
        bool requested;
    };
    const Case cases[] = {
        {"full magazine", [](WeaponRuntime&) {}, kFree, false},
        {"hub menu open", [](WeaponRuntime& r) { r.gate.rounds = 1; }, {true, true, true, true}, false},
        {"player not usable", [](WeaponRuntime& r) { r.gate.rounds = 1; }, {false, false, true, true}, false},
        {"window behind", [](WeaponRuntime& r) { r.gate.rounds = 1; }, {false, true, false, true}, false},
        {"controls locked", [](WeaponRuntime& r) { r.gate.rounds = 1; }, {false, true, true, false}, false},
        {"infinite magazine", [](WeaponRuntime& r) {
             r.gate.rounds = 1;
             r.gate.infiniteMagazine = 1;
         }, kFree, false},
        {"no reserve", [](WeaponRuntime& r) {
             r.gate.rounds = 1;
             // Both lines are needed: with the infinite reserve this weapon starts with, a reserve
             // of 0 would not stop the reload.
             r.gate.infiniteReserve = 0;
             r.gate.reserve = 0;
         }, kFree, false},
        {"burst running", [](WeaponRuntime& r) {
             r.gate.rounds = 1;
             r.burstShotsLeft = 2;
         }, kFree, true},
        {"equip pose running", [](WeaponRuntime& r) {
             r.gate.rounds = 1;
             r.equipClip.durationMs = 700;
             r.activePoseClip = &r.equipClip;
             // The pose runs from 900 to 1600, so it is still playing at 1000.
             r.poseStartMs = 900;
             r.poseDurationMs = 700;
         }, kFree, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Make(2);
        c.arrange(*r);
        EXPECT_EQ(ReloadStep::None, r->PlanReloadRequest(c.conditions, 1000));
        EXPECT_EQ(c.requested, r->reloadRequested != 0);
        EXPECT_EQ(0, r->gate.reloading);
    }
    // The thrown bomb never reloads.
    auto bomb = Make(4);
    bomb->gate.rounds = 0;
    EXPECT_EQ(ReloadStep::None, bomb->PlanReloadRequest(kFree, 1000));
    EXPECT_EQ(0, bomb->reloadRequested);
}

// Rounds are given at the end of a reload, so a cancelled one has nothing to take back: flags are
// cleared and the count stays at 4.
TEST_F(WeaponRuntimeTest, AnimationRemovedBeforeTheEndGivesNoRounds) {
    auto r = Make(2);
    r->gate.rounds = 4;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*r, 1000));
    EXPECT_FALSE(r->InterruptIfAnimationGone(2000, true));
    EXPECT_TRUE(r->InterruptIfAnimationGone(2000, false));
    EXPECT_EQ(0, r->actionPlaying);
    EXPECT_EQ(0, r->gate.reloading);
    EXPECT_EQ(4u, r->gate.rounds);
    // Reloadable again at once.
    EXPECT_EQ(ReloadStep::StartAnimation, Request(*r, 2001));
    // Past the end, a stopped animation is no interruption.
    EXPECT_FALSE(r->InterruptIfAnimationGone(2001 + 3000, false));
}

TEST_F(WeaponRuntimeTest, BombReleaseIsPaidAtTheReleaseWithTheRestOfTheThrowAsCooldown) {
    auto r = Make(4);
    r->gate.infiniteReserve = 0;
    // Sets up by hand a throw that began at 100, with the action lasting as long as the whole
    // throw.
    r->throwing = 1;
    r->throwStartMs = 100;
    r->actionPlaying = 1;
    r->actionStartMs = 100;
    r->actionDurationMs = r->throwEndMs;
    EXPECT_FALSE(r->IsThrowReleaseDue(100 + 2349));
    ASSERT_TRUE(r->IsThrowReleaseDue(100 + 2350));
    r->OnThrowReleased(100 + 2350);
    EXPECT_EQ(2u, r->gate.rounds);
    // 2450 + 550 = 3000, the same moment as the throw's end at 100 + 2900, so the next bomb cannot
    // be thrown before this throw is over.
    EXPECT_EQ(100u + 2350 + 550, r->gate.cooldownEndMs);
    // Past the release time, but the bomb is already gone; without this a second round would be
    // paid in the next frame.
    EXPECT_FALSE(r->IsThrowReleaseDue(100 + 2400));
    r->FinishPresentationIfDue(100 + 2900);
    EXPECT_EQ(0, r->throwing);
    EXPECT_EQ(0, r->gate.coolingDown);
}

TEST_F(WeaponRuntimeTest, StateRecordWords) {
    auto r = Make(4);
    // The sevens show which words the call overwrites and which it leaves.
    weaponlib::WeaponStateV1 state{40, 1, 7, 7, 0, 0, 0, 0, 0, 0};
    r->throwing = 1;
    r->FillAmmunitionState(state, 0x1234);
    EXPECT_EQ(7u, state.available);  // left for the caller
    EXPECT_EQ(3u, state.magazine);
    EXPECT_EQ(weaponlib::kInfiniteReserve, state.reserve);
    EXPECT_EQ(1u, state.reloading);  // the wind-up reports as reloading
    EXPECT_EQ(0x1234u, state.iconRaster);
    // Three in the magazine plus a stored reserve of 0; the marker for an infinite reserve must
    // not be added in.
    EXPECT_EQ(3u, state.totalAmmo);  // the stored reserve, also when infinite
}

TEST_F(WeaponRuntimeTest, SettingsCancelARunningReloadWhenTheMagazineBecomesInfinite) {
    auto r = Make(2);
    r->gate.rounds = 5;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*r, 1000));
    // The last two values are volumes in percent, so 40 becomes a gain of 0.4.
    ombrix::ApplySettingsToRuntime(*r, {24, 1, 1, 1, 40, 60});
    EXPECT_EQ(0, r->gate.reloading);
    EXPECT_EQ(0, r->actionPlaying);
    // The reload is cancelled, not completed early, so no rounds are added.
    EXPECT_EQ(5u, r->gate.rounds);
    EXPECT_FLOAT_EQ(0.4f, r->sounds.EffectsGain());
    EXPECT_FLOAT_EQ(0.6f, r->sounds.MusicGain());

    // A changed rule drops a pending request.
    auto pending = Make(2);
    pending->reloadRequested = 1;
    ombrix::ApplySettingsToRuntime(*pending, {24, 1, 0, 0, 100, 100});
    EXPECT_EQ(0, pending->reloadRequested);
    EXPECT_EQ(0, pending->gate.infiniteReserve);
}

TEST_F(WeaponRuntimeTest, HubMenuCancelsBurstRequestAndUnreleasedThrow) {
    auto r = Make(4);
    r->burstShotsLeft = 2;
    r->reloadRequested = 1;
    r->reloadRetryBlocked = 1;
    r->throwing = 1;
    r->actionPlaying = 1;
    ombrix::CancelForHubMenu(*r);
    EXPECT_EQ(0u, r->burstShotsLeft);
    EXPECT_EQ(0, r->reloadRequested);
    EXPECT_EQ(0, r->reloadRetryBlocked);
    EXPECT_EQ(0, r->throwing);
    EXPECT_EQ(0, r->actionPlaying);

    auto released = Make(4);
    released->throwing = 1;
    // The one difference from the throw above: a released bomb is already paid for, and its
    // cooldown and end still have to run.
    released->released = 1;
    released->actionPlaying = 1;
    ombrix::CancelForHubMenu(*released);
    EXPECT_EQ(1, released->throwing);  // the bomb has left the hand: the throw finishes
}

TEST_F(WeaponRuntimeTest, AShotWaitsForAReloadThatIsStillAskedFor) {
    auto r = Make(2);
    r->gate.rounds = 3;
    ASSERT_EQ(ReloadStep::StartAnimation, Request(*r, 1000, false));  // the animation could not start
    // Fire services the request first: still in its 300 ms wait, so the shot is refused.
    EXPECT_EQ(ReloadStep::None, r->PlanServiceReload(kFree, 1200));
    EXPECT_TRUE(r->ShotHeldByReload());
    // Once the reload runs, its presentation holds the shot too.
    ASSERT_EQ(ReloadStep::StartAnimation, Service(*r, 1300));
    EXPECT_TRUE(r->ShotHeldByReload());
    auto idle = Make(2);
    EXPECT_FALSE(idle->ShotHeldByReload());
}

// PaySystemShot takes the round first, then calls the system, and gives the round back if that
// returns false. The cooldown starts after a success.
TEST_F(WeaponRuntimeTest, ASystemThatRefusesTheShotKeepsMagazineAndCooldown) {
    auto r = Make(6);
    r->gate.infiniteReserve = 0;
    r->gate.coolingDown = 1;
    // Already over at 1000, so it does not hold back the first shot.
    r->gate.cooldownEndMs = 900;
    const ombrix::AmmoGate before = r->gate;
    int shots = 0;
    EXPECT_FALSE(r->PaySystemShot(1000, true, [&] {
        ++shots;
        EXPECT_EQ(before.rounds - 1, r->gate.rounds);  // the round is taken before the system fires
        return false;
    }));
    EXPECT_EQ(1, shots);
    EXPECT_EQ(before.rounds, r->gate.rounds);
    EXPECT_EQ(before.reserve, r->gate.reserve);
    // The expired cooldown is cleared even though the shot fails, and its old end time stays as it
    // was.
    EXPECT_EQ(0, r->gate.coolingDown);  // the old cooldown had run out; no new one starts
    EXPECT_EQ(900u, r->gate.cooldownEndMs);

    EXPECT_TRUE(r->PaySystemShot(1000, true, [] { return true; }));
    EXPECT_EQ(before.rounds - 1, r->gate.rounds);
    EXPECT_EQ(1500u, r->gate.cooldownEndMs);  // the ice vardel's 500 ms
    // Cooling, or a system that is not ready, refuses before anything is taken or fired.
    EXPECT_FALSE(r->PaySystemShot(1200, true, [&] { return ++shots > 0; }));
    EXPECT_FALSE(r->PaySystemShot(1600, false, [&] { return ++shots > 0; }));
    EXPECT_EQ(1, shots);
}

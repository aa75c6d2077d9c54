/*
 * Follows a portal through its life: fired as an orb, flying, opening at a wall, collapsing and
 * being freed. The tests drive it with UpdateQuelloth and absolute millisecond times, and read the
 * result from the portal slot, the captures and the fake game's records. A portal holds a
 * reference on its owner and its captures hold references on their targets, so the ways to end it
 * also have to return those counts to zero. Geometry, spark timing and the sound mix are checked
 * beside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "ombrix/engine/quelloth/state/PortalGeometry.h"
#include "tests/fixtures/QuellothScene.h"

namespace {

using fixtures::QuellothScene;
using ombrix::UpdateQuelloth;
// Comparisons with NaN are false, so a range check written the wrong way round would let it
// through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(QuellothGeometry, NormalizeOrUp) {
    struct Case {
        game::RwV3d v;
        game::RwV3d expected;
    };
    const Case cases[] = {{{3, 0, 4}, {0.6f, 0, 0.8f}},
                          {{0, 0, 0}, {0, 0, 1}},
                          {{0.00005f, 0, 0}, {0, 0, 1}},
                          {{kNaN, 1, 0}, {0, 0, 1}},
                          {{0, -2, 0}, {0, -1, 0}}};
    for (const Case& c : cases) {
        const game::RwV3d n = ombrix::NormalizeOrUp(c.v);
        EXPECT_NEAR(n.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(n.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(n.z, c.expected.z, 1e-6f);
    }
}

// The reach is a base of about 5.334 plus the target's radius, capped at 3. So 8.3 lies within
// 5.334 + 3 = 8.334, while 8.4 is outside even with a radius of 10. A negative or NaN radius is
// refused at any distance tested.
TEST(QuellothGeometry, PortalReachCountsAtMostThreeUnitsOfRadius) {
    struct Case {
        float distance;
        float radius;
        bool within;
    };
    const Case cases[] = {{5.334f, 0.0f, true}, {5.4f, 0.0f, false}, {8.3f, 3.0f, true},
                          {8.4f, 10.0f, false}, {1.0f, -0.1f, false}, {1.0f, kNaN, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ombrix::IsWithinPortalReach({0, 0, 0}, {c.distance, 0, 0}, c.radius), c.within)
            << c.distance << " " << c.radius;
    }
}

TEST(QuellothFiring, RefusesBadShotsAndBusySlots) {
    QuellothScene scene;
    // 0.03 * 0.03 = 0.0009, just under the limit.
    EXPECT_FALSE(scene.Fire({0, 0, 0}, {0.03f, 0.0f, 0.0f}, 100));  // squared length below 0.001
    EXPECT_FALSE(scene.Fire({kNaN, 0, 0}, {1, 0, 0}, 100));
    EXPECT_FALSE(ombrix::FireQuelloth({0, 0, 0}, {1, 0, 0}, scene.OwnerHandle() + 1, 100));  // stale handle
    // Three shots fill the slots, each with its own reference on the owner. The refused fourth
    // must leave neither a reference nor a trace, so both counts stay at 3.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 100));
    EXPECT_FALSE(ombrix::CanFireQuelloth());
    EXPECT_FALSE(scene.Fire({0, 0, 1}, {1, 0, 0}, 100));
    EXPECT_EQ(scene.game.ReferenceCount(scene.owner), 3u);
    EXPECT_EQ(scene.game.TraceCount("shot"), 3u);
}

TEST(QuellothFiring, ADeadOwnerCannotFireAndSerialsSkipZero) {
    QuellothScene scene;
    game::FieldAt<float>(scene.owner, game::ped::kHealth) = 0.0f;
    EXPECT_FALSE(scene.Fire({0, 0, 1}, {1, 0, 0}, 100));
    game::FieldAt<float>(scene.owner, game::ped::kHealth) = 100.0f;
    // The last serial before the wrap is still handed out. The next would be 0, which is skipped,
    // so the counter goes on at 1.
    scene.State().nextSerial = 0xFFFFFFFFu;
    ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 100));
    EXPECT_EQ(scene.Portal().serial, 0xFFFFFFFFu);
    EXPECT_EQ(scene.State().nextSerial, 1u);
}

// The orb covers 81.28 units a second: 9.984 s brings it to 811.5. At exactly ten seconds it is
// freed and drops its reference on the owner.
TEST(QuellothFlight, AnOrbThatHitsNothingFliesTenSeconds) {
    QuellothScene scene;
    ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 1000));
    UpdateQuelloth(1000 + 9984, 0.016f);
    EXPECT_NEAR(scene.Portal().position.x, 811.5f, 0.01f);
    UpdateQuelloth(1000 + 10000, 0.016f);
    EXPECT_EQ(scene.Portal().state, ombrix::kPortalFree);
    EXPECT_EQ(scene.game.ReferenceCount(scene.owner), 0u);
}

// One update spans a minute, but only the ten seconds of flight count, 812.8 units. A wall at
// 812.7 is still hit and opens the portal, one at 812.9 is out of reach and the orb is freed.
TEST(QuellothFlight, ALongFrameIsCutAtTheFlightsEnd) {
    for (const float wall : {812.7f, 812.9f}) {
        QuellothScene scene;
        scene.game.wallsX.push_back(wall);
        ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 1000));
        UpdateQuelloth(1000 + 60000, 0.016f);
        EXPECT_EQ(scene.Portal().state, wall < 812.8f ? ombrix::kPortalOpen : ombrix::kPortalFree) << wall;
    }
}

// An update at 4000 for an orb fired at 5000 must not turn the difference into a huge unsigned
// step.
TEST(QuellothFlight, AClockBehindTheLastStepMovesNothing) {
    QuellothScene scene;
    ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 5000));
    UpdateQuelloth(4000, 0.016f);
    EXPECT_EQ(scene.Portal().state, ombrix::kPortalFlying);
    EXPECT_FLOAT_EQ(scene.Portal().position.x, 0.0f);
    // Taken modulo 2^32, 0x100 - 0xFFFFFF00 is 0x200, or 512 ms.
    EXPECT_FLOAT_EQ(ombrix::FlightStepSeconds(0xFFFFFF00u, 0xFFFFFF00u, 0x100u), 0.512f);  // across the wrap
}

TEST(QuellothOpening, OpensAboveTheHitAndScansInTheSameUpdate) {
    QuellothScene scene;
    // About 1.56 units from where the portal opens and so well within its reach; nothing but the
    // wall keeps it from being captured.
    void* victim = scene.game.AddPed(5, {-1.5f, 0, 0.8f});
    ombrix::QuellothPortal& portal = scene.OpenAt(2000);
    ASSERT_EQ(portal.state, ombrix::kPortalOpen);
    // The portal stands 0.06 off the wall, on the side the orb came from.
    EXPECT_NEAR(portal.position.x, 0.06f, 1e-5f);
    EXPECT_NEAR(portal.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(portal.position.z, 0.762f, 1e-5f);
    EXPECT_EQ(portal.openMs, 2000u);
    // Equal to openMs: the first scan belongs to the opening update and doesn't wait for the next
    // one.
    EXPECT_EQ(portal.lastScanMs, 2000u);
    EXPECT_EQ(scene.game.TraceCount("portal-open"), 1u);
    // Behind the wall it stays: the wall stands between.
    EXPECT_EQ(scene.CaptureOf(victim), nullptr);
    ASSERT_FALSE(scene.game.played.empty());
    EXPECT_EQ(scene.game.played[0].name, "portal_open.wav");
    EXPECT_EQ(scene.game.played[1].name, "portal_loop.wav");
}

// The portal stays open until 7000 ms, collapses, and is freed at 7650 along with its captures.
TEST(QuellothTiming, CollapsesOnceAndIsFreedAt7650) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {2.0f, 0, 0.8f});
    scene.game.damageKills = false;  // the pull blow spares it; the collapse strikes again
    ombrix::QuellothPortal& portal = scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    for (const std::uint32_t at : {6990u, 7010u, 7300u, 7640u}) {
        UpdateQuelloth(1000 + at, 0.016f);
        EXPECT_EQ(portal.state, at < 7000 ? ombrix::kPortalOpen : ombrix::kPortalCollapsing) << at;
    }
    EXPECT_EQ(scene.game.TraceCount("collapse"), 1u);
    // One pull blow and one collapse blow. Three of the updates above fall into the collapse, so
    // this also shows that it strikes only once.
    EXPECT_EQ(scene.game.damages.size(), 2u);
    EXPECT_EQ(scene.game.stoppedVoices, 1);
    UpdateQuelloth(1000 + 7650, 0.016f);
    EXPECT_EQ(portal.state, ombrix::kPortalFree);
    EXPECT_EQ(scene.CaptureOf(victim), nullptr);
    EXPECT_EQ(scene.game.ReferenceCount(victim), 0u);
}

// While paused, lastUpdateMs keeps up with the clock but the orb neither moves nor sparks.
TEST(QuellothTiming, PauseFreezesEverythingButTheClock) {
    QuellothScene scene;
    ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 1000));
    UpdateQuelloth(1100, 0.016f);
    const float x = scene.Portal().position.x;
    const std::uint32_t emitted = scene.State().particles.emitCounter;
    ombrix::SetQuellothAudioPaused(true);
    UpdateQuelloth(2100, 0.016f);
    EXPECT_EQ(scene.State().lastUpdateMs, 2100u);
    EXPECT_FLOAT_EQ(scene.Portal().position.x, x);
    EXPECT_EQ(scene.State().particles.emitCounter, emitted);
    ombrix::SetQuellothAudioPaused(false);
    UpdateQuelloth(2200, 0.016f);  // the paused second is made up
    // From 1000 to 2200 is 1.2 s at 81.28 units a second. The step is measured from the orb's last
    // move, not from lastUpdateMs, or the paused second would be lost.
    EXPECT_NEAR(scene.Portal().position.x, 1.2f * 81.28f, 0.01f);
}

TEST(QuellothTiming, PausedLoopVoicesFallSilent) {
    QuellothScene scene;
    scene.OpenAt(1000);
    // Takes effect at once, without an update in between.
    ombrix::SetQuellothAudioPaused(true);
    EXPECT_FLOAT_EQ(scene.game.lastVoiceGain, 0.0f);
    ombrix::SetQuellothAudioPaused(false);
    EXPECT_GT(scene.game.lastVoiceGain, 0.9f);
}

TEST(QuellothTiming, AFailedLoopVoiceIsRetriedOnAClockPastTheSignedRange) {
    // Above 0x7FFFFFFF, so comparing these times as signed numbers would see a negative clock and
    // get the retry wrong.
    constexpr std::uint32_t kLate = 0x80000100u;
    QuellothScene scene;
    // Without a voice the portal must still open; only the loop sound is missing until the retry.
    scene.game.voicesPlay = false;
    ombrix::QuellothPortal& portal = scene.OpenAt(kLate);
    ASSERT_EQ(portal.state, ombrix::kPortalOpen);
    EXPECT_EQ(portal.loopVoice, nullptr);
    scene.game.voicesPlay = true;
    UpdateQuelloth(kLate + 499, 0.016f);
    EXPECT_EQ(portal.loopVoice, nullptr) << "not before 500 ms";
    UpdateQuelloth(kLate + 500, 0.016f);
    EXPECT_NE(portal.loopVoice, nullptr);
}

// Each way of losing the owner is met by the next update, which frees the portal and releases the
// captures with their references.
TEST(QuellothOwner, LosingTheOwnerFreesThePortalAndItsCaptures) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because lambdas that capture nothing convert to it.
        void (*lose)(QuellothScene&);
    };
    const Case cases[] = {
        {"dead", [](QuellothScene& s) { game::FieldAt<float>(s.owner, game::ped::kHealth) = 0.0f; }},
        {"other area", [](QuellothScene& s) { game::ByteAt(s.owner, game::entity::kArea) = 3; }},
        {"gone", [](QuellothScene& s) { s.game.RemovePed(s.owner); }},
    };
    for (const Case& c : cases) {
        QuellothScene scene;
        void* victim = scene.game.AddPed(5, {2.0f, 0, 0.8f});
        scene.OpenAt(1000);
        ASSERT_NE(scene.CaptureOf(victim), nullptr);
        c.lose(scene);
        UpdateQuelloth(1200, 0.016f);
        EXPECT_EQ(scene.Portal().state, ombrix::kPortalFree) << c.what;
        EXPECT_EQ(scene.CaptureOf(victim), nullptr) << c.what;
        EXPECT_EQ(scene.game.ReferenceCount(victim), 0u) << c.what;
    }
    QuellothScene scene;
    scene.OpenAt(1000);
    game::ByteAt(scene.owner, game::entity::kArea) = 13;  // area 13 counts as any
    UpdateQuelloth(1200, 0.016f);
    EXPECT_EQ(scene.Portal().state, ombrix::kPortalOpen);
}

TEST(QuellothParticles, OrbsAndPortalsSpark) {
    QuellothScene scene;
    ASSERT_TRUE(scene.Fire({0, 0, 1}, {1, 0, 0}, 1000));
    UpdateQuelloth(1000, 0.016f);
    EXPECT_EQ(scene.State().particles.emitCounter, 1u);
    UpdateQuelloth(1020, 0.016f);  // under 40 ms: nothing
    EXPECT_EQ(scene.State().particles.emitCounter, 1u);
    // Frees the slot the orb is using, so that the next shot starts from an empty one.
    ombrix::FreeQuellothPortal(scene.Portal());
    scene.OpenAt(2000);
    // The orb's one spark plus three from the opening. Index 1 is the first of those three.
    EXPECT_EQ(scene.State().particles.emitCounter, 4u);
    EXPECT_EQ(scene.State().particles.particles[1].kind, 3u);
}

// The gain falls in a straight line with distance: 20 units give 1 - 20 / 80 = 0.75, and beyond 80
// there is silence. A source straight along the camera's right gets a pan of 1.
TEST(QuellothSound, FadesOverEightyUnitsAndPansByTheCamera) {
    const ombrix::QuellothCamera camera{true, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const ombrix::PortalSoundMix near = ombrix::MixPortalSound({20, 0, 0}, 1.0f, camera);
    EXPECT_FLOAT_EQ(near.gain, 0.75f);
    EXPECT_FLOAT_EQ(near.pan, 1.0f);
    EXPECT_FLOAT_EQ(ombrix::MixPortalSound({0, 90, 0}, 1.0f, camera).gain, 0.0f);
    // At the camera itself there is no direction to pan by, so the result is the centre.
    EXPECT_FLOAT_EQ(ombrix::MixPortalSound({0, 0, 0}, 0.5f, camera).pan, 0.0f);
}

}  // namespace

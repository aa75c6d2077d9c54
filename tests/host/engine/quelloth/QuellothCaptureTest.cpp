/*
 * Runs a portal's hold on nearby entities against a fake game: the pull force on its own, the scan
 * that hands out capture slots, and a held ped from first blow to swallowing or release. A test
 * adds peds, then OpenAt opens the portal at a given millisecond, after which captures and the
 * first blow can already be checked. Later calls to UpdateQuelloth move the clock on by absolute
 * time. Switches on the fake game decide whether a blow succeeds or kills, and its logs of blows
 * and pushes show what the portal did.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "tests/fixtures/QuellothScene.h"

namespace {

using fixtures::QuellothScene;
using ombrix::UpdateQuelloth;

TEST(QuellothPull, DrawsInAndSwirls) {
    // The negative x draws the body back to the centre, and the small y and z parts are the swirl.
    const game::RwV3d f = ombrix::ComputeQuellothPull({5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 100.0f, 0.1f);
    EXPECT_NEAR(f.x, -15.6059f, 1e-3f);
    EXPECT_NEAR(f.y, -0.68916f, 1e-4f);
    EXPECT_NEAR(f.z, 0.74217f, 1e-4f);
    struct Zero {
        game::RwV3d p;
        float mass;
        float dt;
    };
    // Each case breaks one condition for a pull: too far at 8.4 units, no mass, a mass of 30001,
    // and a frame of no duration. The result must then be exactly zero.
    for (const Zero& z : {Zero{{8.4f, 0, 0}, 100.0f, 0.1f}, Zero{{1, 0, 0}, 0.0f, 0.1f},
                          Zero{{1, 0, 0}, 30001.0f, 0.1f}, Zero{{1, 0, 0}, 100.0f, 0.0f}}) {
        const game::RwV3d r = ombrix::ComputeQuellothPull(z.p, {0, 0, 0}, {0, 0, 0}, z.mass, z.dt);
        EXPECT_EQ(r.x, 0.0f);
        EXPECT_EQ(r.z, 0.0f);
    }
    // At the centre itself the pull lifts: n = (0, 0, 1), s = 1.
    const game::RwV3d centre = ombrix::ComputeQuellothPull({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 100.0f, 0.5f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    // That is 28 x (1 - 0.4966), about 14.10. Without a special direction here, normalising a zero
    // offset would give NaN.
    EXPECT_NEAR(centre.z, 0.28f * 100.0f * (1.0f - std::exp(-0.7f)), 1e-3f);
}

TEST(QuellothScan, StopsAtTheFirstCandidateWithoutASlot) {
    QuellothScene scene;
    for (int i = 0; i < 5; ++i) scene.game.AddPed(10 + i, {2.0f, 0.2f * i, 0.8f});
    // A portal serial is enough to occupy a slot. Filling 190 leaves two free, so two of the five
    // peds are taken.
    for (int i = 0; i < 190; ++i) scene.State().captures[i].portalSerial = 999;
    scene.OpenAt(1000);
    int captured = 0;
    for (int i = 0; i < 5; ++i) captured += scene.CaptureOf(scene.game.Slot(ombrix::QuellothPoolKind::Peds, 10 + i)) ? 1 : 0;
    EXPECT_EQ(captured, 2);
    EXPECT_EQ(scene.game.TraceCount("acquired"), 2u);
}

TEST(QuellothScan, LeavesTheOwnerOtherAreasAndWhatAnotherPortalHolds) {
    QuellothScene scene;
    void* elsewhere = scene.game.AddPed(6, {2.0f, 0, 0.8f});
    game::ByteAt(elsewhere, game::entity::kArea) = 5;
    void* player = scene.game.AddPed(7, {2.0f, 0.5f, 0.8f});
    game::FieldAt<std::int32_t>(player, game::ped::kPedType) = 1;
    // Six units is too far to be captured, although a ped already held is kept well beyond that.
    void* far = scene.game.AddPed(8, {6.0f, 0, 0.8f});
    void* victim = scene.game.AddPed(9, {2.0f, -0.5f, 0.8f});
    scene.OpenAt(1000);
    EXPECT_EQ(scene.CaptureOf(scene.owner), nullptr);
    EXPECT_EQ(scene.CaptureOf(elsewhere), nullptr);
    EXPECT_EQ(scene.CaptureOf(player), nullptr);
    EXPECT_EQ(scene.CaptureOf(far), nullptr);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    // The capture holds one reference to its entity for as long as it lasts.
    EXPECT_EQ(scene.game.ReferenceCount(victim), 1u);
    // A second portal beside the first does not take it again.
    scene.game.damageKills = false;
    ASSERT_TRUE(scene.Fire({0.5f, 0.1f, 0.0f}, {-1, 0, 0}, 1100));
    UpdateQuelloth(1120, 0.016f);
    int holders = 0;
    // Walks every slot, because CaptureOf returns a single capture and would hide a second holder.
    for (const ombrix::QuellothCapture& c : scene.State().captures) holders += c.InUse() && c.target.entity == victim;
    EXPECT_EQ(holders, 1);
}

TEST(QuellothPulledPed, TakesOneBlowAndIsSwallowedAfterASecond) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    ASSERT_EQ(scene.game.damages.size(), 1u);
    EXPECT_EQ(scene.game.damages[0].amount, 100000.0f);
    EXPECT_EQ(scene.game.damages[0].weaponType, 51u);
    EXPECT_EQ(scene.game.damages[0].attacker, scene.owner);
    EXPECT_LT(scene.game.damages[0].direction.x, 0.0f);  // towards the portal
    EXPECT_EQ(scene.CaptureOf(victim)->damageDone, 1);
    // One millisecond short of a full second after the capture: still held, and `damageDone` has
    // kept the blow from being repeated.
    UpdateQuelloth(1999, 0.016f);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    EXPECT_EQ(scene.game.damages.size(), 1u);
    EXPECT_NE(scene.CaptureOf(victim)->pullAnimation, nullptr);
    UpdateQuelloth(2000, 0.016f);
    EXPECT_EQ(scene.game.removedPeds.size(), 1u);
    EXPECT_EQ(scene.game.TraceCount("absorbed"), 1u);
    EXPECT_EQ(scene.CaptureOf(victim), nullptr);
}

TEST(QuellothPulledPed, ThePullAnimationStartsOnAClockPastTheSignedRange) {
    // This is 256 past 2^31, so it turns negative when read as a signed 32-bit number. A signed
    // comparison would take it for a time before the start.
    constexpr std::uint32_t kLate = 0x80000100u;
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    scene.game.damageKills = false;
    scene.OpenAt(kLate);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    EXPECT_NE(scene.CaptureOf(victim)->pullAnimation, nullptr);
}

TEST(QuellothPulledPed, AFailedBlowIsRetriedNextFrame) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    scene.game.damageSucceeds = false;
    scene.OpenAt(1000);
    UpdateQuelloth(1016, 0.016f);
    // Attempts are logged even when they fail: one on opening and one at 1016.
    EXPECT_EQ(scene.game.damages.size(), 2u);
    scene.game.damageSucceeds = true;
    UpdateQuelloth(1032, 0.016f);
    EXPECT_EQ(scene.CaptureOf(victim)->damageDone, 1);
    EXPECT_FALSE(scene.game.pushes.empty());
}

TEST(QuellothPulledPed, BehindAWallItIsLeftAloneUntilItDriftsOutOfRange) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    // With blows failing, each update would try again, so an unchanged count below shows that the
    // wall held the portal back.
    scene.game.damageSucceeds = false;
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(victim), nullptr);
    // Added after the capture, so that the ped is already held when the wall comes between it and
    // the portal.
    scene.game.wallsX.push_back(1.5f);
    const std::size_t blows = scene.game.damages.size();
    const std::size_t pushes = scene.game.pushes.size();
    scene.game.MoveTo(victim, {9.2f, 0, 0.8f});
    UpdateQuelloth(1100, 0.016f);
    EXPECT_NE(scene.CaptureOf(victim), nullptr);
    EXPECT_EQ(scene.game.damages.size(), blows);
    EXPECT_EQ(scene.game.pushes.size(), pushes);
    // Held at 9.2 and let go at 9.4, so the limit lies between them even with a wall in the way.
    // Letting go also drops the reference.
    scene.game.MoveTo(victim, {9.4f, 0, 0.8f});
    UpdateQuelloth(1200, 0.016f);
    EXPECT_EQ(scene.CaptureOf(victim), nullptr);
    EXPECT_EQ(scene.game.ReferenceCount(victim), 0u);
}

TEST(QuellothPulledPed, ReleaseFadesThePullAnimationOut) {
    QuellothScene scene;
    void* victim = scene.game.AddPed(5, {3.0f, 0, 0.8f});
    scene.game.damageKills = false;
    scene.OpenAt(1000);
    // Kept in a local because the capture is released before the association is examined.
    void* association = scene.CaptureOf(victim)->pullAnimation;
    ASSERT_NE(association, nullptr);
    ombrix::ReleaseQuellothCapture(*scene.CaptureOf(victim));
    EXPECT_FLOAT_EQ(game::FieldValue<float>(association, 0x1C), -6.0f);
    EXPECT_NE(game::FieldValue<std::uint16_t>(association, 0x2E) & 0x04, 0);
    EXPECT_EQ(game::FieldValue<std::uint32_t>(association, 0x34), 0u);
}

TEST(QuellothPulledPed, TheDeletedAnimationCallbackForgetsIt) {
    ombrix::QuellothCapture capture;
    int other = 0;
    int association = 0;
    capture.pullAnimation = &association;
    // A callback for some other association must leave the stored pointer alone. The addresses of
    // plain ints will do, since the pointer just has to match or differ.
    ombrix::OnPullAnimationDeleted(&other, &capture);
    EXPECT_EQ(capture.pullAnimation, &association);
    ombrix::OnPullAnimationDeleted(&association, &capture);
    EXPECT_EQ(capture.pullAnimation, nullptr);
    // A null capture has nothing to forget, and the check is that the call returns.
    ombrix::OnPullAnimationDeleted(&association, nullptr);
}

}  // namespace

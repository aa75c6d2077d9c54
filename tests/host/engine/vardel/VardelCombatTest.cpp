/*
 * Drives the Vardel combat code against a fake game and follows the path of a hit: cone,
 * eligibility and cover tests judge the target, a shot launches three projectiles, a hit enqueues
 * a reaction record, and updates of that record turn time into damage, effects and release. Some
 * tests pass plain numbers; the fixture tests work on the shared Vardels() state and expect the
 * first enqueued target in victims[0], so the records must be empty when they start. Results are
 * read back from the events, forces and calls that the fake game recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/damage/VardelDamage.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "ombrix/engine/vardel/state/VardelHitAnimations.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/TraceRecorder.h"

namespace {

using ombrix::V3;
using ombrix::Vardels;

// Both health helpers return references into the entity's memory, so a test can set the value
// through them as well as read it.
float& Health(void* e) { return game::FieldAt<float>(e, game::ped::kHealth); }
float& CarHealth(void* e) { return game::FieldAt<float>(e, game::vehicle::kHealth); }
ombrix::VardelEntityRef Ref(void* e) { return ombrix::MakeVardelEntityRef(e); }

// GoogleTest builds a new fixture for each test, so the fake game and the shooter at the origin
// are fresh. The weapons are made ready under ASSERT, so a failed setup stops before the shooter
// is added.
class VardelCombat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.MakeWeaponsReady());
        shooter = g.AddPed({0, 0, 0});
    }
    // Builds a started record without going through the queue, so that the commit and knockback
    // functions can be called on it directly. The reaction kind is the argument, while the
    // target's own kind comes from its ref; the start time is fixed at 1000 and the push points
    // along +x.
    ombrix::VardelVictim Victim(std::uint32_t kind, void* target) {
        ombrix::VardelVictim v;
        v.target = Ref(target);
        v.attacker = Ref(shooter);
        v.header.Start(kind, v.target.kind, 1000);
        v.direction = {1, 0, 0};
        return v;
    }
    fixtures::FakeVardelGame g;
    void* shooter = nullptr;
};

// Targeting.

TEST(VardelCone, AcceptsAlongTheAxisAndRejectsBehindOutsideOrOutOfRange) {
    const V3 o{0, 0, 0}, d{0, 1, 0};
    EXPECT_TRUE(ombrix::TestVardelCone(o, d, {0, 10, 0}, 0, 15, 0.9f).accepted);
    // The target lies 0.0005 from the origin at a right angle to the axis, yet passes a minimum
    // cosine of 1.0: this close, the direction to it means nothing and the angle does not count.
    const auto on = ombrix::TestVardelCone(o, d, {0.0005f, 0, 0}, 0, 15, 1.0f);
    EXPECT_TRUE(on.accepted);
    EXPECT_FALSE(ombrix::TestVardelCone(o, d, {0, -0.2f, 0}, 0, 15, 0.0f).accepted);
    // At (5, 5) the cosine is about 0.707, below the required 0.9.
    EXPECT_FALSE(ombrix::TestVardelCone(o, d, {5, 5, 0}, 0, 15, 0.9f).accepted);
    EXPECT_FALSE(ombrix::TestVardelCone(o, d, {0, 16, 0}, 0, 15, 0.9f).accepted);
    // The target's radius of 1.5 counts against the range: 16 - 1.5 = 14.5 is within 15, while the
    // same point with radius 0 is refused.
    EXPECT_TRUE(ombrix::TestVardelCone(o, d, {0, 16, 0}, 1.5f, 15, 0.9f).accepted);
    // An axis of length 0.0005 is too short to give a direction, so even a target straight ahead
    // is refused. A NaN coordinate must end in refusal too.
    EXPECT_FALSE(ombrix::TestVardelCone(o, {0, 0.0005f, 0}, {0, 1, 0}, 0, 15, 0.9f).accepted);
    EXPECT_FALSE(ombrix::TestVardelCone(o, d, {0, std::nanf(""), 0}, 0, 15, 0.9f).accepted);
    const auto r = ombrix::TestVardelCone(o, d, {0, 8, 0}, 0, 15, 0.9f);
    EXPECT_FLOAT_EQ(r.distance, 8.0f);
    // Distance 8 in a range of 15 gives 0.5, where a plain 1 - 8/15 would give about 0.467.
    EXPECT_FLOAT_EQ(r.falloff, 0.5f);
}

TEST_F(VardelCombat, EligibilityByKindAreaAndState) {
    void* ped = g.AddPed({3, 0, 0});
    EXPECT_TRUE(ombrix::IsVardelTargetEligible(ped, shooter));
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(shooter, shooter));
    game::ByteAt(ped, game::ped::kStateFlags46D) = game::ped::kFlagInVehicle;
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(ped, shooter));
    game::ByteAt(ped, game::ped::kStateFlags46D) = 0;
    // A non-zero attachment alone rules the ped out. It is cleared again so that the next refusal
    // comes from health only.
    game::FieldAt<std::uint32_t>(ped, game::physical::kAttachedTo) = 7;
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(ped, shooter));
    game::FieldAt<std::uint32_t>(ped, game::physical::kAttachedTo) = 0;
    Health(ped) = 0;
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(ped, shooter));
    Health(ped) = 50;
    // Area 13 works one way: a ped carrying it is a valid target for this shooter, but a shooter
    // carrying it still cannot reach a ped in area 2.
    game::ByteAt(ped, game::entity::kArea) = 13;
    EXPECT_TRUE(ombrix::IsVardelTargetEligible(ped, shooter));
    game::ByteAt(ped, game::entity::kArea) = 2;
    game::ByteAt(shooter, game::entity::kArea) = 13;
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(ped, shooter));
    // Put back before the vehicle and object checks, which would otherwise run with the shooter in
    // area 13.
    game::ByteAt(shooter, game::entity::kArea) = 0;

    void* car = g.AddVehicle({5, 0, 0});
    EXPECT_TRUE(ombrix::IsVardelTargetEligible(car, shooter));
    g.heldByQuelloth.push_back(car);
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(car, shooter));
    void* box = g.AddObject({5, 0, 0});
    EXPECT_TRUE(ombrix::IsVardelTargetEligible(box, shooter));
    game::ByteAt(box, game::entity::kFlags1C) = 0;
    EXPECT_FALSE(ombrix::IsVardelTargetEligible(box, shooter));
}

TEST_F(VardelCombat, SamplePointsSkipFarBonesAndAddBoxCorners) {
    void* ped = g.AddPed({0, 5, 0});
    // Only bones 8 and 4 qualify: bone 2 is four units from the ped and bone 33 has a NaN height.
    // Three points come back, so one of them is not from this list.
    g.bones[ped] = {{8, {0, 5, 1.5f}}, {4, {0, 5, 1.0f}}, {2, {0, 9, 0.5f}}, {33, {0, 5, std::nanf("")}}};
    V3 points[9];
    EXPECT_EQ(ombrix::CollectVardelTargetPoints(ped, points), 3u);
    void* car = g.AddVehicle({10, 0, 0});
    // One leading point and eight box corners fill the buffer of nine. The corners are drawn in to
    // 0.76 of the box: the low x is 10 - 0.76 * 1 = 9.24 and the high y is 0.76 * 2 = 1.52.
    g.boxes[car] = {true, {-1, -2, 0}, {1, 2, 1.5f}, 2.5f};
    EXPECT_EQ(ombrix::CollectVardelTargetPoints(car, points), 9u);
    EXPECT_FLOAT_EQ(points[1].x, 10 - 0.76f);
    EXPECT_FLOAT_EQ(points[8].y, 1.52f);
}

TEST_F(VardelCombat, RejectionReasons) {
    void* ped = g.AddPed({0, 10, 0});
    const V3 eye{0, 0, 0.65f};
    const char* reason = nullptr;
    EXPECT_TRUE(ombrix::EvaluateVardelTarget(ped, shooter, eye, {0, 1, 0}, 15.24f, 0.9f, &reason).accepted);
    // The blocker stays for the rest of the test. The two calls with a turned aim still report the
    // cone and range reasons, so these take precedence over cover.
    g.blockers.push_back({{0, 5, 0.8f}, 1.0f, nullptr});
    EXPECT_FALSE(ombrix::EvaluateVardelTarget(ped, shooter, eye, {0, 1, 0}, 15.24f, 0.9f, &reason).accepted);
    EXPECT_STREQ(reason, "solid-cover");
    EXPECT_FALSE(ombrix::EvaluateVardelTarget(ped, shooter, eye, {1, 0, 0}, 15.24f, 0.9f, &reason).accepted);
    EXPECT_STREQ(reason, "outside-camera-cone");
    EXPECT_FALSE(ombrix::EvaluateVardelTarget(ped, shooter, eye, {0, -1, 0}, 15.24f, 0.9f, &reason).accepted);
    EXPECT_STREQ(reason, "range-or-behind-player");
}

TEST_F(VardelCombat, FireTakesThreeFreeSlotsInOrderWithSpreadAndLaunchTimes) {
    for (auto& p : Vardels().projectiles) p.active = 1;
    Vardels().projectiles[3].active = 0;
    // A free slot may still carry an old kind; firing has to go by the active flag.
    Vardels().projectiles[3].kind = 9;
    Vardels().enabled = 1;
    const std::int32_t handle = g.Handle(shooter);
    // Two free: ready says no, and the shot itself launches nothing.
    Vardels().projectiles[70].active = 0;
    EXPECT_FALSE(ombrix::FireVardel(0, {0, 0, 1}, {0, 1, 0}, handle, 500, {0, -3, 2}, {0, 1, 0}));
    Vardels().projectiles[71].active = 0;
    // Read after the refused shot, so the difference of 10 belongs to the successful shot alone.
    const std::uint32_t particlesBefore = Vardels().particleRings[0].emitCounter;
    // The aim vector has length 2 and must be normalised: the first projectile ends with a y of 1.
    // The launches are 50 ms apart.
    ASSERT_TRUE(ombrix::FireVardel(0, {0, 0, 1}, {0, 2, 0}, handle, 500, {0, -3, 2}, {0, 1, 0}));
    EXPECT_EQ(Vardels().particleRings[0].emitCounter - particlesBefore, 10u);  // muzzle flash and burst
    const auto& a = Vardels().projectiles[3];
    const auto& b = Vardels().projectiles[70];
    const auto& c = Vardels().projectiles[71];
    EXPECT_EQ(a.launchMs, 500u);
    EXPECT_EQ(b.launchMs, 550u);
    EXPECT_EQ(c.launchMs, 600u);
    EXPECT_FLOAT_EQ(a.direction.y, 1.0f);
    EXPECT_NEAR(b.direction.x, -0.258819f, 1e-5);  // 15 degrees to the left
    EXPECT_NEAR(c.direction.x, 0.258819f, 1e-5);
    EXPECT_EQ(a.loopSlot, -1);
    EXPECT_EQ(b.owner.entity, shooter);
}

TEST_F(VardelCombat, ShotStraightUpSpreadsAlongXAndStaleShooterIsRefused) {
    // A vertical aim has no horizontal heading to take a sideways axis from, so the spread goes
    // along x. Shot 1 gets x = -sin 15 = -0.258819 and z = cos 15 = 0.965926, in degrees.
    const V3 left = ombrix::VardelProjectileDirection(0, 1, {0, 0, 1});
    EXPECT_NEAR(left.x, -0.258819f, 1e-5);
    EXPECT_NEAR(left.z, 0.965926f, 1e-5);
    const std::int32_t handle = g.Handle(shooter);
    // The handle was taken before the slot was reused, so it no longer names this shooter and the
    // shot must be refused.
    g.ReuseSlot(shooter);
    EXPECT_FALSE(ombrix::FireVardel(2, {0, 0, 1}, {0, 1, 0}, handle, 500, {0, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(Vardels().projectiles[0].active);
}

// Reactions.

TEST(VardelReactionHeader, ScheduleOfFirstHitBurnAndIceTint) {
    ombrix::VardelReactionHeader h;
    // Fire on a ped lasts 8000 ms and its first hit is worth 205. With false as the second
    // argument nothing is due at the same moment.
    h.Start(0, 0, 1000);
    EXPECT_EQ(h.endTime, 9000u);
    EXPECT_FLOAT_EQ(h.DueDamage(1000, true), 205.0f);
    EXPECT_FLOAT_EQ(h.DueDamage(1000, false), 0.0f);
    h.damageQueued = 1;
    EXPECT_FLOAT_EQ(h.DueDamage(1999, true), 0.0f);
    // After the first hit, a ped burns for 7.5 per whole second: 2.5 s gives 2 * 7.5 = 15. With
    // two seconds already paid, a time far past the end is capped at eight seconds: (8 - 2) * 7.5
    // = 45.
    EXPECT_FLOAT_EQ(h.DueDamage(3500, true), 15.0f);
    h.burnSeconds = 2;
    EXPECT_FLOAT_EQ(h.DueDamage(20000, true), 45.0f);
    // Start also clears the seconds already paid. If the 2 from above survived, one second on a
    // vehicle would not yield the full 30.
    h.Start(0, 1, 0);
    h.damageQueued = 1;
    EXPECT_FLOAT_EQ(h.DueDamage(1000, true), 30.0f);

    // Ice owes nothing until its effect time, 2050 ms after the start, and then 280 at once; that
    // it is due at all shows that Start cleared damageQueued. The tint is at half of its 50 after
    // 90 ms and again 250 ms before the end.
    h.Start(1, 1, 1000);
    EXPECT_EQ(h.effectTime, 3050u);
    EXPECT_EQ(h.endTime, 5400u);
    EXPECT_FLOAT_EQ(h.DueDamage(3049, true), 0.0f);
    EXPECT_FLOAT_EQ(h.DueDamage(3050, true), 280.0f);
    EXPECT_EQ(h.IceTintAlpha(1090), 25u);
    EXPECT_EQ(h.IceTintAlpha(3000), 50u);
    EXPECT_EQ(h.IceTintAlpha(5150), 25u);
    EXPECT_EQ(h.IceTintAlpha(5400), 0u);
}

TEST(VardelReactionHeader, IceHashAndDamageFactor) {
    // Repeats the hash in 32-bit unsigned arithmetic, where the products are meant to wrap. The
    // remainder by 501 runs from 0 to 500, so with a start of 1000 the damage falls between 2800
    // and 3300.
    std::uint32_t h = (1000u * 0x9E3779B9u) ^ 0x1234u;
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h ^= h >> 15;
    EXPECT_EQ(ombrix::VardelIceHash(1000, 0x1234), h);
    EXPECT_EQ(ombrix::VardelIceDamageTime(1000, 0x1234), 2800 + h % 501);
    // Kind 3 ignores the strength on a ped but turns 0.1 into 0.2 on a vehicle. For kind 0 a
    // strength of 3.0 is cut to 1.0, and NaN becomes 0 so that it cannot spread into the damage.
    EXPECT_FLOAT_EQ(ombrix::VardelDamageFactor(3, 0, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(ombrix::VardelDamageFactor(3, 1, 0.1f), 0.2f);
    EXPECT_FLOAT_EQ(ombrix::VardelDamageFactor(0, 0, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(ombrix::VardelDamageFactor(0, 0, std::nanf("")), 0.0f);
}

TEST_F(VardelCombat, IceOnIceRaisesTheCountOnAVehicleAndLeavesAPedAlone) {
    void* car = g.AddVehicle({5, 0, 0});
    void* ped = g.AddPed({3, 0, 0});
    // The order matters: the car takes record 0 and the ped record 1, and the checks below index
    // them that way.
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(1, Ref(car), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(1, Ref(ped), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    // A copy, because a reference would follow the live record and the later comparison would be
    // with itself.
    const ombrix::VardelVictim pedBefore = Vardels().victims[1];
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(1, Ref(car), Ref(shooter), {1, 0, 0}, 1500, 1.0f));
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(1, Ref(ped), Ref(shooter), {1, 0, 0}, 1500, 1.0f));
    const auto& carRecord = Vardels().victims[0];
    EXPECT_EQ(carRecord.header.hitCount, 2u);
    // Still hashed from the first hit at 1000, not from 1500, so repeated ice does not postpone
    // the damage.
    EXPECT_EQ(carRecord.header.effectTime, ombrix::VardelIceDamageTime(1000, g.Handle(car)));
    EXPECT_EQ(carRecord.header.endTime, carRecord.header.effectTime + 2400);
    EXPECT_EQ(Vardels().victims[1].header.endTime, pedBefore.header.endTime);
    EXPECT_EQ(Vardels().victims[1].header.hitCount, 1u);
    EXPECT_FALSE(Vardels().victims[2].header.active);

    // Not before its hashed time; then twice the ice damage at once.
    Vardels().enabled = 1;
    Vardels().Update(carRecord.header.effectTime - 1, 0.016f);
    EXPECT_TRUE(g.vehicleDamage.empty());
    Vardels().Update(carRecord.header.effectTime, 0.016f);
    ASSERT_EQ(g.vehicleDamage.size(), 1u);
    EXPECT_FLOAT_EQ(g.vehicleDamage[0].amount, 560.0f);
}

TEST_F(VardelCombat, FireOnAFrozenPedCommitsTheIceDamageFirstScaledByTheRaysStrength) {
    for (const float strength : {1.0f, 0.34f}) {
        // 500 health leaves room for both hits, so neither loss is cut to the health that remains.
        // Strength 0.34 must give 205 * 0.34 = 69.7.
        void* ped = g.AddPed({3, 0, 0}, 500.0f);
        g.pedEvents.clear();
        ASSERT_TRUE(ombrix::EnqueueVardelReaction(1, Ref(ped), Ref(shooter), {1, 0, 0}, 1000, strength));
        // Fire at 1200 arrives before the ice damage can fall due, at 2800 or later. The record
        // then changes to fire, so the pending ice damage would be lost unless it were committed
        // first; hence event 51 before 37.
        ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(ped), Ref(shooter), {1, 0, 0}, 1200, 1.0f));
        ASSERT_EQ(g.pedEvents.size(), 2u);
        EXPECT_EQ(g.pedEvents[0].event.weaponType, 51u);
        EXPECT_NEAR(g.pedEvents[0].event.healthLoss, 205.0f * strength, 1e-3) << strength;
        EXPECT_EQ(g.pedEvents[1].event.weaponType, 37u);
        const auto& v = Vardels().victims[0];
        EXPECT_EQ(v.header.kind, 0u);
        EXPECT_TRUE(v.header.damageQueued);
        // Frees record 0, which the next pass of the loop uses again.
        ombrix::ReleaseVardelVictim(Vardels().victims[0], false);
    }
}

TEST_F(VardelCombat, The129thTargetGetsItsDamageDirectly) {
    std::vector<void*> peds;
    for (int i = 0; i < 129; ++i) peds.push_back(g.AddPed({static_cast<float>(i % 10), static_cast<float>(i / 10), 0}, 1000.0f));
    for (int i = 0; i < 128; ++i) {
        ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(peds[i]), Ref(shooter), {1, 0, 0}, 1000, 1.0f)) << i;
    }
    const std::size_t before = g.pedEvents.size();
    // With the table full the hit still succeeds: its damage goes out as one event, but no record
    // is made for the target.
    EXPECT_TRUE(ombrix::EnqueueVardelReaction(2, Ref(peds[128]), Ref(shooter), {1, 0, 0}, 1100, 1.0f));
    EXPECT_EQ(g.pedEvents.size(), before + 1);
    for (const auto& v : Vardels().victims) EXPECT_NE(v.target.entity, peds[128]);
    // A record whose reaction ran out is taken before the direct fallback.
    Vardels().victims[7].header.endTime = 1050;
    EXPECT_TRUE(ombrix::EnqueueVardelReaction(2, Ref(peds[128]), Ref(shooter), {1, 0, 0}, 1100, 1.0f));
    EXPECT_EQ(Vardels().victims[7].target.entity, peds[128]);
}

TEST_F(VardelCombat, FireBurnsOnPerWholeSecondWhileTheRecordLasts) {
    Vardels().enabled = 1;
    void* car = g.AddVehicle({5, 0, 0}, 5000.0f);
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(car), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    // Steps of 16 ms land exactly on the end at 9000, after 500 steps, and then run past it.
    // Dropping the record before its last second is paid would leave 430 in total instead of 460.
    for (std::uint32_t t = 1016; t <= 12000; t += 16) Vardels().Update(t, 0.016f);
    float total = 0;
    for (const auto& d : g.vehicleDamage) total += d.amount;
    EXPECT_FLOAT_EQ(g.vehicleDamage[0].amount, 220.0f);
    EXPECT_FLOAT_EQ(total, 220.0f + 8 * 30.0f);  // the eighth second falls due as the record ends
    EXPECT_FALSE(Vardels().victims[0].header.active);
}

TEST_F(VardelCombat, EffectTickWaitsWhenTheClockIsBehindTheLastTick) {
    void* car = g.AddVehicle({5, 0, 0}, 5000.0f);
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(car), Ref(shooter), {1, 0, 0}, 5000, 1.0f));
    ombrix::VardelVictim& v = Vardels().victims[0];
    const std::uint32_t before = Vardels().particleRings[0].emitCounter;
    // An unsigned 4000 - 5000 wraps to 4294966296 and would look long overdue, so a clock behind
    // the last tick must not count as elapsed time. The tick time stays at 5000, and 90 ms after
    // it the effects run again.
    ombrix::UpdateVardelVictim(v, 4000, 0.016f);
    EXPECT_EQ(Vardels().particleRings[0].emitCounter, before);
    EXPECT_EQ(v.effectTickTime, 5000u);
    ombrix::UpdateVardelVictim(v, 5090, 0.016f);
    EXPECT_EQ(Vardels().particleRings[0].emitCounter, before + 2);  // ember and smoke
}

TEST_F(VardelCombat, ReleasedLoopSlotIsFreeForTheNextStart) {
    void* ped = g.AddPed({3, 0, 0}, 1000.0f);
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(0, Ref(ped), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    const auto& v = Vardels().victims[0];
    ASSERT_EQ(v.loopVoice, 0);
    // The owner entry and the voice have to go together: an entry left active would keep the slot
    // occupied.
    ombrix::ReleaseVardelVictim(Vardels().victims[0], true);
    EXPECT_FALSE(Vardels().loopOwners[0].active);
    EXPECT_TRUE(g.voices[0].stopped);
}

TEST_F(VardelCombat, ReleaseTouchesNoSavedAssociationThatTheGameNoLongerHolds) {
    void* ped = g.AddPed({3, 0, 0}, 1000.0f);
    ASSERT_TRUE(ombrix::EnqueueVardelReaction(2, Ref(ped), Ref(shooter), {1, 0, 0}, 1000, 1.0f));
    ombrix::VardelVictim& v = Vardels().victims[0];
    // A pointer the game freed: whatever it names is not an association any more.
    std::uint8_t freed[64];
    // The pattern makes a write through the stale pointer visible, since all 64 bytes must still
    // be 0xA5 after the release.
    std::memset(freed, 0xA5, sizeof freed);
    v.hitAssociation = reinterpret_cast<game::CAnimBlendAssociation*>(freed);
    g.Remove(ped);
    ombrix::ReleaseVardelVictim(v, true);
    EXPECT_FALSE(v.header.active);
    EXPECT_EQ(v.hitAssociation, nullptr);
    for (const std::uint8_t b : freed) ASSERT_EQ(b, 0xA5);
}

// Damage.

TEST_F(VardelCombat, PedDamageSpendsArmourFirstAndNeverRaisesEither) {
    struct Case {
        float health, armour, amount, healthLoss, armourLoss;
        bool lethal;
    };
    // Armour of 4 takes 4 of the 10 and health the other 6. Negative armour absorbs nothing. In
    // the last case armour takes 10 of 100, and the remaining 90 is cut to the 30 health left,
    // which makes it lethal.
    const Case cases[] = {{100, 4, 10, 6, 4, false}, {100, -5, 10, 10, 0, false}, {30, 10, 100, 30, 10, true}};
    for (const Case& c : cases) {
        void* ped = g.AddPed({3, 0, 0}, c.health);
        game::FieldAt<float>(ped, game::ped::kArmour) = c.armour;
        g.pedEvents.clear();
        ASSERT_TRUE(ombrix::DamageVardelPed(Ref(ped), Ref(shooter), 51, {1, 0, 0}, 10, c.amount));
        ASSERT_EQ(g.pedEvents.size(), 1u);
        EXPECT_FLOAT_EQ(g.pedEvents[0].event.healthLoss, c.healthLoss);
        EXPECT_FLOAT_EQ(g.pedEvents[0].event.armourLoss, c.armourLoss);
        EXPECT_EQ(g.pedEvents[0].event.lethal, c.lethal);
        EXPECT_FLOAT_EQ(Health(ped), c.health - c.healthLoss);
        // Negative armour has to stay at -5, since writing it back as 0 would raise it.
        EXPECT_FLOAT_EQ(game::FieldAt<float>(ped, game::ped::kArmour), c.armour < 0 ? c.armour : c.armour - c.armourLoss);
    }
}

TEST_F(VardelCombat, PedDamageRefusedByTheEventGroupOrTakenFurtherByTheGame) {
    fixtures::TraceRecorder trace;
    struct Case {
        const char* name;
        bool accepted;
        float responseLoss;
        bool committed;
        float health;
        const char* reason;
    } cases[] = {
        {"event refused", false, 0.0f, false, 100.0f, "\"queue-rejected\""},
        {"the game's response takes nothing", true, 0.0f, true, 90.0f, "\"queued-and-committed\""},
        {"the game's response takes more", true, 25.0f, true, 75.0f, "\"queued-and-committed\""},
    };
    // The response loss is what the fake game takes itself. With 0, the commit brings health down
    // to 90; with 25, health is already at 75 and must be neither lowered by another 10 nor lifted
    // back to 90.
    for (const Case& c : cases) {
        void* ped = g.AddPed({3, 0, 0}, 100.0f);
        g.pedEventsAccepted = c.accepted;
        g.pedResponseLoss = c.responseLoss;
        ombrix::VardelVictim v = Victim(0, ped);
        EXPECT_EQ(ombrix::CommitVardelDamage(v, 1000, 10.0f), c.committed) << c.name;
        EXPECT_FLOAT_EQ(Health(ped), c.health) << c.name;
        ASSERT_FALSE(trace.Lines().empty());
        EXPECT_NE(trace.Lines().back().find(c.reason), std::string::npos) << c.name << trace.Lines().back();
    }
}

TEST_F(VardelCombat, TooFewEventEntriesRefuseTheDamageAndGiveEveryEntryBack) {
    void* ped = g.AddPed({3, 0, 0});
    // Fifteen free entries are too few, so no event is sent and health stays. Entries held during
    // the attempt must return, or refused hits would drain the pool.
    g.eventsFree = 15;
    ombrix::VardelVictim v = Victim(0, ped);
    EXPECT_FALSE(ombrix::CommitVardelDamage(v, 1000, 50));
    EXPECT_EQ(g.eventsFree, 15);
    EXPECT_EQ(g.eventsTaken, 0);
    EXPECT_TRUE(g.pedEvents.empty());
    EXPECT_FLOAT_EQ(Health(ped), 100.0f);
}

TEST_F(VardelCombat, VehicleDamageLiftsProtectionsBlowsUpOnceAndPutsThemBack) {
    void* car = g.AddVehicle({5, 0, 0}, 100.0f);
    // Non-zero flags make a missing restore visible afterwards. Damage of 150 on 100 health stops
    // at 0, not -50.
    game::ByteAt(car, game::physical::kFlags42) = 0xC1;
    game::ByteAt(car, game::vehicle::kFlags42A) = 0x01;
    ombrix::VardelVictim v = Victim(1, car);
    EXPECT_TRUE(ombrix::CommitVardelDamage(v, 1000, 150));
    EXPECT_FLOAT_EQ(CarHealth(car), 0.0f);
    ASSERT_EQ(g.blowUps.size(), 1u);
    EXPECT_EQ(game::ByteAt(car, game::physical::kFlags42), 0xC1);
    EXPECT_EQ(game::ByteAt(car, game::vehicle::kFlags42A), 0x01);

    void* wrecked = g.AddVehicle({6, 0, 0}, 100.0f);
    g.vehicleDamageWrecks = true;
    ombrix::VardelVictim w = Victim(1, wrecked);
    EXPECT_TRUE(ombrix::CommitVardelDamage(w, 1000, 150));
    EXPECT_EQ(g.blowUps.size(), 1u);  // the game's call already wrecked it

    void* held = g.AddVehicle({7, 0, 0}, 100.0f);
    g.heldByQuelloth.push_back(held);
    ombrix::VardelVictim h = Victim(1, held);
    EXPECT_FALSE(ombrix::CommitVardelDamage(h, 1000, 50));
    // Knockback is refused for a held vehicle just as damage is. The empty list also shows that
    // the commits above pushed nothing.
    ombrix::ApplyVardelKnockback(h);
    EXPECT_TRUE(g.moveForces.empty());
}

TEST_F(VardelCombat, AreaObjectsAndDeadTargets) {
    void* ped = g.AddPed({3, 0, 0});
    ombrix::VardelVictim v = Victim(0, ped);
    game::ByteAt(ped, game::entity::kArea) = 4;
    EXPECT_FALSE(ombrix::CommitVardelDamage(v, 1000, 10));
    game::ByteAt(ped, game::entity::kArea) = 13;
    EXPECT_TRUE(ombrix::CommitVardelDamage(v, 1000, 10));
    Health(ped) = 0;
    g.pedEvents.clear();
    // A dead ped reports success without a new event, so there is nothing left to retry.
    EXPECT_TRUE(ombrix::CommitVardelDamage(v, 1000, 10));
    EXPECT_TRUE(g.pedEvents.empty());
    void* box = g.AddObject({4, 0, 0});
    ombrix::VardelVictim o = Victim(2, box);
    EXPECT_TRUE(ombrix::CommitVardelDamage(o, 1000, 30));
    ASSERT_EQ(g.objectDamage.size(), 1u);
    EXPECT_EQ(g.objectDamage[0].weaponType, 51u);
    EXPECT_FALSE(ombrix::CommitVardelDamage(o, 1000, std::nanf("")));
}

TEST(VardelKnockback, ImpulsesByTargetKind) {
    // The push is 0.48 * 1500 = 720 and the lift 0.18 * 1500 = 270. For the ped at strength 0.2
    // the shares are 0.058 and 0.04 of 70.
    const V3 car = ombrix::ComputeVardelKnockbackImpulse(1, {1, 0, 0}, {0, 0, 0}, 1500, 1.0f);
    EXPECT_NEAR(car.x, 720.0f, 1e-2);
    EXPECT_NEAR(car.y, 0.0f, 1e-4);
    EXPECT_NEAR(car.z, 270.0f, 1e-2);
    const V3 ped = ombrix::ComputeVardelKnockbackImpulse(0, {0, 1, 0}, {0, 0, 0}, 70, 0.2f);
    EXPECT_NEAR(ped.y, 0.058f * 70, 1e-4);
    EXPECT_NEAR(ped.z, 0.04f * 70, 1e-4);
    const V3 none = ombrix::ComputeVardelKnockbackImpulse(2, {0, 1, 0}, {0, 0, 0}, 30001, 1.0f);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
}

TEST_F(VardelCombat, WindPushTurnsThePedAndSpinsAVehicle) {
    void* ped = g.AddPed({3, 0, 0});
    ombrix::VardelVictim v = Victim(3, ped);
    // A push along +y turns the ped to pi, and the same angle must reach both the heading call and
    // the heading goal field.
    v.direction = {0, 1, 0};
    ombrix::ApplyVardelKnockback(v);
    ASSERT_EQ(g.headings.size(), 1u);
    EXPECT_NEAR(g.headings[0].second, 3.14159265f, 1e-5);
    EXPECT_NEAR(game::FieldAt<float>(ped, game::ped::kHeadingGoal), 3.14159265f, 1e-5);
    EXPECT_EQ(game::ByteAt(ped, game::ped::kStateFlags46D) & game::ped::kFlagThrown, game::ped::kFlagThrown);
    void* car = g.AddVehicle({5, 0, 0});
    ombrix::VardelVictim c = Victim(3, car);
    ombrix::ApplyVardelKnockback(c);
    ASSERT_EQ(g.turnForces.size(), 1u);
    EXPECT_NEAR(g.turnForces[0].second.x, 135.0f, 1e-3);
}

}  // namespace

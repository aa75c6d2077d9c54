/*
 * Flies projectiles through a fake world from launch to stop, and checks what they leave behind in
 * damage, tracers, particles and sounds. Launch fills a slot in the runtime and Fly moves it on,
 * while the world records the line tests, damage and sounds that result. The clock and the frame
 * length are separate arguments: lifetime follows the clock, distance follows dt. Tests with
 * several rounds replace the world and clear the slot, but the runtime's counters run on from
 * round to round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/MarkIIProjectiles.h"
#include "ombrix/engine/shots/ShotTracers.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/FakeShotWorld.h"

using fixtures::FakeObstacle;
using fixtures::FakeShotWorld;
using ombrix::Vector3;

namespace {

const Vector3 kOrigin{0.0f, 0.0f, 1.0f};
const Vector3 kAhead{0.0f, 1.0f, 0.0f};

class MarkIIProjectiles : public ::testing::Test {
protected:
    bool Launch(std::uint32_t nowMs) {
        return ombrix::LaunchMarkIIProjectile(*runtime, nowMs, kOrigin, kAhead, FakeShotWorld::kOwner, world);
    }
    void Fly(std::uint32_t nowMs, float dt) { ombrix::FlyMarkIIProjectiles(*runtime, nowMs, dt, world); }
    // A launch with no projectile in flight lands in slot 0, which is why tests clear that slot
    // before they launch again and read it here.
    ombrix::WeaponProjectile& First() { return runtime->projectiles[0]; }
    // The counter names the next write and is not wrapped itself, so the newest tracer is one
    // back: a counter of 129 gives 128 % 128 = slot 0.
    const ombrix::WeaponTracer& LastTracer(std::uint32_t back = 1) const {
        return runtime->tracers[(runtime->tracerCounter - back) % 128];
    }
    std::vector<std::string> SoundFiles() const {
        std::vector<std::string> files;
        for (const auto& s : world.sounds) files.push_back(s.file);
        return files;
    }
    // People every 2 units straight ahead from 3 units on, each 1 unit thick: the projectile meets
    // each one's front and, from inside, its back.
    void PeopleInALine(int count) {
        // Centres lie at y = 3, 5, 7 and so on with a half thickness of 0.5, so the first person's
        // front is at 2.5 and the back at 3.5.
        for (int i = 0; i < count; ++i) world.AddPed({0.0f, 3.0f + 2.0f * static_cast<float>(i), 1.0f}, 0.3f, 0.5f);
    }

    fixtures::FakeAnimationGame game;
    // game has to stay declared above this member: members are initialised in declaration order,
    // and this initialiser calls game.Host().
    std::unique_ptr<ombrix::WeaponRuntime> runtime = std::make_unique<ombrix::WeaponRuntime>(
        *ombrix::FindWeaponDescriptor(ombrix::kMarkTwoId), L"C:\\Games\\SA", game.Host());
    FakeShotWorld world;
};

}  // namespace

TEST_F(MarkIIProjectiles, LaunchFillsASlotWithATrailAndTheFlash) {
    const std::uint32_t rounds = runtime->gate.rounds;
    ASSERT_TRUE(Launch(500));
    const ombrix::WeaponProjectile& p = First();
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.ownerHandle, FakeShotWorld::kOwner);
    EXPECT_EQ(p.launchMs, 500u);
    EXPECT_EQ(p.hitCount, 0u);
    EXPECT_FLOAT_EQ(p.position[2], 1.0f);
    EXPECT_EQ(runtime->gate.rounds, rounds - 1);
    EXPECT_EQ(runtime->fireMotionPlaying, 1);
    EXPECT_EQ(runtime->fireMotionStartMs, 500u);
    // The flash alone accounts for two emits, as nothing has been hit yet.
    EXPECT_EQ(runtime->particles.emitCounter, 2u);
    const ombrix::WeaponTracer& t = LastTracer();
    EXPECT_EQ(t.wide, 1);
    EXPECT_FLOAT_EQ(t.life, 0.3f);
    // The launch trail runs 0.3 units ahead from the origin, whose y is 0.
    EXPECT_FLOAT_EQ(t.end[1], 0.3f);
    ASSERT_EQ(world.sounds.size(), 1u);
    EXPECT_FLOAT_EQ(world.sounds[0].volume, 0.9f);
}

// Shots and impacts share one counter: three shots, an impact, then a shot.
TEST_F(MarkIIProjectiles, ShotAndImpactSoundsTakeTurnsOnOneCounter) {
    for (std::uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(Launch(1000 + 200 * i));
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"shot_00.wav", "shot_01.wav", "shot_02.wav", "shot_00.wav"}));

    // Only the world and its record of sounds start afresh. Four launches have used the counter,
    // so the next shot takes 4 % 3 = 1, the impact 5 % 3 = 2, and the shot after that wraps to 0.
    world = FakeShotWorld{};
    // Ends the four projectiles still in flight, so that the one impact expected below belongs to
    // the next launch.
    for (auto& p : runtime->projectiles) p.active = 0;
    FakeObstacle wall;
    wall.centre = {0.0f, 5.0f, 1.0f};
    wall.reach = 50.0f;
    world.Add(wall);
    ASSERT_TRUE(Launch(2000));
    // The speed is 81.28 units a second (406.4 units in 5 seconds, as the range test shows), so
    // 0.1 seconds covers about 8.1 units and reaches the wall at 5.
    Fly(2016, 0.1f);
    ASSERT_TRUE(Launch(2200));
    EXPECT_EQ(SoundFiles(), (std::vector<std::string>{"shot_01.wav", "imp_02.wav", "shot_00.wav"}));
}

TEST_F(MarkIIProjectiles, AllSlotsFlyingRefusesBeforePaying) {
    for (auto& p : runtime->projectiles) p.active = 1;
    // The gate is copied before the call, so the checks compare against its state at that moment:
    // a refused launch must cost no round and start no cooldown.
    const ombrix::AmmoGate before = runtime->gate;
    EXPECT_FALSE(Launch(500));
    EXPECT_EQ(runtime->gate.rounds, before.rounds);
    EXPECT_EQ(runtime->gate.coolingDown, before.coolingDown);
    EXPECT_TRUE(world.sounds.empty());
    EXPECT_EQ(runtime->tracerCounter, 0u);
}

// Twenty people in a line: the projectile passes through sixteen, each hurt once by 2000 however
// often it meets them, and stops in the sixteenth.
TEST_F(MarkIIProjectiles, TwentyPeopleInALineTakeSixteenHitsOf2000) {
    PeopleInALine(20);
    ASSERT_TRUE(Launch(0));
    // The limit of 100 frames, 10 seconds on the clock, keeps the loop from running on if the
    // projectile fails to stop.
    for (std::uint32_t frame = 1; frame <= 100 && First().active; ++frame) Fly(frame * 100, 0.1f);
    EXPECT_EQ(First().active, 0);
    ASSERT_EQ(world.damage.size(), 16u);
    std::set<std::size_t> hurt;
    for (const auto& d : world.damage) {
        EXPECT_FLOAT_EQ(d.amount, 2000.0f);
        EXPECT_EQ(d.shooter, FakeShotWorld::kOwner);
        hurt.insert(d.obstacle);
    }
    // Sixteen records with sixteen different obstacles mean nobody was hurt twice, and a highest
    // index of 15 means they are the first sixteen in line.
    EXPECT_EQ(hurt.size(), 16u);
    EXPECT_EQ(*hurt.rbegin(), 15u);
    EXPECT_EQ(First().hitCount, 16u);
    // The sixteenth centre is at 3 + 30 = 33 and the front at 32.5; a hit on a person puts the
    // projectile 0.25 past the hit point, so it ends at 32.75.
    EXPECT_NEAR(First().position[1], 3.0f + 2.0f * 15.0f - 0.5f + 0.25f, 1e-3f) << "just inside the sixteenth";
    std::size_t impacts = 0;
    // rfind with position 0 matches only at the start of the name, which leaves out the launch
    // sound.
    for (const auto& s : world.sounds) impacts += s.file.rfind("imp_", 0) == 0;
    EXPECT_EQ(impacts, 16u) << "one impact per new person";
}

// Ten people met front and back spend all twenty line tests of one frame; the projectile stays
// just past the last hit and flies on next frame.
TEST_F(MarkIIProjectiles, OneFrameMakesAtMostTwentyLineTests) {
    PeopleInALine(10);
    ASSERT_TRUE(Launch(0));
    // A full second would carry it about 81 units, far past the last person, so the limit on line
    // tests is what cuts this frame short.
    Fly(16, 1.0f);
    EXPECT_EQ(world.lines.size(), 20u);
    EXPECT_EQ(world.damage.size(), 10u);
    EXPECT_EQ(First().active, 1);
    // The last back is at 3 + 18 + 0.5 = 21.5, and the step past it gives 21.75. The distance
    // flown must agree, or the unused part of the frame would count against the range.
    EXPECT_NEAR(First().position[1], 3.0f + 2.0f * 9.0f + 0.5f + 0.25f, 1e-3f);
    EXPECT_NEAR(First().travelled, First().position[1], 1e-3f);
    const ombrix::WeaponTracer& trail = LastTracer();
    EXPECT_FLOAT_EQ(trail.start[1], 0.0f);
    EXPECT_NEAR(trail.end[1], First().position[1], 1e-4f);
}

// What stops a projectile: a wall (no entity, no damage) or a vehicle (2000), with a 0.2-unit mark
// along the normal and the impact sound by the camera's distance.
TEST_F(MarkIIProjectiles, AnythingButAPersonStopsItWithAShortMark) {
    const struct {
        bool vehicle;
        std::size_t damage;
    } cases[] = {{false, 0u}, {true, 1u}};
    // The runtime lives on across the cases, so its clock moves forward a second for each instead
    // of starting again.
    std::uint32_t launchMs = 0;
    for (const auto& c : cases) {
        world = FakeShotWorld{};
        runtime->projectiles[0] = {};
        launchMs += 1000;
        FakeObstacle stop;
        stop.centre = {0.0f, 6.0f, 1.0f};
        stop.reach = 50.0f;
        stop.namesEntity = c.vehicle;
        stop.entityClass = c.vehicle ? ombrix::kShotClassVehicle : 1;
        stop.handle = c.vehicle ? 0x0400 : -1;
        world.Add(stop);
        // The camera is 40 units from the hit at y = 6, and at that distance the impact is
        // expected at volume 0.5.
        world.camera = {0.0f, 46.0f, 1.0f};
        ASSERT_TRUE(Launch(launchMs));
        Fly(launchMs + 100, 0.5f);
        EXPECT_EQ(First().active, 0);
        EXPECT_FLOAT_EQ(First().position[1], 6.0f);
        EXPECT_EQ(world.damage.size(), c.damage);
        // The mark is written before the frame's trail, so it is two back and the trail one back.
        // It starts at 6 and runs 0.2 along the normal, towards the shooter, to 5.8.
        const ombrix::WeaponTracer& mark = LastTracer(2);
        EXPECT_EQ(mark.wide, 1);
        EXPECT_FLOAT_EQ(mark.life, 0.2f);
        EXPECT_FLOAT_EQ(mark.start[1], 6.0f);
        EXPECT_FLOAT_EQ(mark.end[1], 5.8f);
        EXPECT_FLOAT_EQ(mark.direction[1], -1.0f);
        EXPECT_FLOAT_EQ(LastTracer().end[1], 6.0f) << "the trail ends at the wall";
        ASSERT_EQ(world.sounds.size(), 2u);
        EXPECT_FLOAT_EQ(world.sounds[1].volume, 0.5f);
    }
}

// A hit whose normal is not finite still stops the projectile at its point, but with no normal,
// as a miss has: the mark and the burst stay finite, so nothing NaN is ever drawn.
TEST_F(MarkIIProjectiles, ANonFiniteHitNormalCountsAsNoNormal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One normal holds a NaN and the other an infinity; a single bad component has to discard the
    // whole normal, including the usable -1.
    const Vector3 normals[] = {{nan, -1.0f, 0.0f}, {0.0f, std::numeric_limits<float>::infinity(), 0.0f}};
    std::uint32_t launchMs = 0;
    for (const Vector3& normal : normals) {
        world = FakeShotWorld{};
        runtime->projectiles[0] = {};
        // Particles of the round before are switched off, so the finite checks below see only this
        // round's flash and burst.
        for (auto& p : runtime->particles.particles) p.active = 0;
        launchMs += 1000;
        FakeObstacle wall;
        wall.centre = {0.0f, 6.0f, 1.0f};
        wall.reach = 50.0f;
        wall.normal = normal;
        world.Add(wall);
        ASSERT_TRUE(Launch(launchMs));
        Fly(launchMs + 100, 0.5f);
        EXPECT_EQ(First().active, 0);
        const ombrix::WeaponTracer& mark = LastTracer(2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(mark.direction[i], 0.0f) << i;
            // With no direction to run along, the mark shrinks to a single point at the hit.
            EXPECT_FLOAT_EQ(mark.end[i], mark.start[i]) << i;
        }
        for (const ombrix::EffectParticle& p : runtime->particles.particles) {
            if (!p.active) continue;
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(p.position[i]));
                EXPECT_TRUE(std::isfinite(p.velocity[i]));
            }
        }
    }
}

// A projectile ends at 812.8 units or 10 seconds, and at once when its shooter leaves the ped
// pool; nothing else (the runtime's owner) is asked.
TEST_F(MarkIIProjectiles, RangeLifetimeAndAGoneShooterEndTheFlight) {
    ASSERT_TRUE(Launch(0));
    // At 81.28 units a second, 20 seconds would be 1625.6 units, so the step is clipped to the
    // range. The clock shows only 100 ms, which rules out the lifetime as the cause.
    Fly(100, 20.0f);
    EXPECT_EQ(First().active, 0);
    EXPECT_FLOAT_EQ(First().travelled, 812.8f);
    EXPECT_NEAR(First().position[1], 812.8f, 1e-3f);

    runtime->projectiles[0] = {};
    ASSERT_TRUE(Launch(1000));
    runtime->owner = nullptr;  // holstered
    // This is 9999 ms after launch, one short of the lifetime, with only half the range flown.
    Fly(10999, 5.0f);
    EXPECT_EQ(First().active, 1);
    EXPECT_NEAR(First().travelled, 406.4f, 1e-2f);
    // Emptied so that the next check proves an expired projectile ends before it makes a line
    // test.
    world.lines.clear();
    // Exactly 10000 ms after launch already counts as expired.
    Fly(11000, 0.016f);
    EXPECT_EQ(First().active, 0);
    EXPECT_TRUE(world.lines.empty());

    runtime->projectiles[0] = {};
    ASSERT_TRUE(Launch(20000));
    // Only 16 ms have passed since launch, so neither age nor range can be what ends this flight.
    world.liveShooters.clear();
    Fly(20016, 0.016f);
    EXPECT_EQ(First().active, 0);
    EXPECT_TRUE(world.lines.empty());
}

TEST(ShotTracers, AgeByTheFrameAndEndAtTheirLife) {
    ombrix::TracerRing tracers{};
    // Starting at 127 puts the first tracer in the last slot and the second, at 128 % 128, in slot
    // 0.
    std::uint32_t counter = 127;
    ombrix::WriteTracer(tracers, counter, {1, 2, 3}, {1, 2, 3}, {0, 0, 1}, 0.3f, true);
    ombrix::WriteTracer(tracers, counter, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0.035f, false);
    EXPECT_EQ(counter, 129u);
    EXPECT_EQ(tracers[127].wide, 1);
    EXPECT_EQ(tracers[0].wide, 0);
    // A frame of no length must not end even the shortest tracer.
    ombrix::AgeTracers(tracers, 0.0f);
    EXPECT_EQ(tracers[0].active, 1);
    // Reaching the life exactly ends the short tracer, while the long one has used 0.035 of its
    // 0.3.
    ombrix::AgeTracers(tracers, 0.035f);
    EXPECT_EQ(tracers[0].active, 0);
    EXPECT_EQ(tracers[127].active, 1);
    EXPECT_FLOAT_EQ(tracers[127].age, 0.035f);
}

/*
 * Checks a shot of seven pellets, first in its parts (damage over distance, the fan of directions,
 * the table of hits) and then as a whole in a fake world. Each pellet makes one line test and
 * leaves a trace; hits on entities are summed in the table, and each entity then gets one damage.
 * The shooter is named in the world before a shot, and again whenever the world is replaced. The
 * runtime is kept within a test, so its tracer counter runs on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/PelletHitTable.h"
#include "ombrix/engine/shots/PelletSpread.h"
#include "ombrix/engine/shots/ScorvanePellets.h"
#include "tests/fixtures/FakeAnimationGame.h"
#include "tests/fixtures/FakeShotWorld.h"

using fixtures::FakeObstacle;
using fixtures::FakeShotWorld;
using ombrix::Vector3;

namespace {

// Four degrees in radians: 4 * pi / 180.
constexpr float kFourDegrees = 0.06981317f;
const Vector3 kOrigin{1.0f, 2.0f, 3.0f};
const Vector3 kAhead{0.0f, 1.0f, 0.0f};

class ScorvaneShot : public ::testing::Test {
protected:
    void Shoot(const Vector3& direction = kAhead) { ombrix::ShootScorvanePellets(*runtime, kOrigin, direction, world); }
    Vector3 Ahead(float distance) const { return ombrix::Add(kOrigin, ombrix::Scale(kAhead, distance)); }
    // Where pellet `index` (fractional: between two pellets) is `distance` units out along +y.
    Vector3 AlongPellet(float index, float distance) const {
        // Index 3 is the middle pellet at angle 0, index 0 is at -4 degrees and index 6 at +4, so
        // neighbours are 4/3 of a degree apart.
        const float angle = (index - 3.0f) / 3.0f * kFourDegrees;
        return ombrix::Add(kOrigin, Vector3{std::sin(angle) * distance, std::cos(angle) * distance, 0.0f});
    }
    std::size_t ActiveParticles() const {
        std::size_t n = 0;
        // active counts as 0 or 1, so the sum is the number of live particles.
        for (const ombrix::EffectParticle& p : runtime->particles.particles) n += p.active;
        return n;
    }

    fixtures::FakeAnimationGame game;
    std::unique_ptr<ombrix::WeaponRuntime> runtime = std::make_unique<ombrix::WeaponRuntime>(
        *ombrix::FindWeaponDescriptor(ombrix::kScorvaneId), L"C:\\Games\\SA", game.Host());
    FakeShotWorld world;
};

}  // namespace

// Between the two limits the damage falls in a straight line: at 20 units, (22.86 - 20) / 10.16 =
// 0.2815 of the 200 difference is left, so 300 + 56.3 gives 356.
TEST(PelletSpread, DamageFallsFrom500To300Between12_7And22_86Units) {
    const struct {
        float distance;
        std::int32_t damage;
    } cases[] = {{5.0f, 500}, {12.7f, 500}, {20.0f, 356}, {22.86f, 300}, {30.0f, 300}};
    for (const auto& c : cases) EXPECT_EQ(ombrix::PelletDamage(c.distance), c.damage) << c.distance;
}

// Level aim fans out sideways; straight up has no horizontal side and fans about x instead of
// dividing by a zero length.
TEST(PelletSpread, SevenUnitPelletsFanFourDegreesEachWay) {
    const struct {
        Vector3 aim;
        Vector3 side;
    } cases[] = {{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        const auto pellets = ombrix::PelletDirections(c.aim);
        for (std::uint32_t i = 0; i < ombrix::kPelletCount; ++i) {
            const float angle = (static_cast<float>(i) - 3.0f) / 3.0f * kFourDegrees;
            const Vector3 expected =
                ombrix::Add(ombrix::Scale(c.aim, std::cos(angle)), ombrix::Scale(c.side, std::sin(angle)));
            EXPECT_NEAR(pellets[i].x, expected.x, 1e-6f) << i;
            EXPECT_NEAR(pellets[i].y, expected.y, 1e-6f) << i;
            EXPECT_NEAR(pellets[i].z, expected.z, 1e-6f) << i;
            // The aim and the side are unit vectors at right angles, so their mix by cosine and
            // sine must keep length 1.
            EXPECT_NEAR(ombrix::LengthSquared(pellets[i]), 1.0f, 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(ombrix::PelletSide({0.0f, 0.0f, -1.0f}).x, 1.0f);
    // The side is the level aim turned to its right: an aim of (0.6, 0.8) gives (0.8, -0.6).
    EXPECT_FLOAT_EQ(ombrix::PelletSide({0.6f, 0.8f, 0.0f}).y, -0.6f);
}

TEST(PelletHitTable, SumsPerEntityAndRefusesAnEighth) {
    ombrix::PelletHitTable table;
    // Seven different handles fill the table, one for each pellet of a shot. Handle 0 is an
    // ordinary key here, not a sign of an empty entry.
    for (std::int32_t h = 0; h < 7; ++h) EXPECT_TRUE(table.Add(3, 0x100 * h, {1, 0, 0}, {0, 1, 0}, 500));
    EXPECT_FALSE(table.Add(2, 0x700, {}, {}, 500)) << "an eighth entity gets nothing";
    // Handle 0x200 sits in entry 2, so its sum becomes 500 + 300 = 800 even though the table is
    // full.
    EXPECT_TRUE(table.Add(3, 0x200, {9, 9, 9}, {0, 0, 1}, 300)) << "a known entity still sums";
    // Class and handle together form the key, so this counts as a new entity and finds no room.
    EXPECT_FALSE(table.Add(2, 0x200, {}, {}, 1)) << "same handle, another class";
    ASSERT_EQ(table.count, 7u);
    EXPECT_EQ(table.entries[2].damage, 800);
    EXPECT_FLOAT_EQ(table.entries[2].point.x, 1.0f) << "the first pellet's point stays";
    EXPECT_FLOAT_EQ(table.entries[2].direction.y, 1.0f);
}

TEST_F(ScorvaneShot, SevenPelletsIntoOneCarGiveOneDamageOfTheirSum) {
    const struct {
        float distance;
        float damage;
    } cases[] = {{5.0f, 3500.0f}, {30.0f, 2100.0f}};
    for (const auto& c : cases) {
        world = FakeShotWorld{};
        FakeObstacle car;
        car.centre = Ahead(c.distance);
        // Wide enough for the whole fan: at 30 units the outer pellets are 30 * tan(4 degrees),
        // about 2.1 units, off the middle. Seven hits then give 7 * 500 up close and 7 * 300 far
        // out.
        car.reach = 3.0f;
        car.entityClass = ombrix::kShotClassVehicle;
        car.handle = 0x0203;
        world.Add(car);
        world.UseShooter(FakeShotWorld::kOwner);
        Shoot();
        EXPECT_EQ(world.lines.size(), 7u);
        ASSERT_EQ(world.damage.size(), 1u) << c.distance;
        EXPECT_FLOAT_EQ(world.damage[0].amount, c.damage);
        EXPECT_EQ(world.damage[0].shooter, FakeShotWorld::kOwner);
        // Pellet 0 leaves at -4 degrees, so its x is negative.
        EXPECT_NEAR(world.damage[0].direction.x, -std::sin(kFourDegrees), 1e-6f) << "the first pellet's";
    }
}

// The stand-in game's scenario on the host: pellets 0-2, 3-4 and 5-6 into three people at 5, 20
// and 30 units.
TEST_F(ScorvaneShot, EachPersonGetsTheSumOfItsOwnPellets) {
    // At 5 units neighbouring pellets are about 0.12 apart, so a reach of 0.15 around pellet 1
    // takes 0 and 2 as well but not 3. The other two people stand between two pellets, and their
    // reach stops short of the next one.
    world.AddPed(AlongPellet(1.0f, 5.0f), 0.15f, 0.0f);
    world.AddPed(AlongPellet(3.5f, 20.0f), 0.3f, 0.0f);
    world.AddPed(AlongPellet(5.5f, 30.0f), 0.4f, 0.0f);
    world.UseShooter(FakeShotWorld::kOwner);
    Shoot();
    ASSERT_EQ(world.damage.size(), 3u);
    EXPECT_FLOAT_EQ(world.damage[0].amount, 1500.0f);
    // Each pellet's damage is made whole before it is added: 2 * 356 = 712.
    EXPECT_FLOAT_EQ(world.damage[1].amount, 712.0f);
    EXPECT_FLOAT_EQ(world.damage[2].amount, 600.0f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(world.damage[i].obstacle, i);
}

// Into the sky: seven thin 60-unit traces without a normal and no impact; the flash and "fire.wav".
TEST_F(ScorvaneShot, PelletsIntoTheSkyLeaveThinTracesAndNoImpact) {
    world.UseShooter(FakeShotWorld::kOwner);
    Shoot();
    ASSERT_EQ(world.sounds.size(), 1u);
    EXPECT_EQ(world.sounds[0].file, "fire.wav");
    EXPECT_FLOAT_EQ(world.sounds[0].volume, 0.95f);
    EXPECT_EQ(ActiveParticles(), 6u) << "the muzzle flash only";
    // A fresh runtime counts from 0, so the seven traces fill slots 0 to 6 in pellet order.
    EXPECT_EQ(runtime->tracerCounter, 7u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        const ombrix::WeaponTracer& t = runtime->tracers[i];
        EXPECT_EQ(t.active, 1);
        EXPECT_EQ(t.wide, 0);
        EXPECT_FLOAT_EQ(t.life, 0.035f);
        const Vector3 span{t.end[0] - t.start[0], t.end[1] - t.start[1], t.end[2] - t.start[2]};
        EXPECT_NEAR(std::sqrt(ombrix::LengthSquared(span)), 60.0f, 1e-3f);
        EXPECT_EQ(t.direction[0], 0.0f);
        EXPECT_EQ(t.direction[1], 0.0f);
        EXPECT_EQ(t.direction[2], 0.0f);
    }
}

// A wall takes the pellets (a trace to it and an impact with smoke each) but no damage; a hit
// reported at a point that is not finite is no hit at all; an entity gone before the hand-over
// gets nothing.
TEST_F(ScorvaneShot, OnlyResolvableEntitiesAtFinitePointsAreDamaged) {
    FakeObstacle wall;
    wall.centre = Ahead(10.0f);
    wall.reach = 100.0f;
    world.Add(wall);
    world.UseShooter(FakeShotWorld::kOwner);
    Shoot();
    EXPECT_TRUE(world.damage.empty());
    EXPECT_EQ(ActiveParticles(), 6u + 7u * 2u);
    // Slot 3 holds the middle pellet, which flies straight along +y and meets the wall after
    // exactly 10 units.
    EXPECT_NEAR(runtime->tracers[3].end[1], kOrigin.y + 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(runtime->tracers[3].direction[1], -1.0f) << "the hit normal";

    world = FakeShotWorld{};
    FakeObstacle broken;
    broken.centre = Ahead(10.0f);
    broken.reach = 100.0f;
    broken.entityClass = ombrix::kShotClassVehicle;
    broken.handle = 0x0300;
    // The car does stand in the way, but its hit point cannot be used, so the traces must run
    // their full 60 units as if into the sky.
    broken.nonFiniteHit = true;
    world.Add(broken);
    world.UseShooter(FakeShotWorld::kOwner);
    Shoot();
    EXPECT_TRUE(world.damage.empty());
    // The newest trace belongs to pellet 6 at +4 degrees, which explains the cosine in its end
    // point.
    EXPECT_NEAR(runtime->tracers[(runtime->tracerCounter - 1) % 128].end[1], kOrigin.y + 60.0f * std::cos(kFourDegrees),
                1e-3f);

    // The hit is now usable and only the entity cannot be resolved. The world is edited in place,
    // so its shooter stays set.
    world.obstacles[0].nonFiniteHit = false;
    world.obstacles[0].resolves = false;
    Shoot();
    EXPECT_TRUE(world.damage.empty());
}

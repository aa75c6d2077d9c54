/*
 * Checks the life of a shot from trigger to fading impact. CheckShotRound and TakeShot decide on a
 * MagazineState whether a round is spent and a projectile launched into a ShotEffects;
 * StepShotEffects then moves the projectiles, asks a line tester about each path, turns hits into
 * impacts and fills a ShotFrame with coronas, lights and hits. FakeWorld stands in for the line
 * tester, so a test can script a hit and see the segment asked about. Time is passed in as a tick
 * or a step, so the limits can be tested exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lumvex/LumvexProfile.h"
#include "lumvex/fire/ShotDecision.h"
#include "lumvex/fire/ShotStep.h"

using namespace lumvex;
using slotweapon::MagazineState;

namespace {

constexpr std::uint32_t kNow = 5000;
const Vector3 kMuzzle{1.0f, 2.0f, 3.0f};
// Ten units from the muzzle along y, so a shot aimed here flies in direction (0, 1, 0).
const Vector3 kAhead{1.0f, 12.0f, 3.0f};

MagazineState Ammo(std::uint32_t rounds, std::uint32_t reserve, bool infinite, bool noReload) {
    MagazineState a;
    a.rounds = rounds;
    a.reserve = reserve;
    a.infiniteReserve = infinite ? 1 : 0;
    a.noReload = noReload ? 1 : 0;
    return a;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A line test that answers from a script and notes every segment it was asked about.
struct FakeWorld {
    std::vector<std::pair<Vector3, Vector3>> asked;
    // Left at its default, the answer is no hit, so projectiles fly on unless a test fills this
    // in.
    LineHit answer;

    static LineHit Test(void* context, const Vector3& from, const Vector3& to) {
        auto* world = static_cast<FakeWorld*>(context);
        world->asked.emplace_back(from, to);
        return world->answer;
    }
    // The tester holds a pointer to this object, which must stay alive while StepShotEffects uses
    // it.
    LineTester Tester() { return {this, &FakeWorld::Test}; }
};

}  // namespace

// A round comes from the magazine first. Without reloading, an empty magazine lets the shot draw
// on the reserve, which shrinks only if it is finite. A reload is asked for only when the magazine
// is empty, reloading is in use and neither a cooldown nor a reload is running; firing the last
// round does not ask for one yet.
TEST(LumvexShot, GateAndSpendingTable) {
    struct Case {
        const char* name;
        MagazineState ammo;
        ShotOutcome outcome;
        bool startReload;
        std::uint32_t rounds, reserve;
    };
    MagazineState cooling = Ammo(12, 40, false, false);
    cooling.coolingDown = 1;
    // One millisecond of cooldown is left, the smallest remainder that still blocks the shot.
    cooling.cooldownUntilMs = kNow + 1;
    MagazineState reloading = Ammo(0, 40, false, false);
    reloading.reloading = 1;
    reloading.reloadDoneAtMs = kNow + 100;
    const Case cases[] = {
        {"magazine", Ammo(20, 160, true, false), ShotOutcome::Fired, false, 19, 160},
        {"last round", Ammo(1, 0, false, false), ShotOutcome::Fired, false, 0, 0},
        {"empty magazine asks for a reload", Ammo(0, 160, false, false), ShotOutcome::NoRound, true, 0, 160},
        {"no reload: finite reserve", Ammo(0, 5, false, true), ShotOutcome::Fired, false, 0, 4},
        {"no reload: infinite reserve", Ammo(0, 160, true, true), ShotOutcome::Fired, false, 0, 160},
        {"no reload: magazine first", Ammo(3, 5, false, true), ShotOutcome::Fired, false, 2, 5},
        {"no reload: empty reserve", Ammo(0, 0, false, true), ShotOutcome::NoRound, false, 0, 0},
        {"cooling down", cooling, ShotOutcome::NoRound, false, 12, 40},
        {"reloading", reloading, ShotOutcome::NoRound, false, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotEffects effects;
        MagazineState ammo = c.ammo;
        // The check made before the game is asked for the muzzle and the aim agrees and takes nothing.
        const RoundSpend check = CheckShotRound(ammo, kNow, kProfile);
        EXPECT_EQ(check.spent, c.outcome == ShotOutcome::Fired);
        EXPECT_EQ(check.startReload, c.startReload);
        EXPECT_EQ(ammo.rounds, c.ammo.rounds);
        EXPECT_EQ(ammo.reserve, c.ammo.reserve);
        EXPECT_EQ(ammo.cooldownUntilMs, c.ammo.cooldownUntilMs);
        const ShotDecision d = TakeShot(effects, ammo, kNow, kMuzzle, kAhead, kProfile);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(d.startReload, c.startReload);
        EXPECT_EQ(ammo.rounds, c.rounds);
        EXPECT_EQ(ammo.reserve, c.reserve);
        const bool fired = c.outcome == ShotOutcome::Fired;
        // The effects are new for each case, so a fired shot must land in slot 0.
        EXPECT_EQ(effects.projectiles[0].active, fired ? 1 : 0);
        if (fired) {
            EXPECT_EQ(ammo.coolingDown, 1);
            // The cooldown is stored as an end time, 5000 + 330 = 5330, not as a duration.
            EXPECT_EQ(ammo.cooldownUntilMs, kNow + 330);
            ExpectNear(effects.projectiles[0].position, kMuzzle);
            ExpectNear(effects.projectiles[0].direction, {0.0f, 1.0f, 0.0f});
            EXPECT_EQ(effects.projectiles[0].age, 0.0f);
        }
    }
}

// An unusable aim or a full set of projectiles must refuse the shot before a round is taken or the
// cooldown starts, otherwise the player would pay for a shot that never appears.
TEST(LumvexShot, ARefusedShotCostsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 muzzle, aimPoint;
        bool allFlying;
        ShotOutcome outcome;
    };
    const Case cases[] = {
        {"aim point on the muzzle", kMuzzle, kMuzzle, false, ShotOutcome::AimUnusable},
        {"aim point 0.03 from the muzzle", kMuzzle, {1.0f, 2.03f, 3.0f}, false, ShotOutcome::AimUnusable},
        {"muzzle not finite", {nan, 0.0f, 0.0f}, kAhead, false, ShotOutcome::AimUnusable},
        {"aim point not finite", kMuzzle, {0.0f, std::numeric_limits<float>::infinity(), 0.0f}, false,
         ShotOutcome::AimUnusable},
        {"the 25th projectile", kMuzzle, kAhead, true, ShotOutcome::AllSlotsFlying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotEffects effects;
        if (c.allFlying) {
            // The aim in this case is good, so the occupied slots are the only reason left for a
            // refusal.
            for (std::size_t i = 0; i < kProjectileSlots; ++i) LaunchProjectile(effects, i, kMuzzle, {0, 1, 0});
        }
        MagazineState ammo = Ammo(20, 160, false, false);
        const MagazineState before = ammo;
        const ShotDecision d = TakeShot(effects, ammo, kNow, c.muzzle, c.aimPoint, kProfile);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(ammo.rounds, before.rounds);
        EXPECT_EQ(ammo.reserve, before.reserve);
        EXPECT_EQ(ammo.coolingDown, 0) << "the shot interval does not start";
        // FirstFreeProjectile returns kProjectileSlots, one past the last index, when no slot is
        // free, so callers must compare before indexing. In the other cases slot 0 is still free,
        // which shows that nothing was launched.
        EXPECT_EQ(FirstFreeProjectile(effects), c.allFlying ? kProjectileSlots : 0u);
    }
}

TEST(LumvexShot, IntervalOf330Milliseconds) {
    ShotEffects effects;
    MagazineState ammo = Ammo(20, 160, true, false);
    ASSERT_EQ(TakeShot(effects, ammo, kNow, kMuzzle, kAhead, kProfile).outcome, ShotOutcome::Fired);
    // The cooldown ends at 5330: a tick of 5329 is refused and 5330 itself fires. The refused try
    // costs nothing, so two shots take the magazine from 20 to 18.
    EXPECT_EQ(TakeShot(effects, ammo, kNow + 329, kMuzzle, kAhead, kProfile).outcome, ShotOutcome::NoRound);
    const ShotDecision second = TakeShot(effects, ammo, kNow + 330, kMuzzle, kAhead, kProfile);
    EXPECT_EQ(second.outcome, ShotOutcome::Fired);
    EXPECT_EQ(second.slot, 1u) << "slots are taken from the first free one";
    EXPECT_EQ(ammo.rounds, 18u);
}

// A target entity wins even when a usable point is given. A point counts only if it is finite and
// far enough away: far is 1.5 units from the muzzle and near only 0.9. The point may be null, and
// the camera is the last resort.
TEST(LumvexShot, AimSourceByWhatTheGameGives) {
    const Vector3 far{1.0f, 3.5f, 3.0f};
    const Vector3 near{1.0f, 2.9f, 3.0f};
    const Vector3 notFinite{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    EXPECT_EQ(ChooseAimSource(true, &far, kMuzzle), AimSource::TargetEntity);
    EXPECT_EQ(ChooseAimSource(false, &far, kMuzzle), AimSource::TargetPoint);
    EXPECT_EQ(ChooseAimSource(false, &near, kMuzzle), AimSource::Camera) << "within one unit of the muzzle";
    EXPECT_EQ(ChooseAimSource(false, &notFinite, kMuzzle), AimSource::Camera);
    EXPECT_EQ(ChooseAimSource(false, nullptr, kMuzzle), AimSource::Camera);
    // The aim point is raised 0.45 above the entity's position.
    ExpectNear(TargetEntityAimPoint({4.0f, 5.0f, 6.0f}), {4.0f, 5.0f, 6.45f});
}

TEST(LumvexStep, ProjectileFliesItsDistanceAndGlows) {
    ShotEffects effects;
    LaunchProjectile(effects, 3, {0.0f, 0.0f, 10.0f}, {0.0f, 1.0f, 0.0f});
    FakeWorld world;
    ShotFrame frame;
    StepShotEffects(effects, 0.05f, {}, world.Tester(), frame);

    ASSERT_EQ(world.asked.size(), 1u);
    ExpectNear(world.asked[0].first, {0.0f, 0.0f, 10.0f});
    // The segment runs from the old position to the new one, 0.05 s x 81.28 = 4.064 units on, so a
    // wall between two frames is not skipped.
    ExpectNear(world.asked[0].second, {0.0f, 0.05f * 81.28f, 10.0f});
    const Projectile& p = effects.projectiles[3];
    EXPECT_EQ(p.active, 1);
    ExpectNear(p.position, {0.0f, 4.064f, 10.0f});
    EXPECT_FLOAT_EQ(p.age, 0.05f);
    ASSERT_EQ(frame.coronaCount, 1u);
    // The id ends in the slot number, here 3, which keeps the glows of different projectiles
    // apart.
    EXPECT_EQ(frame.coronas[0].id, 0x4C581003u);
    EXPECT_EQ(frame.coronas[0].alpha, 255);
    EXPECT_FLOAT_EQ(frame.coronas[0].size, 0.22f);
    ASSERT_EQ(frame.lightCount, 1u);
    EXPECT_FLOAT_EQ(frame.lights[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(frame.lights[0].green, 0.7f);
    EXPECT_EQ(frame.hitCount, 0u);
}

TEST(LumvexStep, LifetimeEndsAfter2Point8Seconds) {
    // The limit itself still counts as alive; the next larger float is the first age that ends the
    // flight.
    for (const float age : {2.8f, std::nextafter(2.8f, 3.0f)}) {
        ShotEffects effects;
        LaunchProjectile(effects, 0, {}, {1.0f, 0.0f, 0.0f});
        effects.projectiles[0].age = age;
        FakeWorld world;
        ShotFrame frame;
        StepShotEffects(effects, 0.0f, {}, world.Tester(), frame);  // the first frame after a start steps 0 s
        const bool alive = age <= 2.8f;
        EXPECT_EQ(effects.projectiles[0].active, alive ? 1 : 0) << age;
        EXPECT_EQ(frame.coronaCount, alive ? 1u : 0u);
        // The expired projectile is tested as well, so reaching the age limit does not skip the
        // line test.
        ASSERT_EQ(world.asked.size(), 1u) << "the line test runs also for a step of 0 s";
    }
}

// The hit ends the projectile and starts an impact within one step. The impact sits 0.025 off the
// surface along the normal, at y = 1.975, while the reported hit keeps the exact point at y = 2.
TEST(LumvexStep, HitBecomesAnImpactWithSplashAndSound) {
    ShotEffects effects;
    LaunchProjectile(effects, 0, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    int wall = 0;
    FakeWorld world;
    world.answer.hit = true;
    world.answer.point = {0.0f, 2.0f, 1.0f};
    world.answer.normal = {0.0f, -1.0f, 0.0f};
    world.answer.entity = &wall;
    ShotFrame frame;
    StepShotEffects(effects, 0.1f, {0.0f, 52.0f, 1.0f}, world.Tester(), frame);

    EXPECT_EQ(effects.projectiles[0].active, 0);
    EXPECT_EQ(effects.impactCounter, 1u);
    const Impact& impact = effects.impacts[0];
    EXPECT_EQ(impact.active, 1);
    ExpectNear(impact.position, {0.0f, 1.975f, 1.0f});
    ExpectNear(impact.normal, {0.0f, -1.0f, 0.0f});
    ASSERT_EQ(frame.hitCount, 1u);
    ExpectNear(frame.hits[0].point, {0.0f, 2.0f, 1.0f});
    EXPECT_EQ(frame.hits[0].entity, &wall);
    // The distance is taken from the hit point; from the shifted impact position it would be
    // 50.025 and the volume about 0.49975, outside the tolerance.
    EXPECT_NEAR(frame.hits[0].volume, 0.5f, 1e-6f) << "50 units from the camera";
    // The new impact ages and glows in the same frame.
    ASSERT_EQ(frame.coronaCount, 1u);
    EXPECT_EQ(frame.coronas[0].id, 0x4C582000u);
}

TEST(LumvexStep, ImpactSlotsWrapAfter24Hits) {
    ShotEffects effects;
    // The counter keeps running past the slots and its remainder by 24 picks the slot, so the 25th
    // hit, with counter 24, goes to slot 0 while slot 1 keeps the second hit.
    for (int i = 0; i < 25; ++i) AddImpact(effects, {static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(effects.impactCounter, 25u);
    EXPECT_FLOAT_EQ(effects.impacts[0].position.x, 24.0f) << "the 25th hit reuses the oldest slot";
    EXPECT_FLOAT_EQ(effects.impacts[1].position.x, 1.0f);
    for (const Impact& impact : effects.impacts) EXPECT_EQ(impact.active, 1);
}

TEST(LumvexStep, ImpactSoundFadesWithDistance) {
    struct Case {
        float distance, volume;
    };
    // The volume is 1 - distance / 100, held between 0.08 and 0.9. At 5 units the formula would
    // give 0.95 and is capped; at 92 it reaches the floor exactly.
    for (const Case& c : {Case{0.0f, 0.9f}, Case{5.0f, 0.9f}, Case{10.0f, 0.9f}, Case{50.0f, 0.5f},
                          Case{80.0f, 0.2f}, Case{92.0f, 0.08f}, Case{150.0f, 0.08f}}) {
        EXPECT_NEAR(ImpactVolume(c.distance), c.volume, 1e-6f) << c.distance;
    }
}

TEST(LumvexStep, ImpactFadesOverSixTenthsOfASecond) {
    struct Case {
        float ageBefore, dt;
        bool shown;
        std::uint8_t alpha;
        float size, lightRadius;
    };
    // The age grows before the glow is worked out. At 0.2 + 0.1 = 0.3 s half the life is gone:
    // alpha 127.5 is cut to 127, the size is 0.3 + 3 x 0.3 = 1.2 and the light radius 6 x 0.5 = 3.
    // At 0.6 s the impact is still listed with alpha 0, and at 0.65 s it is gone.
    for (const Case& c : {Case{0.0f, 0.0f, true, 255, 0.3f, 6.0f}, Case{0.2f, 0.1f, true, 127, 1.2f, 3.0f},
                          Case{0.5f, 0.1f, true, 0, 2.1f, 0.0f}, Case{0.55f, 0.1f, false, 0, 0.0f, 0.0f}}) {
        ShotEffects effects;
        AddImpact(effects, {}, {0.0f, 0.0f, 1.0f});
        effects.impacts[0].age = c.ageBefore;
        FakeWorld world;
        ShotFrame frame;
        StepShotEffects(effects, c.dt, {}, world.Tester(), frame);
        SCOPED_TRACE(c.ageBefore + c.dt);
        EXPECT_EQ(effects.impacts[0].active, c.shown ? 1 : 0);
        ASSERT_EQ(frame.coronaCount, c.shown ? 1u : 0u);
        // An expired impact adds no entry to the frame, so there is no glow to read.
        if (!c.shown) continue;
        EXPECT_EQ(frame.coronas[0].alpha, c.alpha);
        EXPECT_NEAR(frame.coronas[0].size, c.size, 1e-5f);
        EXPECT_NEAR(frame.lights[0].radius, c.lightRadius, 1e-4f);
        // The light keeps its tint while it fades: red and blue stay at 4% and 10% of green.
        EXPECT_NEAR(frame.lights[0].red, frame.lights[0].green * 0.04f, 1e-6f);
        EXPECT_NEAR(frame.lights[0].blue, frame.lights[0].green * 0.1f, 1e-6f);
    }
}

TEST(LumvexShot, MuzzleFlashGlow) {
    const CoronaGlow corona = MuzzleFlashCorona(kMuzzle);
    // This id differs from those of the projectile and impact glows seen in the step tests, so the
    // flash does not replace one of them.
    EXPECT_EQ(corona.id, 0x4C580001u);
    EXPECT_EQ(corona.alpha, 255);
    EXPECT_FLOAT_EQ(corona.size, 0.35f);
    const PointLightGlow light = MuzzleFlashLight(kMuzzle);
    EXPECT_FLOAT_EQ(light.radius, 4.0f);
    ExpectNear({light.red, light.green, light.blue}, {0.08f, 1.0f, 0.18f});
}

/*
 * Checks which damage route a hit gets, and how a ped's damage becomes a whole number. The
 * builders return targets that pass the checks (given true, for vehicles and objects), and With
 * changes one field, so a case that expects None rests on that field, the point or the direction.
 * The event pool check is handed in as a callable: the route table passes one that returns true,
 * and a later test runs the real probe over a fake pool that counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ombrix/engine/shots/EntityDamage.h"
#include "weaponlib/guards/PoolProbe.h"

using ombrix::DamageRoute;
using ombrix::DamageTarget;
using ombrix::Vector3;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const Vector3 kPoint{1.0f, 2.0f, 3.0f};
const Vector3 kAlong{0.0f, 1.0f, 0.0f};

DamageTarget Ped() {
    DamageTarget t;
    t.present = true;
    t.entityClass = ombrix::kShotClassPed;
    t.liveSlot = true;
    t.attackerLive = true;
    t.health = 100.0f;
    t.hasIntelligence = true;
    t.hasEventPool = true;
    return t;
}
DamageTarget Vehicle(bool drawable) {
    DamageTarget t;
    t.present = true;
    t.entityClass = ombrix::kShotClassVehicle;
    t.liveSlot = true;
    t.attackerLive = true;
    t.vehicleDrawable = drawable;
    return t;
}
DamageTarget Object(bool info) {
    DamageTarget t;
    t.present = true;
    t.entityClass = ombrix::kShotClassObject;
    t.liveSlot = true;
    t.attackerLive = true;
    t.hasObjectInfo = info;
    return t;
}
// The target comes in by value, so the change reaches only this copy and each case starts from a
// fresh builder result.
template <class Change>
DamageTarget With(DamageTarget t, Change change) {
    change(t);
    return t;
}

// The game's event pool: entries taken one by one until none is free, and given back.
struct FakeEventPool {
    int free = 0;
    int taken = 0;
};
// Give receives only the entry and not its pool, so the pool travels through this pointer, which
// must be set before a probe runs.
FakeEventPool* eventPool = nullptr;
void* Take(void* pool) {
    auto* p = static_cast<FakeEventPool*>(pool);
    if (p->free == 0) return nullptr;
    --p->free;
    ++p->taken;
    // Any pointer that is not null will do as an entry, because Give ignores which one comes back.
    return p;
}
void Give(void*) { ++eventPool->free; }

}  // namespace

TEST(EntityDamage, RouteNeedsALiveTargetOfItsClassAndALiveAttacker) {
    // A NaN health compares false with everything, so a check written as "health <= 0" would let
    // it through; the table expects None for it.
    const struct {
        const char* name;
        DamageTarget target;
        Vector3 point;
        Vector3 direction;
        DamageRoute route;
    } cases[] = {
        {"ped", Ped(), kPoint, kAlong, DamageRoute::Ped},
        {"dead ped", With(Ped(), [](DamageTarget& t) { t.health = 0.0f; }), kPoint, kAlong, DamageRoute::None},
        {"ped of no health", With(Ped(), [](DamageTarget& t) { t.health = kNaN; }), kPoint, kAlong, DamageRoute::None},
        {"ped without intelligence", With(Ped(), [](DamageTarget& t) { t.hasIntelligence = false; }), kPoint, kAlong,
         DamageRoute::None},
        {"no event pool", With(Ped(), [](DamageTarget& t) { t.hasEventPool = false; }), kPoint, kAlong,
         DamageRoute::None},
        {"attacker gone", With(Ped(), [](DamageTarget& t) { t.attackerLive = false; }), kPoint, kAlong,
         DamageRoute::None},
        {"freed slot", With(Ped(), [](DamageTarget& t) { t.liveSlot = false; }), kPoint, kAlong, DamageRoute::None},
        {"no entity", With(Ped(), [](DamageTarget& t) { t.present = false; }), kPoint, kAlong, DamageRoute::None},
        {"point not finite", Ped(), {kNaN, 0.0f, 0.0f}, kAlong, DamageRoute::None},
        {"direction not finite", Vehicle(true), kPoint, {0.0f, INFINITY, 0.0f}, DamageRoute::None},
        {"vehicle", Vehicle(true), kPoint, kAlong, DamageRoute::Vehicle},
        {"vehicle without clump, matrix or +0x384", Vehicle(false), kPoint, kAlong, DamageRoute::None},
        {"object", Object(true), kPoint, kAlong, DamageRoute::Object},
        {"object without +0x160", Object(false), kPoint, kAlong, DamageRoute::None},
        {"building", With(Object(true), [](DamageTarget& t) { t.entityClass = 1; }), kPoint, kAlong,
         DamageRoute::None},
    };
    for (const auto& c : cases) {
        // The pool callable says yes here, so a None can only come from the target, the point or
        // the direction.
        EXPECT_EQ(ombrix::ChooseDamageRoute(c.target, c.point, c.direction, [] { return true; }), c.route) << c.name;
    }
}

// Sixteen events must be free for a ped's damage; whatever was taken is given back either way,
// and only a ped's damage asks.
TEST(EntityDamage, FifteenFreeEventsGiveNoDamageAndAllAreTakenBack) {
    // These are the two sides of the limit: with 15 free the sixteenth Take returns null, with 16
    // free all of them succeed.
    for (const int free : {15, 16}) {
        FakeEventPool pool;
        pool.free = free;
        eventPool = &pool;
        const DamageRoute route = ombrix::ChooseDamageRoute(
            Ped(), kPoint, kAlong, [&] { return weaponlib::ProbeEventPool(&Take, &Give, &pool); });
        EXPECT_EQ(route, free == 16 ? DamageRoute::Ped : DamageRoute::None) << free;
        // taken is never lowered, so it still shows how many entries were out after Give has
        // refilled free.
        EXPECT_EQ(pool.taken, free);
        EXPECT_EQ(pool.free, free) << "all taken back";
    }
    // The callable counts its calls and still answers yes. A vehicle has no use for the pool, and
    // a dead ped is turned away before the pool is asked.
    int probes = 0;
    ombrix::ChooseDamageRoute(Vehicle(true), kPoint, kAlong, [&] { return ++probes > 0; });
    ombrix::ChooseDamageRoute(With(Ped(), [](DamageTarget& t) { t.health = 0.0f; }), kPoint, kAlong,
                              [&] { return ++probes > 0; });
    EXPECT_EQ(probes, 0);
}

// The fraction is cut off, not rounded: 712.9 gives 712, not 713. The cap turns 250000 into
// 100000.
TEST(EntityDamage, PedAmountIsWholeAndAtMost100000) {
    EXPECT_EQ(ombrix::PedDamageAmount(2000.0f), 2000);
    EXPECT_EQ(ombrix::PedDamageAmount(712.9f), 712);
    EXPECT_EQ(ombrix::PedDamageAmount(250000.0f), 100000);
}

/*
 * Answers the game calls a bomb makes with the simplest result that lets the engine carry on, and
 * records most of them for the test to read. The pools are simulated through world, which a
 * scenario fills and alters between updates. Task blocks carry a small function table, so the
 * engine can call methods on a task as it would on one of the game's.
 */
#include "tests/gamehost/fakes/FakeBombRoutines.h"

#include <cstring>

#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {


// The engine calls these through the game's convention, with the object in ecx; a function
// declared otherwise would read wrong arguments and unbalance the stack.
#define THISCALL __attribute__((thiscall))

// Not owned here. It must point at a World before the engine calls in, because the pool and
// explosion fakes use it unchecked.
World* world = nullptr;

namespace {

// A floor at z = 0 seen from above.
bool __cdecl LineOfSight(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* hit, void** entity, bool,
                         bool, bool peds, bool, bool, bool, bool, bool) {
    // The ignored entity is noted during the call because the engine puts the global back
    // afterwards.
    RecordCall(kLineOfSight, {Word(peds), Word(GameValue<void*>(game::kIgnoreEntity))});
    *entity = nullptr;
    // Only a segment going down through the floor hits; one that ends exactly at z 0 does not. The
    // condition also keeps the divisor below above zero.
    if (!(from->z >= 0.0f && to->z < 0.0f)) return false;
    // The share of the way to the floor: from z 2 to z -2 it is 0.5, the midpoint.
    const float f = from->z / (from->z - to->z);
    hit->point = {from->x + (to->x - from->x) * f, from->y + (to->y - from->y) * f, 0.0f};
    hit->normal = {0.0f, 0.0f, 1.0f};
    return true;
}
// Events are only counted, not recorded; an empty pool gives null.
void* THISCALL TakeEvent(void*) {
    if (world->freeEvents == 0) return nullptr;
    --world->freeEvents;
    return GameAlloc(4);
}
void __cdecl GiveEvent(void*) { ++world->freeEvents; }
// The call is recorded before the empty check, so failed takes count too. Blocks come back last
// in, first out.
void* __cdecl TakeTask(std::uint32_t size) {
    RecordCall(kTakeTask, {Word(size)});
    if (world->freeTaskBlocks.empty()) return nullptr;
    void* block = world->freeTaskBlocks.back();
    world->freeTaskBlocks.pop_back();
    return block;
}
void __cdecl GiveTask(void* block) {
    RecordCall(kGiveTask, {Word(block)});
    world->freeTaskBlocks.push_back(block);
}
std::int32_t THISCALL TaskType(void*) { return game::go_to_point_task::kType; }
bool THISCALL AbortTask(void* task, void* ped, std::int32_t priority, const void*) {
    RecordCall(kAbortTask, {Word(task), Word(ped), Word(priority)});
    return true;
}
// The positions matter, since the engine calls by index: 4 asks for the type and 6 requests the
// abort. The null entries must not be called.
void* const kTaskTable[7] = {nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(&TaskType), nullptr,
                             reinterpret_cast<void*>(&AbortTask)};
void* THISCALL GoToConstructor(void* block, std::int32_t moveState, const game::RwV3d* point, float radius,
                               float moveRadius, bool a, bool b) {
    RecordCall(kGoToConstructor, {Word(block), Word(moveState), Word(radius), Word(moveRadius), Word(a), Word(b)});
    *static_cast<void* const**>(block) = kTaskTable;
    // Move state and target go to the game's offsets, where they can be read back from the task;
    // the radii are only recorded.
    std::memcpy(static_cast<std::uint8_t*>(block) + game::go_to_point_task::kMoveState, &moveState, 4);
    std::memcpy(static_cast<std::uint8_t*>(block) + game::go_to_point_task::kTarget, point, sizeof *point);
    return block;
}
// The manager's start is treated as an array of task pointers. A task already in the slot is
// overwritten, not aborted or given back.
void THISCALL SetTask(void* manager, void* task, std::int32_t slot, bool unused) {
    RecordCall(kSetTask, {Word(manager), Word(task), Word(slot), Word(unused)});
    static_cast<void**>(manager)[slot] = task;
}
bool THISCALL IsPlayer(void* ped) { return ped == PlayerPed(); }
void __cdecl Explosion(const game::RwV3d* centre, float radius, float visible, void* victim, void* creator, bool timer,
                       float damage) {
    // Read during the call, because the flag may be changed again as soon as the explosion
    // returns. It becomes the eighth recorded argument, or 0 with nobody watched.
    const std::uint8_t watchedFlags =
        world->watched != nullptr ? PedField<std::uint8_t>(world->watched, game::physical::kFlags42) : 0;
    RecordCall(kExplosion, {Word(centre->z), Word(radius), Word(visible), Word(victim), Word(creator), Word(timer),
                            Word(damage), Word(static_cast<std::uint32_t>(watchedFlags))});
}
// Health is left as it was; a test checks the recorded damage instead.
bool __cdecl PedDamage(void* ped, void* creator, std::uint32_t weapon, std::int32_t damage, std::uint32_t part,
                       std::uint8_t direction) {
    RecordCall(kPedDamage, {Word(ped), Word(creator), Word(weapon), Word(damage), Word(part),
                            Word(static_cast<std::uint32_t>(direction))});
    return true;
}
std::int32_t THISCALL LocalDirection(void*, const float*) { return 1; }
void THISCALL MoveForce(void* entity, float x, float y, float z) {
    RecordCall(kMoveForce, {Word(entity), Word(x), Word(y), Word(z)});
}

}  // namespace

// TaskType and AbortTask are absent here because they are reached through the task's table, not at
// an address.
void PlaceBombRoutines() {
    PlaceRoutine(kLineOfSight, &LineOfSight);
    PlaceRoutine(kTakeEvent, &TakeEvent);
    PlaceRoutine(kGiveEvent, &GiveEvent);
    PlaceRoutine(kTakeTask, &TakeTask);
    PlaceRoutine(kGiveTask, &GiveTask);
    PlaceRoutine(kGoToConstructor, &GoToConstructor);
    PlaceRoutine(kSetTask, &SetTask);
    PlaceRoutine(kIsPlayer, &IsPlayer);
    PlaceRoutine(kExplosion, &Explosion);
    PlaceRoutine(kPedDamage, &PedDamage);
    PlaceRoutine(kLocalDirection, &LocalDirection);
    PlaceRoutine(kMoveForce, &MoveForce);
}

}  // namespace gamehost

/*
 * Replaces the game routines that target search and damage rely on with small functions placed at
 * the game's addresses. They all work on the one VardelWorld that PlaceVardelWorld stored in
 * world, so that call must come before any of them runs. AddVardelPed and AddVardelCar fill in
 * entities in game memory and enter them in the sphere list, which LineOfSight searches. A ped's
 * damage record is joined from two calls: ConstructDamageEvent notes the weapon and time, and
 * AddEvent reads the rest from the event.
 */
#include "tests/gamehost/scenario/VardelWorld.h"

#include <cmath>
#include <cstring>

#include "game/DamageEvent.h"
#include "game/Physical.h"
#include "game/Tasks.h"
#include "game/VehicleTasks.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Pool.h"
#include "game/SkinGetters.h"
#include "game/Vehicle.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/fakes/FakeCamera.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

namespace {

// Game member functions receive their object in ECX; with this attribute a free function takes it
// as its first parameter.
#define THISCALL __attribute__((thiscall))

VardelWorld* world = nullptr;
std::uint8_t colModel[0x30] = {};
// Held from ConstructDamageEvent to the next AddEvent. An event has to be added before another is
// constructed, or its record gets the later one's weapon and time.
std::uint32_t pendingWeapon = 0;
std::uint32_t pendingTime = 0;

game::RwV3d Placement(void* e) { return game::FieldValue<game::RwV3d>(e, game::entity::kPlacementPosition); }
game::RwV3d* THISCALL BoundCentre(void* e, game::RwV3d* out) {
    *out = Placement(e);
    // The caller gets the result both through out and as the returned pointer.
    return out;
}
void* THISCALL ColModel(void*) { return colModel; }
// The bone number is ignored: each bone of a ped lies at its placement position.
void THISCALL BonePosition(void* ped, game::RwV3d* out, std::uint32_t, bool) { *out = Placement(ped); }
// The first sphere that the segment enters, skipping the ignored entity.
bool __cdecl LineOfSight(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, void** hit, bool,
                         bool, bool, bool, bool, bool, bool, bool) {
    *hit = nullptr;
    // Points on the segment are from + d * t with t from 0 to 1, and entering a sphere means
    // solving dd*t*t + 2*b*t + q = 0 for the smaller root.
    const game::RwV3d d{to->x - from->x, to->y - from->y, to->z - from->z};
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    // Spheres are tried in the order they were added, so when several lie on the segment the one
    // added first is reported.
    for (const auto& [entity, radius] : world->spheres) {
        // A segment without length hits nothing, which also keeps the division by dd below valid.
        if (entity == GameValue<void*>(game::kIgnoreEntity) || dd <= 0.0f) continue;
        const game::RwV3d c = Placement(entity);
        const game::RwV3d m{from->x - c.x, from->y - c.y, from->z - c.z};
        const float b = m.x * d.x + m.y * d.y + m.z * d.z;
        const float q = m.x * m.x + m.y * m.y + m.z * m.z - radius * radius;
        // From (0,0,1) to (0,10,1) against the car at (0,8,1) with radius 1.5: dd = 100, b = -80,
        // q = 61.75 and disc = 225, so t = (80 - 15) / 100 = 0.65 and the hit lies at y = 6.5.
        const float disc = b * b - dd * q;
        if (disc < 0.0f) continue;
        // With q at or below zero the segment starts inside the sphere, and the hit is its start
        // point.
        const float t = q <= 0.0f ? 0.0f : (-b - std::sqrt(disc)) / dd;
        // Below 0 the sphere lies behind the start, above 1 beyond the end.
        if (t < 0.0f || t > 1.0f) continue;
        point->point = {from->x + d.x * t, from->y + d.y * t, from->z + d.z * t};
        // The normal is fixed and does not follow the sphere's surface; it faces a shot fired
        // along +y.
        point->normal = {0, -1, 0};
        *hit = entity;
        return true;
    }
    return false;
}
void* THISCALL TakeEvent(void*) {
    // Each take returns the same address, so only the count tells how many events are out; at zero
    // the pool is exhausted and the caller gets null.
    if (world->freeEvents == 0) return nullptr;
    --world->freeEvents;
    return reinterpret_cast<void*>(0x7000);
}
void __cdecl GiveEvent(void*) { ++world->freeEvents; }
void THISCALL DestroyEvent(void*, std::int32_t) {}
// A call through the event's first virtual slot lands on a routine that does nothing.
void* const kEventTable[1] = {reinterpret_cast<void*>(&DestroyEvent)};
void THISCALL ConstructDamageEvent(void* event, void*, std::uint32_t time, std::uint32_t weapon, std::uint32_t,
                                   std::uint8_t, bool, bool) {
    // Cleared before the table pointer goes in, since clearing afterwards would wipe it. Fields
    // that the caller does not set later are recorded as zero.
    std::memset(event, 0, game::kEventDamageSize);
    *static_cast<const void**>(event) = kEventTable;
    pendingWeapon = weapon;
    pendingTime = time;
}
std::int32_t THISCALL LocalDirection(void*, const float*) { return 2; }
void* THISCALL AddEvent(void*, void* event, bool) {
    const auto* bytes = static_cast<const std::uint8_t*>(event);
    world->pedDamage.push_back({pendingWeapon, game::FieldValue<float>(event, game::event_damage::kHealthLoss),
                                pendingTime, bytes[0x0C], {bytes[0x40], bytes[0x41], bytes[0x42], bytes[0x43]}});
    return event;
}
void THISCALL DamageVehicle(void*, void*, std::uint32_t, float amount, game::RwV3d) {
    world->vehicleDamage.push_back(amount);
}
void THISCALL RegisterReference(void*, void** slot) { world->registeredSlots.push_back(slot); }
// Removes each entry equal to slot, so a slot registered twice is gone after one clean-up.
void THISCALL CleanUpOldReference(void*, void** slot) { std::erase(world->registeredSlots, slot); }
// Ground is found at any position and belongs to no entity; entity may be null, found may not.
float __cdecl GroundHeight(float, float, float, std::uint8_t* found, void** entity) {
    *found = 1;
    if (entity != nullptr) *entity = nullptr;
    return world->groundZ;
}

}  // namespace

void PlaceVardelWorld(VardelWorld& w) {
    world = &w;
    // One bounding radius serves all entities and is separate from the radii that LineOfSight
    // uses.
    game::FieldAt<float>(colModel, game::col_model::kBoundingRadius) = 0.5f;
    PlaceRoutine(0x534250, &BoundCentre);
    PlaceRoutine(0x535300, &ColModel);
    PlaceRoutine(0x5E4280, &BonePosition);
    PlaceRoutine(kProcessLineOfSight, &LineOfSight);
    PlaceRoutine(0x4B5570, &TakeEvent);
    PlaceRoutine(0x4B5630, &GiveEvent);
    PlaceRoutine(0x4AD830, &ConstructDamageEvent);
    PlaceRoutine(0x5DEF60, &LocalDirection);
    PlaceRoutine(0x4AB420, &AddEvent);
    PlaceRoutine(0x6D7C90, &DamageVehicle);
    PlaceRoutine(game::kRegisterReference, &RegisterReference);
    PlaceRoutine(game::kCleanUpOldReference, &CleanUpOldReference);
    PlaceRoutine(game::kFindGroundZFor3DCoord, &GroundHeight);
    // TakeEvent and GiveEvent never look into the pool object, so a bare block is enough.
    GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
}

game::CPed* AddVardelPed(VardelWorld& w, std::size_t poolIndex, const game::RwV3d& at, float radius) {
    SetPedSlotInUse(poolIndex, true);
    game::CPed* ped = PedAt(poolIndex);
    game::ByteAt(ped, game::entity::kTypeByte) = game::entity::kTypePed;
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = at;
    game::ByteAt(ped, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
    game::FieldAt<float>(ped, game::physical::kMass) = 70.0f;
    PedField<void*>(ped, game::ped::kClump) = GameAlloc(0x40);
    PedField<void*>(ped, game::ped::kIntelligence) = GameAlloc(0x100);
    Health(ped) = 1000.0f;
    // Only the entity and radius are stored; the centre is read from the placement at each test,
    // so moving the ped moves its sphere.
    w.spheres.push_back({ped, radius});
    return ped;
}

void* AddVardelCar(VardelWorld& w, std::int8_t flagByte) {
    auto* pool = static_cast<game::Pool*>(GameAlloc(sizeof(game::Pool)));
    pool->objects = static_cast<std::uint8_t*>(GameAlloc(2 * game::kVehicleSize));
    pool->byteMap = static_cast<std::int8_t*>(GameAlloc(2));
    pool->size = 2;
    pool->byteMap[0] = static_cast<std::int8_t>(0x80);
    pool->byteMap[1] = flagByte;
    // Each call installs a new pool. An earlier car is then no longer reachable through the pool
    // pointer, though its sphere stays in the world.
    GameValue<game::Pool*>(game::kVehiclePoolPointer) = pool;
    void* car = pool->objects + game::kVehicleSize;
    game::ByteAt(car, game::entity::kTypeByte) = game::entity::kTypeVehicle;
    game::FieldAt<game::RwV3d>(car, game::entity::kPlacementPosition) = {0, 8, 1};
    game::ByteAt(car, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
    game::FieldAt<float>(car, game::physical::kMass) = 1500.0f;
    game::FieldAt<float>(car, game::vehicle::kHealth) = 1000.0f;
    // Non-null, but not an address that can be followed.
    game::FieldAt<std::uint32_t>(car, game::vehicle::kPartPointer384) = 1;
    game::SetPointerAt(car, game::entity::kClump, GameAlloc(0x40));
    // Axes without rotation, and a position that repeats the placement set above. The line test
    // and bounds read the placement only, so a scenario that moves the car has to change both.
    auto* matrix = static_cast<game::RwMatrix*>(GameAlloc(sizeof(game::RwMatrix)));
    matrix->right = {1, 0, 0};
    matrix->up = {0, 1, 0};
    matrix->at = {0, 0, 1};
    matrix->pos = {0, 8, 1};
    game::SetPointerAt(car, game::entity::kMatrix, matrix);
    w.spheres.push_back({car, 1.5f});
    return car;
}

}  // namespace gamehost

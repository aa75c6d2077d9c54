// A shot's damage handed to the game: what the entity is and whether its routine may run is read
// here and judged by PlanDamageRoute; the ped's event pool is probed before its damage event.

#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/EntityDamage.h"
#include "weaponlib/guards/PoolProbe.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

// Untyped wrappers around the game's typed pool calls, in the form ProbeEventPool is given them.
void* TakeEvent(void* pool) { return game::TakeEventPoolEntry(static_cast<game::EventPool*>(pool)); }
void GiveEvent(void* entry) { game::GiveEventPoolEntry(static_cast<game::CEvent*>(entry)); }

// A negative handle means the pointer isn't a live entry of this pool; a pool that doesn't exist
// has none.
bool IsLiveEntry(const game::Pool* pool, std::uint32_t entrySize, const void* entity) {
    return pool != nullptr && weaponlib::PoolHandleOf(*pool, entrySize, entity) >= 0;
}

// What the route needs of the entity; its fields are read only once it is known to be a live pool
// entry of its class.
DamageTarget ReadTarget(game::CEntity* entity, bool attackerLive) {
    DamageTarget t;
    t.present = true;
    t.attackerLive = attackerLive;
    // Read before the pool check because it chooses the pool, so the entity must at least point to
    // readable memory. The mask strips the other bits of the byte.
    t.entityClass = game::ByteAt(entity, game::entity::kTypeByte) & game::entity::kTypeMask;
    switch (t.entityClass) {
        case kShotClassPed:
            t.liveSlot = IsLiveEntry(game::GetPedPool(), game::kPedSize, entity);
            // Leaving early keeps the remaining fields at their defaults, and liveSlot false
            // already makes PlanDamageRoute answer None.
            if (!t.liveSlot) break;
            t.health = game::FieldAt<float>(entity, game::ped::kHealth);
            t.hasIntelligence = game::FieldAt<void*>(entity, game::ped::kIntelligence) != nullptr;
            t.hasEventPool = game::ReadGame<void*>(game::kEventPoolPointer) != nullptr;
            break;
        case kShotClassVehicle:
            t.liveSlot = IsLiveEntry(game::PoolAt(game::kVehiclePoolPointer), game::kVehicleSize, entity);
            if (!t.liveSlot) break;
            t.vehicleDrawable = game::FieldAt<void*>(entity, game::entity::kClump) != nullptr &&
                                game::FieldAt<void*>(entity, game::entity::kMatrix) != nullptr &&
                                game::FieldAt<std::uint32_t>(entity, game::vehicle::kPartPointer384) != 0;
            break;
        case kShotClassObject:
            t.liveSlot = IsLiveEntry(game::PoolAt(game::kObjectPoolPointer), game::kObjectSize, entity);
            if (!t.liveSlot) break;
            t.hasObjectInfo = game::FieldAt<std::uint32_t>(entity, game::object::kInfo) != 0;
            break;
        // Any other class keeps liveSlot false and so takes no damage.
        default: break;
    }
    return t;
}

}  // namespace

// Gathers what the route depends on, lets ChooseDamageRoute pick, then calls at most one game
// routine. A null entity is ignored.
void WeaponRuntime::DamageEntity(game::CEntity* entity, const Vector3& point, const Vector3& direction, float amount,
                                 std::int32_t attackerHandle) {
    if (entity == nullptr) return;
    const game::PedPool* peds = game::GetPedPool();
    // The shooter is looked up by handle at each hit, because its ped may have gone since the shot
    // was fired. An unresolved handle gives null, and then nothing is damaged.
    auto* attacker = peds != nullptr ? static_cast<game::CEntity*>(
                                           weaponlib::ResolvePoolHandle(*peds, game::kPedSize, attackerHandle))
                                     : nullptr;
    const DamageTarget target = ReadTarget(entity, attacker != nullptr);
    // Runs only when the plan is Ped, which already requires the event pool to exist.
    const DamageRoute route = ChooseDamageRoute(target, point, direction, [] {
        return weaponlib::ProbeEventPool(&TakeEvent, &GiveEvent, game::ReadGame<void*>(game::kEventPoolPointer));
    });
    // Copies in the game's own vector type, since its routines take that type and, for objects,
    // pointers to it.
    game::RwV3d at{point.x, point.y, point.z};
    game::RwV3d along{direction.x, direction.y, direction.z};
    switch (route) {
        case DamageRoute::Ped: {
            auto* ped = reinterpret_cast<game::CPed*>(entity);
            // Only the horizontal part counts for the side the ped is hit from; the height is left
            // out.
            const float xy[2] = {direction.x, direction.y};
            // The ped's amount is a capped whole number, so 2000.7 becomes 2000, while vehicles
            // and objects below receive the float unchanged.
            game::GenerateWeaponDamageEvent(ped, attacker, kShotWeaponType, PedDamageAmount(amount), kShotBodyPart,
                                            game::PedLocalDirection(ped, xy));
            break;
        }
        case DamageRoute::Vehicle: game::InflictVehicleDamage(entity, attacker, kShotWeaponType, amount, at); break;
        case DamageRoute::Object: game::DamageObject(entity, amount, &at, &along, attacker, kShotWeaponType); break;
        case DamageRoute::None: break;
    }
}

}  // namespace ombrix

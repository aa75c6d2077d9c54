// The air blast's work on the game: pool views, the line test, pushes, the damage event and the
// vehicle and object damage. Every decision is made by the plain functions of AirBlast.h.

#include <cstring>

#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/ModelInfo.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/Weapons.h"
#include "game/WorldQueries.h"
#include "game/WorldObjects.h"
#include "vorthen/airborne/AirbornePeds.h"
#include "vorthen/blast/AirBlast.h"
#include "vorthen/blast/VehicleDamage.h"
#include "weaponlib/guards/HookSiteGuards.h"
#include "weaponlib/guards/PoolProbe.h"
#include "weaponlib/guards/PoolSlot.h"

namespace vorthen {
namespace {

game::CEntity* AsEntity(void* p) { return static_cast<game::CEntity*>(p); }

// The view borrows the pool's arrays and copies no slots, so slots the game takes or frees later
// show through it. ConvertNearbyDummies relies on this when it recounts free slots between
// conversions.
EntityPoolView ViewOf(const game::EntityPool* pool, std::uint32_t entrySize) {
    EntityPoolView view;
    if (pool == nullptr) return view;
    view.objects = pool->objects;
    view.flags = pool->byteMap;
    view.size = pool->size;
    view.entrySize = entrySize;
    return view;
}

EntityPoolView PedPoolView() {
    return ViewOf(game::GetPedPool(), game::kPedSize);
}
EntityPoolView VehiclePoolView() { return ViewOf(game::PoolAt(game::kVehiclePoolPointer), game::kVehicleSize); }
EntityPoolView ObjectPoolView() { return ViewOf(game::PoolAt(game::kObjectPoolPointer), game::kObjectSize); }
EntityPoolView DummyPoolView() { return ViewOf(game::PoolAt(game::kDummyPoolPointer), game::kDummySize); }

bool Usable(const EntityPoolView& pool) { return pool.objects != nullptr && pool.flags != nullptr && pool.size > 0; }

// The entity a reference names, when its slot still holds it.
void* Resolve(const EntityPoolView& pool, std::int32_t reference) {
    // Null means the entity is gone, so callers test the result before reading a field.
    return weaponlib::ResolvePoolHandle(pool.AsPool(), pool.entrySize, reference);
}

// The scan filters on the same bit, but damage, pushes and conversions earlier in the same blast
// may have changed an entity since, so it is tested again just before use.
bool AboutToBeRemoved(void* entity) {
    return (game::FieldAt<std::uint8_t>(entity, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) != 0;
}

std::int32_t ModelCount() {
    const auto** table = game::ReadGame<const std::uint8_t**>(game::kModelTableAddressInCode);
    // A count of 0 makes the scan skip every entity, because no model index is below it.
    if (table == nullptr) return 0;
    // Masking the top bit keeps the signed result from going negative.
    return static_cast<std::int32_t>(game::ReadGame<std::uint32_t>(game::kModelTableCountInCode) & 0x7FFFFFFF);
}

// Runs only after the scan has checked the model index against the model count. The cast drops
// const because the game's functions take a mutable entity; nothing is written here.
EntityBounds GameBounds(const std::uint8_t* bytes) {
    auto* entity = reinterpret_cast<game::CEntity*>(const_cast<std::uint8_t*>(bytes));
    EntityBounds bounds;
    game::CColModel* model = game::GetColModel(entity);
    if (model == nullptr) return bounds;
    bounds.radius = game::FieldAt<float>(model, game::col_model::kBoundingRadius);
    game::GetBoundCentre(entity, &bounds.centre);
    bounds.ok = true;
    return bounds;
}

// A dummy the game may turn into a real object for this blast.
bool DummyAccepted(const std::uint8_t* bytes, const AirBlastFalloff& falloff) {
    auto* dummy = const_cast<std::uint8_t*>(bytes);
    // The low three bits of this byte hold the entity type; the rest is masked off before
    // comparing.
    if ((game::FieldAt<std::uint8_t>(dummy, game::entity::kTypeByte) & 0x07) != game::entity::kTypeDummy) return false;
    if (!(game::FieldAt<std::uint8_t>(dummy, game::entity::kFlags1C) & game::entity::kFlagDummyConvertible)) return false;
    const auto* model = static_cast<const std::uint8_t*>(
        game::ModelInfoAt(game::FieldAt<std::int16_t>(dummy, game::entity::kModelIndex)));
    if (model == nullptr) return false;
    const auto infoIndex = game::FieldValue<std::int16_t>(model, game::model_info::kObjectInfoIndex);
    // The index must be in range before it is multiplied into an address in the object info table.
    if (infoIndex < 0 || infoIndex >= game::kObjectInfoCount) return false;
    auto* info = reinterpret_cast<std::uint8_t*>(game::kObjectInfoTable + static_cast<std::uint32_t>(infoIndex) *
                                                                             game::kObjectInfoSize);
    ObjectInfoValues values;
    values.mass = game::FieldAt<float>(info, game::object_info::kMass);
    values.uprootLimit = game::FieldAt<float>(info, game::object_info::kUprootLimit);
    values.damageByteA = game::FieldAt<std::uint8_t>(info, game::object_info::kDamageByteA);
    values.damageByteB = game::FieldAt<std::uint8_t>(info, game::object_info::kDamageByteB);
    // The scan calls this after the cone test, so the weight is that of an accepted falloff. At
    // weight 0.5 a light dummy needs an uproot limit below 30000.
    return AirBlast::DummyWorthConverting(values, falloff.weight);
}

// A negative flag byte marks a free slot. The flags are read without a null test, so check the
// view with Usable first; ten slots with seven non-negative bytes give 3.
std::int32_t FreeSlots(const EntityPoolView& pool) {
    std::int32_t used = 0;
    for (std::int32_t i = 0; i < pool.size; ++i) used += pool.flags[i] >= 0 ? 1 : 0;
    return pool.size - used;
}

// Gathers what stays constant during one scan, so the carrier's area and the model count are read
// once and not per slot. The accept filter is left to the caller, and only the dummy scan sets
// one.
BlastScan ScanFor(game::CPed* carrier, const Vec3& muzzle, const Vec3& aim) {
    BlastScan scan;
    scan.carrier = carrier;
    scan.carrierArea = game::FieldAt<std::uint8_t>(carrier, game::entity::kArea);
    scan.modelCount = ModelCount();
    scan.muzzle = muzzle;
    scan.aim = aim;
    scan.bounds = &GameBounds;
    return scan;
}

// These two wrap the game's typed calls in plain void pointers, the form in which ProbeEventPool
// receives them.
void* TakeEvent(void* pool) { return game::TakeEventPoolEntry(static_cast<game::EventPool*>(pool)); }
void GiveEvent(void* entry) { game::GiveEventPoolEntry(static_cast<game::CEvent*>(entry)); }

bool IsLiveCarrier(game::CPed* carrier) {
    const game::PedPool* pool = game::GetPedPool();
    // The null tests come first because the slot check dereferences the pool.
    return carrier != nullptr && pool != nullptr && weaponlib::IsLivePedPoolSlot(*pool, carrier);
}

// Damage comes before the throw: if the damage event cannot be queued, the person is neither
// marked as thrown nor pushed. Each early return adds to one counter, so every person candidate
// ends as skipped, blocked, deferred or counted in peds.
void ApplyToPerson(AirbornePeds& airborne, AirBlastStats& stats, game::CPed* carrier, const Vec3& muzzle,
                   const AirBlastCandidate& candidate, std::uint32_t nowMs) {
    ++stats.pedCandidates;
    auto* ped = static_cast<game::CPed*>(Resolve(PedPoolView(), candidate.reference));
    // People inside a vehicle are left out here; the vehicle is a candidate of its own.
    if (ped == nullptr || !weaponlib::IsForceTargetValid(ped) || ped == carrier ||
        game::IsPedInVehicle(ped)) {
        ++stats.pedPhysicalSkipped;
        return;
    }
    if (!AirBlast::HasLineOfSight(carrier, muzzle, ped)) {
        ++stats.blocked;
        return;
    }
    if (!AirBlast::DamagePed(ped, carrier, candidate.falloff, nowMs)) {
        ++stats.pedDamageDeferred;
        return;
    }
    game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags46C) &= static_cast<std::uint8_t>(~game::ped::kFlagsClearedWhenThrown);
    game::FieldAt<std::uint8_t>(ped, game::ped::kStateFlags46D) |= game::ped::kFlagThrown;
    AirBlast::PushEntity(ped, kPersonKind, candidate.falloff);
    // Without a free entry the person still flies, only without the animation.
    Airborne::Start(airborne, ped, nowMs);
    ++stats.peds;
}

void ApplyToVehicle(AirBlastStats& stats, game::CPed* carrier, const Vec3& muzzle, const AirBlastCandidate& candidate) {
    void* vehicle = Resolve(VehiclePoolView(), candidate.reference);
    if (vehicle == nullptr || AboutToBeRemoved(vehicle)) return;
    if (!AirBlast::HasLineOfSight(carrier, muzzle, vehicle)) {
        ++stats.blocked;
        return;
    }
    bool pushed = false;
    // Trains are never pushed, but they still reach the damage step below.
    if (weaponlib::IsForceTargetValid(vehicle) &&
        game::FieldAt<std::int32_t>(vehicle, game::vehicle::kVehicleType) != game::vehicle::kTypeTrain) {
        // A vehicle on simple physics is switched to real physics first, and the static flag is
        // cleared next, so that the push acts on a vehicle that can move.
        if (game::EntityStatus(game::FieldAt<std::uint8_t>(vehicle, game::entity::kTypeByte)) ==
            game::entity::kStatusSimple) {
            game::SwitchVehicleToRealPhysics(AsEntity(vehicle));
        }
        if (game::FieldAt<std::uint8_t>(vehicle, game::entity::kFlags1C) & game::entity::kFlagStatic) {
            game::EntityVirtualSetFlag10(AsEntity(vehicle), false);
        }
        AirBlast::PushEntity(vehicle, kVehicleKind, candidate.falloff);
        pushed = true;
    }
    // Passes the reference and not the pointer, because DamageVehicle has to resolve the vehicle
    // again after the game's own damage call.
    const bool damaged = AirBlast::DamageVehicle(carrier, muzzle, candidate.reference, candidate.falloff.weight);
    // A vehicle both pushed and damaged counts once.
    if (damaged || pushed) ++stats.vehicles;
}

void ApplyToObject(AirBlastStats& stats, game::CPed* carrier, const Vec3& muzzle, const AirBlastCandidate& candidate) {
    void* object = Resolve(ObjectPoolView(), candidate.reference);
    if (object == nullptr || AboutToBeRemoved(object)) return;
    if (!(game::FieldAt<std::uint8_t>(object, game::entity::kFlags1C) & game::entity::kFlagUsesCollision)) return;
    // An object with any of the proof bits set is left alone entirely, whereas DamageVehicle lifts
    // those bits for the length of the blast.
    if (game::FieldAt<std::uint8_t>(object, game::physical::kFlags42) & game::physical::kFlagsProof) return;
    std::uint8_t* info = game::FieldAt<std::uint8_t*>(object, game::object::kInfo);
    if (info == nullptr) return;
    if (!AirBlast::HasLineOfSight(carrier, muzzle, object)) {
        ++stats.blocked;
        return;
    }
    const float w = candidate.falloff.weight;
    bool pushed = false;
    if (weaponlib::IsForceTargetValid(object) &&
        !(game::FieldAt<std::uint8_t>(object, game::physical::kFlags40) & game::physical::kFlagFixed)) {
        // A static object is freed only if the blast beats its uproot limit. The flag is then read
        // again below, so an object that stayed static is not pushed but may still take damage.
        if ((game::FieldAt<std::uint8_t>(object, game::entity::kFlags1C) & game::entity::kFlagStatic) &&
            AirBlast::StaticObjectGivesWay(game::FieldAt<float>(info, game::object_info::kUprootLimit), w)) {
            game::FreeStaticObject(AsEntity(object), 0);
        }
        if (!(game::FieldAt<std::uint8_t>(object, game::entity::kFlags1C) & game::entity::kFlagStatic)) {
            AirBlast::PushEntity(object, kObjectKind, candidate.falloff);
            pushed = true;
        }
    }
    if (game::FieldAt<std::uint8_t>(object, game::object::kDamageByte) != 0 ||
        game::FieldAt<std::uint8_t>(info, game::object_info::kDamageByteB) != 0) {
        // The centre is fetched after the push and handed to the damage call as the point of
        // impact. Damage scales with the weight: 0.5 gives 1200.
        game::RwV3d centre;
        game::GetBoundCentre(AsEntity(object), &centre);
        game::RwV3d direction = candidate.falloff.push;
        game::DamageObject(AsEntity(object), w * 2400.0f, &centre, &direction, reinterpret_cast<game::CEntity*>(carrier),
                           AirBlast::kWeaponType);
        ++stats.objects;
    } else if (pushed) {
        ++stats.objects;
    }
}

}  // namespace

// Runs one blast from start to end: it collects people, vehicles and objects into one shared list,
// sorts it and applies the effects nearest first. Because the list is shared, its 256 places go to
// the nearest entities of all three kinds together. The candidates hold references, not pointers,
// since an effect on one entity may remove another before its turn.
void AirBlast::Apply(AirbornePeds& airborne, AirBlastStats& stats, game::CPed* carrier, const Vec3& muzzle,
                     const Vec3& aim, std::uint32_t nowMs) {
    // Cleared before the checks, so a refused blast reports zeros and not the previous blast's
    // counts.
    stats = AirBlastStats{};
    if (!IsLiveCarrier(carrier) || !IsFinite(muzzle) || !IsFinite(aim)) return;
    // Must precede the object scan, so that the objects made from dummies are found and pushed by
    // this same blast.
    ConvertNearbyDummies(carrier, muzzle, aim);

    AirBlastCandidates list;
    const BlastScan scan = ScanFor(carrier, muzzle, aim);
    CollectPoolCandidates(PedPoolView(), kPersonKind, kPedScanLimit, scan, list);
    CollectPoolCandidates(VehiclePoolView(), kVehicleKind, kVehicleScanLimit, scan, list);
    CollectPoolCandidates(ObjectPoolView(), kObjectKind, kObjectScanLimit, scan, list);
    list.Sort();
    // Counted before the line test and the other checks, so it includes entities that are later
    // blocked or skipped.
    stats.candidates = list.count;

    for (std::uint32_t i = 0; i < list.count; ++i) {
        const AirBlastCandidate& candidate = list.entries[i];
        switch (candidate.kind) {
            case kPersonKind: ApplyToPerson(airborne, stats, carrier, muzzle, candidate, nowMs); break;
            case kVehicleKind: ApplyToVehicle(stats, carrier, muzzle, candidate); break;
            default: ApplyToObject(stats, carrier, muzzle, candidate); break;
        }
    }
}

// Applies the planned force, then a turning force for vehicles and objects that allow spin. The
// entity must be resolved and not null. If PlanPush declines, nothing on the entity changes.
void AirBlast::PushEntity(void* entity, std::uint8_t kind, const AirBlastFalloff& falloff) {
    const Vec3 change = BlastVelocity(kind, falloff.push, falloff.weight);
    const float mass = game::FieldAt<float>(entity, game::physical::kMass);
    const PushPlan plan = PlanPush(game::FieldAt<game::RwV3d>(entity, game::physical::kMoveSpeed), mass, change);
    if (!plan.apply) return;
    game::ApplyMoveForce(AsEntity(entity), plan.force);
    game::FieldAt<std::uint8_t>(entity, game::entity::kFlags1C) &= static_cast<std::uint8_t>(~game::entity::kFlagsClearedOnPush);
    // A zero link means the entity is not in the moving list yet; testing it avoids adding the
    // entity twice.
    if (game::FieldAt<std::uint32_t>(entity, game::physical::kMovingListLink) == 0) game::AddToMovingList(AsEntity(entity));

    const float turnMass = game::FieldAt<float>(entity, game::physical::kTurnMass);
    // People get no spin, and a turn mass that is zero, negative or not finite ends the push after
    // the linear part.
    if (kind == kPersonKind || (game::FieldAt<std::uint8_t>(entity, game::physical::kFlags40) & game::physical::kFlagNoSpin) ||
        !std::isfinite(turnMass) || !(turnMass > 0.0f)) {
        return;
    }
    game::CColModel* model = game::GetColModel(AsEntity(entity));
    const float radius = model != nullptr ? game::FieldAt<float>(model, game::col_model::kBoundingRadius) : 0.0f;
    const Vec3 impulse = SpinImpulse(falloff.push, mass, falloff.weight);
    if (!IsFinite(impulse)) return;
    // The force acts above the origin by 0.35 of the bounding radius, held between 0.1 and 0.8:
    // radius 2 gives 0.7. Without a collision model the height is 0.1.
    game::ApplyTurnForce(AsEntity(entity), impulse, game::RwV3d{0.0f, 0.0f, SpinHeight(radius)});
}

bool AirBlast::DamagePed(game::CPed* ped, game::CPed* carrier, const AirBlastFalloff& falloff, std::uint32_t nowMs) {
    // QueuePedDamage reads the event group through this pointer, so a person without one is
    // reported as deferred.
    if (game::FieldAt<void*>(ped, game::ped::kIntelligence) == nullptr) return false;
    return QueuePedDamage(&game::FieldAt<float>(ped, game::ped::kHealth), &game::FieldAt<float>(ped, game::ped::kArmour), falloff, carrier,
                          nowMs, ped);
}

// Queues one damage event that takes all health and armour, and zeroes both values only once the
// event is accepted. False means nothing was changed and the caller should not throw the person.
bool AirBlast::QueuePedDamage(float* health, float* armour, const AirBlastFalloff& falloff, game::CPed* carrier,
                              std::uint32_t nowMs, game::CPed* ped) {
    const float h = *health;
    float a = *armour;
    if (!std::isfinite(h) || !std::isfinite(a)) return false;
    // Someone already at zero health needs no event, yet true lets the caller still throw the
    // body.
    if (h <= 0.0f) return true;
    if (a < 0.0f) a = 0.0f;
    void* pool = game::ReadGame<void*>(game::kEventPoolPointer);
    // Tests that the event pool can supply an entry before the event is built, so a full pool
    // defers the damage.
    if (!weaponlib::ProbeEventPool(&TakeEvent, &GiveEvent, pool)) return false;

    // The game's constructor fills the record; room beyond its size costs nothing on the stack.
    alignas(8) std::uint8_t event[game::kEventDamageSize + 0x40] = {};
    const float xy[2] = {falloff.push.x, falloff.push.y};
    game::ConstructDamageEvent(event, reinterpret_cast<game::CEntity*>(carrier), nowMs, kWeaponType, 3,
                               game::PedLocalDirection(ped, xy), false, false);
    // The losses equal what the person has: health 80 and armour 25 give losses of 80 and 25.
    // Negative armour was raised to 0 above, so it never becomes a negative loss.
    game::FieldAt<float>(event, game::event_damage::kHealthLoss) = h;
    game::FieldAt<float>(event, game::event_damage::kArmourLoss) = a;
    const std::uint8_t flags[4] = {1, 0, 1, 0};
    std::memcpy(&game::ByteAt(event, game::event_damage::kFlags), flags, sizeof flags);
    game::FieldAt<std::uint8_t>(event, game::event_damage::kTakesAll) = 1;

    game::CEventGroup* group = game::EventGroupOf(game::FieldAt<void*>(ped, game::ped::kIntelligence));
    const bool taken = game::AddEvent(group, event, true) != nullptr;
    // The record lives on the stack, so it is destroyed in place, and before either return so that
    // a refused event is cleaned up too.
    game::DestroyEventInPlace(event);
    if (!taken) return false;
    *health = 0.0f;
    *armour = 0.0f;
    return true;
}

// Lets the game apply its own damage, then sets the health from the blast's arithmetic and blows
// the vehicle up or opens a panel. True means the damage step ran, even if the vehicle vanished
// during it; false means it was refused before anything was changed.
bool AirBlast::DamageVehicle(game::CPed* carrier, const Vec3& muzzle, std::int32_t reference, float weight) {
    void* vehicle = Resolve(VehiclePoolView(), reference);
    if (vehicle == nullptr || AboutToBeRemoved(vehicle)) return false;
    const float amount = VehicleDamageAmount(weight);
    const float oldHealth = game::FieldAt<float>(vehicle, game::vehicle::kHealth);
    // Takes the vehicle as an argument because the pointer is resolved anew halfway through.
    auto wrecked = [&](void* v) {
        return game::EntityStatus(game::FieldAt<std::uint8_t>(v, game::entity::kTypeByte)) == game::entity::kStatusWrecked;
    };
    if (!(amount > 0.0f) || !std::isfinite(oldHealth) || oldHealth <= 0.0f || wrecked(vehicle)) return false;

    // Both flag bytes are saved before the vehicle is made damageable and its proof bits are
    // lifted; the end of the method needs them to put those bits back.
    const std::uint8_t saved42A = game::FieldAt<std::uint8_t>(vehicle, game::vehicle::kFlags42A);
    const std::uint8_t saved42 = game::FieldAt<std::uint8_t>(vehicle, game::physical::kFlags42);
    game::FieldAt<std::uint8_t>(vehicle, game::vehicle::kFlags42A) = saved42A | game::vehicle::kFlagTakesDamage;
    game::FieldAt<std::uint8_t>(vehicle, game::physical::kFlags42) =
        static_cast<std::uint8_t>(saved42 & ~game::physical::kFlagsProof);
    auto drawable = [](void* v) {
        return game::FieldAt<void*>(v, game::entity::kClump) != nullptr && game::FieldAt<void*>(v, game::entity::kMatrix) != nullptr &&
               game::FieldAt<void*>(v, game::vehicle::kPartPointer384) != nullptr;
    };
    // A vehicle missing its clump, matrix or this part pointer skips the game's damage call, but
    // still loses health below.
    if (drawable(vehicle)) {
        game::InflictVehicleDamage(AsEntity(vehicle), reinterpret_cast<game::CEntity*>(carrier), kWeaponType,
                                   VehicleDamageIntensity(weight), muzzle);
    }
    // The damage call may have removed the vehicle. If so, there is no health to set and there are
    // no flags to restore.
    vehicle = Resolve(VehiclePoolView(), reference);
    if (vehicle == nullptr) return true;
    // With old health 1000 and weight 0.5 the amount is 300, leaving 700; if the game's damage
    // already left 650, 650 stands.
    const float health = VehicleHealthAfterBlast(oldHealth, amount, game::FieldAt<float>(vehicle, game::vehicle::kHealth));
    game::FieldAt<float>(vehicle, game::vehicle::kHealth) = health;
    if (!wrecked(vehicle) && drawable(vehicle)) {
        if (health <= 0.0f) {
            game::BlowUpVehicle(AsEntity(vehicle), reinterpret_cast<game::CEntity*>(carrier), 0);
        } else if (game::FieldAt<std::int32_t>(vehicle, game::vehicle::kVehicleType) == game::vehicle::kTypeAutomobile) {
            const auto* matrix = game::FieldAt<const game::RwMatrix*>(vehicle, game::entity::kMatrix);
            const std::int32_t part = VehiclePartFacing(muzzle, matrix->pos, matrix->up);
            const std::uint32_t partOffset =
                part == game::vehicle::kBonnet ? game::vehicle::kBonnetPart : game::vehicle::kBootPart;
            auto* manager = &game::FieldAt<game::CDamageManager>(vehicle, game::vehicle::kDamageManager);
            // Only a panel that exists and has status 0 is changed, so one already open or damaged
            // keeps its state.
            if (game::FieldAt<void*>(vehicle, partOffset) != nullptr && game::GetDoorStatus(manager, part) == 0) {
                game::SetDoorStatus(manager, part, 1);
                game::SetDoorDamage(AsEntity(vehicle), part, true);
            }
        }
    }
    // Puts back only the bits changed above, so other bits the game altered in the meantime
    // survive.
    std::uint8_t& flags42A = game::FieldAt<std::uint8_t>(vehicle, game::vehicle::kFlags42A);
    flags42A = static_cast<std::uint8_t>((flags42A & ~game::vehicle::kFlagTakesDamage) |
                                         (saved42A & game::vehicle::kFlagTakesDamage));
    std::uint8_t& flags42 = game::FieldAt<std::uint8_t>(vehicle, game::physical::kFlags42);
    flags42 = static_cast<std::uint8_t>((flags42 & ~game::physical::kFlagsProof) | (saved42 & game::physical::kFlagsProof));
    return true;
}

// Turns a limited number of the nearest visible dummies into real objects. It uses its own list,
// whose references belong to the dummy pool and must not be resolved against the object pool,
// although they carry the object kind.
void AirBlast::ConvertNearbyDummies(game::CPed* carrier, const Vec3& muzzle, const Vec3& aim) {
    const EntityPoolView dummies = DummyPoolView();
    const EntityPoolView objects = ObjectPoolView();
    if (!Usable(dummies) || !Usable(objects) || FreeSlots(objects) <= kObjectSlotsKeptFree) return;

    AirBlastCandidates list;
    BlastScan scan = ScanFor(carrier, muzzle, aim);
    scan.accept = &DummyAccepted;
    CollectPoolCandidates(dummies, kObjectKind, kDummyScanLimit, scan, list);
    list.Sort();
    std::uint32_t converted = 0;
    for (std::uint32_t i = 0; i < list.count && converted < kMaxDummiesConverted; ++i) {
        // Recounted on each pass because a conversion can use up an object slot; the reserve stays
        // free for the game.
        if (FreeSlots(objects) <= kObjectSlotsKeptFree) break;
        void* dummy = Resolve(dummies, list.entries[i].reference);
        if (dummy == nullptr || AboutToBeRemoved(dummy) ||
            !(game::FieldAt<std::uint8_t>(dummy, game::entity::kFlags1C) & game::entity::kFlagDummyConvertible)) {
            continue;
        }
        if (!HasLineOfSight(carrier, muzzle, dummy)) continue;
        // Stale and blocked dummies do not count towards the limit, so farther ones can take their
        // place.
        ++converted;
        game::ConvertDummyToObject(AsEntity(dummy));
    }
}

// Casts a line from the muzzle to the target's bounding centre. The ignored entity is global game
// state, so it is saved first and restored on the only way out.
bool AirBlast::HasLineOfSight(game::CPed* carrier, const Vec3& muzzle, void* target) {
    game::CEntity* const saved = game::IgnoreEntity();
    // Keeps the carrier's own body from stopping the line.
    game::SetIgnoreEntity(reinterpret_cast<game::CEntity*>(carrier));
    game::RwV3d point;
    game::GetBoundCentre(AsEntity(target), &point);
    game::ColPoint collision{};
    game::CEntity* hit = nullptr;
    // Buildings, vehicles, objects and dummies; people never cover one another.
    const game::LineTestClasses classes{true, true, false, true, true};
    const bool blocked = game::ProcessLineOfSight(muzzle, point, collision, hit, classes);
    game::SetIgnoreEntity(saved);
    // The line often meets the target's own surface before its centre, so hitting the target
    // itself counts as a clear view.
    return !blocked || hit == AsEntity(target);
}

}  // namespace vorthen

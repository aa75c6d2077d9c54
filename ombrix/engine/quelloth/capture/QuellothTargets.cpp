// Which people, vehicles and objects a portal may take, and which vehicles it must leave alone.

#include <cmath>

#include "game/Vehicle.h"
#include "game/WorldObjects.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/capture/QuellothCaptures.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

namespace {

namespace pf = game::ped;
namespace vf = game::vehicle;
namespace of = game::object;

// Answers whether a portal may take an entity, by reading its fields and changing nothing.
// IsQuellothTargetEligible makes the checks common to all types, then hands over to the rules for
// peds, vehicles or objects; a vehicle is judged together with everyone seated in it. The rules
// lean towards refusal: inconsistent seats, odd counts or a value that is not finite leave the
// entity alone. The last two functions look the other way, from an entity to the captures that
// hold it.
constexpr std::uint32_t kSeatCount = 9;  // driver, then 8 passengers

std::uint32_t Word(const void* e, std::uint32_t offset) { return game::FieldValue<std::uint32_t>(e, offset); }

bool IsLivePed(const void* ped) { return IsLivePoolSlot(PedPool(), game::kPedSize, ped); }
bool IsLiveVehicle(const void* v) { return IsLivePoolSlot(VehiclePool(), game::kVehicleSize, v); }

void* Seat(const void* vehicle, std::uint32_t seat) {
    // Passenger pointers lie 4 bytes apart from seat 1 on, so seat 3 reads kPassengers + 8. The
    // seat is not checked here and must be 0 to 8.
    return game::PointerAt<void>(vehicle, seat == 0 ? vf::kDriver : vf::kPassengers + (seat - 1) * 4);
}

}  // namespace

bool IsPopulationPed(const void* ped) noexcept {
    const std::int32_t type = game::FieldValue<std::int32_t>(ped, pf::kPedType);
    return Word(ped, pf::kPlayerData) == 0 && type != 0 && type != 1 && game::ByteAt(ped, pf::kCreatedBy) == 1;
}

void* VehicleSeat(const void* vehicle, std::uint32_t seat) { return Seat(vehicle, seat); }

// The scan passes allowDead as false to take only live targets; a running capture passes true, so
// that a ped killed by the portal's blow is not let go. Without a resolvable owner nothing is
// eligible.
bool IsQuellothTargetEligible(void* entity, const QuellothPortal& portal, bool allowDead) noexcept {
    void* owner = EntityRef::Resolve(portal.owner, false);
    if (owner == nullptr || entity == nullptr || entity == owner) return false;
    const std::uint8_t area = game::ByteAt(entity, game::entity::kArea);
    // The entity must share the area stored for the owner, unless it is marked as present in every
    // area.
    if (area != portal.ownerArea && area != game::entity::kAreaEverywhere) return false;
    if (HasBit(entity, game::entity::kFlags1D, game::entity::kFlagRemoveFromWorld | game::entity::kFlagExcluded)) {
        return false;
    }
    if (!IsFiniteV3(EntityPositionOf(entity))) return false;
    switch (EntityType(entity)) {
        case game::entity::kTypePed: {
            if (!IsLivePed(entity) || !IsPopulationPed(entity)) return false;
            // A seated ped is no target of its own; it is judged as an occupant of its vehicle.
            if (Word(entity, game::physical::kAttachedTo) != 0 || game::IsPedInVehicle(entity)) return false;
            if (Word(entity, pf::kIntelligence) == 0 || Word(entity, game::entity::kClump) == 0) return false;
            const float health = PedHealth(entity);
            return std::isfinite(health) && (allowDead || health > 0.0f);
        }
        case game::entity::kTypeVehicle: {
            if (IsProtectedVehicle(entity)) return false;
            const float health = game::FieldValue<float>(entity, vf::kHealth);
            // Unlike a ped, a vehicle at exactly 0 health can still be taken.
            return std::isfinite(health) && (allowDead || health >= 0.0f);
        }
        case game::entity::kTypeObject:
            return IsCapturableObject(entity) && (allowDead || HasBit(entity, game::entity::kFlags1C, 0x01));
        default:
            return false;
    }
}

// The counterpart of the ped rule above: this ped must be in a vehicle, and its own vehicle field
// must name the one given, so that seat and ped agree.
bool IsCapturableOccupant(void* ped, void* vehicle) noexcept {
    if (ped == nullptr || !IsLivePed(ped) || !IsPopulationPed(ped)) return false;
    if (IsFlaggedForRemoval(ped) || Word(ped, game::physical::kAttachedTo) != 0) return false;
    if (!game::IsPedInVehicle(ped)) return false;
    // The pointer is compared as a 32-bit word because that is how the field is read.
    return Word(ped, pf::kVehicle) == game::AddressWord(vehicle) && vehicle != nullptr &&
           Word(ped, pf::kIntelligence) != 0;
}

// True only for a vehicle that passes the type, creator and model checks and is also found in one
// of the game's two tracked entries.
bool IsGameTrackedVehicle(void* vehicle) noexcept {
    if (vehicle == nullptr || !IsLiveVehicle(vehicle)) return false;
    if (game::FieldValue<std::int32_t>(vehicle, vf::kVehicleType) != vf::kTypeThree) return false;
    if (IsFlaggedForRemoval(vehicle) || game::ByteAt(vehicle, vf::kCreatedBy) != 4) return false;
    const std::int16_t model = game::FieldValue<std::int16_t>(vehicle, game::entity::kModelIndex);
    if (model != 497 && model != 488) return false;
    QuellothGame& game = CurrentQuellothGame();
    for (std::int32_t i = 0; i < 2; ++i) {
        void** entry = game.TrackedVehicleEntry(i);
        // A matching pointer is not enough: the vehicle's reference list must name this entry as
        // well, which rules out a stale entry whose pool slot now has a new vehicle.
        if (entry != nullptr && *entry == vehicle && ReferenceListHolds(vehicle, entry)) return true;
    }
    return false;
}

// For an ordinary vehicle the game decides. A tracked one is judged here by its two state bytes
// and its seats.
bool IsRemovableVehicle(void* vehicle) noexcept {
    if (vehicle == nullptr) return false;
    if (!IsGameTrackedVehicle(vehicle)) return CurrentQuellothGame().CanRemoveVehicle(vehicle);
    if (game::ByteAt(vehicle, vf::kByte485) != 0 || game::ByteAt(vehicle, vf::kByte487) != 0) return false;
    for (std::uint32_t seat = 0; seat < kSeatCount; ++seat) {
        void* ped = Seat(vehicle, seat);
        if (ped == nullptr) continue;
        if (!IsLivePed(ped) || !IsPopulationPed(ped) || IsFlaggedForRemoval(ped)) return false;
        const std::int32_t state = game::FieldValue<std::int32_t>(ped, pf::kPedState);
        // Someone in any other state, such as getting in or out, blocks the removal.
        if (state != pf::kStateDriving && state != pf::kStatePassenger) return false;
    }
    return true;
}

// True means hands off, and null counts as protected. The cheap field checks come first and the
// walk over the seats last.
bool IsProtectedVehicle(void* vehicle) noexcept {
    if (vehicle == nullptr) return true;
    const std::uint8_t capacity = game::ByteAt(vehicle, vf::kPassengerCapacity);
    const std::uint8_t count = game::ByteAt(vehicle, vf::kPassengerCount);
    // There are only 8 passenger seats, so larger numbers mark a vehicle whose data cannot be
    // relied on.
    if (capacity > 8 || count > 8) return true;
    const std::uint8_t createdBy = game::ByteAt(vehicle, vf::kCreatedBy);
    if (createdBy == 2) return true;
    // Creator 2 is refused outright, while creator 4 gets through if the vehicle is one of the
    // tracked ones.
    if (createdBy == 4 && !IsGameTrackedVehicle(vehicle)) return true;
    if (IsLiveVehicle(vehicle) && game::FieldValue<std::int32_t>(vehicle, vf::kVehicleType) == vf::kTypeThree) {
        if (Word(vehicle, vf::kBytes9BA) != 0) return true;
    }
    if (HasBit(vehicle, vf::kFlags428, 0x08) && !IsGameTrackedVehicle(vehicle)) return true;
    if (Word(vehicle, game::physical::kAttachedTo) != 0 || Word(vehicle, vf::kWord4C4) != 0 ||
        Word(vehicle, vf::kWord4C8) != 0) {
        return true;
    }
    if (HasBit(vehicle, vf::kFlags4A8, 0x60) || HasBit(vehicle, vf::kFlags42C, 0x80)) return true;
    const std::uint32_t word590 = Word(vehicle, vf::kWord590);
    if (word590 >= 6 && word590 <= 8) return true;
    QuellothGame& game = CurrentQuellothGame();
    if (game.IsPlayerVehicle(vehicle, 0) || game.IsPlayerVehicle(vehicle, 1)) return true;
    void* driver = Seat(vehicle, 0);
    // An empty driver's seat is fine, but a driver who may not be taken protects the whole
    // vehicle.
    if (driver != nullptr && !IsCapturableOccupant(driver, vehicle)) return true;
    std::uint32_t occupied = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        void* ped = Seat(vehicle, i + 1);
        if (ped == nullptr) continue;
        // A passenger beyond the stated capacity, or one who is also the driver, shows that the
        // seats are inconsistent.
        if (!IsCapturableOccupant(ped, vehicle) || i >= capacity || ped == driver) return true;
        // Looks back over the earlier seats, so a ped listed twice is not counted as two
        // passengers.
        for (std::uint32_t j = 0; j < i; ++j) {
            if (Seat(vehicle, j + 1) == ped) return true;
        }
        ++occupied;
    }
    // The seats found must match the stored passenger count, driver excluded. With a count of 2,
    // peds in passenger seats 1 and 3 pass if the capacity is at least 3; a single ped gives 1
    // against 2 and protects the vehicle.
    return occupied != count;
}

bool IsCapturableObject(void* object) noexcept {
    // The pool check comes before any field is read, so a pointer to a freed slot is turned away
    // first.
    if (object == nullptr || !IsLivePoolSlot(ObjectPool(), game::kObjectSize, object)) return false;
    if (EntityType(object) != game::entity::kTypeObject) return false;
    if (HasBit(object, game::entity::kFlags1D, game::entity::kFlagRemoveFromWorld | game::entity::kFlagExcluded)) {
        return false;
    }
    if (!HasBit(object, game::entity::kFlags1C, 0x80)) return false;
    void* rwObject = game::PointerAt<void>(object, game::entity::kClump);
    const std::uint32_t flags140 = Word(object, of::kFlags140);
    if (rwObject == nullptr || (flags140 & (1u << 25)) != 0) return false;
    const std::uint8_t createdBy = game::ByteAt(object, of::kCreatedBy);
    if (createdBy != 1 && createdBy != 3) return false;
    if (Word(object, of::kWord138) != 0 || game::ByteAt(object, of::kByte147) != 0xFF) return false;
    if (game::FieldValue<std::int16_t>(object, of::kShort168) != -1 || (flags140 & 0x30C00Cu) != 0) return false;
    if (Word(object, game::physical::kAttachedTo) != 0 || HasBit(object, game::physical::kFlags43, 0x02) ||
        HasBit(object, game::entity::kFlags1D, 0x01) || HasBit(object, game::physical::kFlags40, 0x60)) {
        return false;
    }
    const float f158 = game::FieldValue<float>(object, of::kFloat158);
    const float f154 = game::FieldValue<float>(object, of::kFloat154);
    // Only values of -1000 or lower pass: -1000 is accepted, -500 is refused, and so is a value
    // that is not finite.
    if (!std::isfinite(f158) || f158 > -1000.0f || !std::isfinite(f154)) return false;
    if (Word(object, of::kInfo) == 0) return false;
    const std::int16_t model = game::FieldValue<std::int16_t>(object, game::entity::kModelIndex);
    if (model < 0) return false;
    const std::uint8_t rwType = game::ByteAt(rwObject, game::rw_object::kType);
    if (rwType != 1 && rwType != 2) return false;
    QuellothGame& game = CurrentQuellothGame();
    void* dummy = game::PointerAt<void>(object, of::kDummy);
    // An object without a dummy skips this block. One with a dummy must have creator 1, and the
    // dummy must be live, not due for removal and of the same model, so the two really belong
    // together.
    if (dummy != nullptr) {
        if (createdBy != 1) return false;
        if (!IsLivePoolSlot(game.PoolOf(QuellothPoolKind::Dummies), game::kDummySize, dummy)) return false;
        if (EntityType(dummy) != game::entity::kTypeDummy || IsFlaggedForRemoval(dummy)) return false;
        if (game::FieldValue<std::int16_t>(dummy, game::entity::kModelIndex) != model) return false;
    }
    // The game has the last word, asked only after the checks above have passed.
    return game.CanRemoveObject(object);
}

bool IsVehicleHeldByQuelloth(void* entity) noexcept {
    if (entity == nullptr) return false;
    for (const QuellothCapture& c : TheQuellothState().captures) {
        // A vehicle already absorbed no longer counts as held, even while its capture slot is
        // still in use.
        if (c.InUse() && c.vehicleCaptured && !c.vehicleAbsorbed && EntityRef::Resolve(c.target, false) == entity) {
            return true;
        }
    }
    return false;
}

// The ped must be listed in the capture that holds this very vehicle; being an occupant of another
// held vehicle does not count.
bool IsHeldQuellothOccupant(void* vehicle, void* ped) noexcept {
    if (vehicle == nullptr || ped == nullptr) return false;
    for (const QuellothCapture& c : TheQuellothState().captures) {
        if (!c.InUse() || !c.vehicleCaptured || c.vehicleAbsorbed) continue;
        if (EntityRef::Resolve(c.target, false) != vehicle) continue;
        for (const QuellothOccupant& o : c.occupants) {
            if (EntityRef::Resolve(o.ped, false) == ped) return true;
        }
    }
    return false;
}

}  // namespace ombrix

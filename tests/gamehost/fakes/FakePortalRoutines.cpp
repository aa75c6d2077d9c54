/*
 * Gives the portal weapon a small world to act on: walls for line tests, reference lists in entity
 * memory, an event count, and peds and vehicle slots laid out in game memory. The routines read
 * what the scenario arranged through portalWorld, so that pointer must be set before
 * PlacePortalRoutines, which already writes to the collision model. Results are checked afterwards
 * through the recorded calls, the reference lists and the number of events handed to a ped.
 */
#include "tests/gamehost/fakes/FakePortalRoutines.h"

#include <cstring>

#include "game/DamageEvent.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "game/Vehicle.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"

namespace gamehost {

// Set by the scenario, which keeps ownership. The placed routines use it without a null check.
PortalWorld* portalWorld = nullptr;

namespace {

// With this attribute the first argument arrives in ecx, as the object of a 32-bit member function
// does.
#define THISCALL __attribute__((thiscall))

game::RwV3d PositionOf(void* entity) {
    // An entity without a matrix keeps its position in the placement instead; the peds made by
    // AddPortalPed are of that kind.
    auto* matrix = game::PointerAt<game::RwMatrix>(entity, game::entity::kMatrix);
    return matrix != nullptr ? matrix->pos : game::FieldValue<game::RwV3d>(entity, game::entity::kPlacementPosition);
}

void* THISCALL ColModel(void*) { return portalWorld->colModel; }
game::RwV3d* THISCALL BoundCentre(void* entity, game::RwV3d* out) {
    *out = PositionOf(entity);
    return out;
}
bool __cdecl LineOfSight(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point, void** hit, bool,
                         bool, bool, bool, bool, bool, bool, bool) {
    // Walls are tried in list order and the first one crossed is answered, even if a later one
    // lies nearer to the start.
    for (const PortalWall& w : portalWorld->walls) {
        // The product of the two signed distances is positive when both ends lie on the same side.
        // From y 0 to y 10 with a wall at 4 it is -4 times 6, so the line crosses. An end exactly
        // on the wall counts as a crossing. Lines of constant y are skipped, since the next step
        // divides by the difference.
        if ((from->y - w.y) * (to->y - w.y) > 0.0f || from->y == to->y) continue;
        // The share of the way to the wall: for the line from 0 to 10 and the wall at 4 it is 0.4,
        // so an x running from 0 to 5 is 2 at the wall. Only x is bounded; a wall has no limit in
        // z.
        const float t = (w.y - from->y) / (to->y - from->y);
        const float x = from->x + (to->x - from->x) * t;
        if (x < w.xMin || x > w.xMax) continue;
        point->point = {x, w.y, from->z + (to->z - from->z) * t};
        // The normal faces back to the side the line came from: a start below the wall's y gives
        // -1, any other start gives 1.
        point->normal = {0.0f, from->y < w.y ? -1.0f : 1.0f, 0.0f};
        *hit = portalWorld->wallEntity;
        return true;
    }
    *hit = nullptr;
    return false;
}
// The entity's reference list, kept as the game keeps it: nodes of (next, variable).
void THISCALL Link(void* entity, void** variable) {
    RecordCall(kLinkReference, {Word(entity), Word(variable)});
    // Two 4-byte pointers. The new node goes in front of the list, and linking the same variable
    // twice makes two nodes.
    auto* node = static_cast<std::uint8_t*>(GameAlloc(8));
    game::SetPointerAt(node, 0, game::PointerAt<void>(entity, game::entity::kReferences));
    game::SetPointerAt(node, 4, variable);
    game::SetPointerAt(entity, game::entity::kReferences, node);
}
void THISCALL Unlink(void* entity, void** variable) {
    RecordCall(kUnlinkReference, {Word(entity), Word(variable)});
    // Owner and at together name the pointer that leads to the current node: first the entity's
    // list head, later the next field at offset 0 of the node before. With a list C, B, A,
    // removing B writes A into C.
    std::uint8_t* owner = static_cast<std::uint8_t*>(entity);
    std::uint32_t at = game::entity::kReferences;
    for (auto* n = game::PointerAt<std::uint8_t>(owner, at); n != nullptr; n = game::PointerAt<std::uint8_t>(n, 0)) {
        if (game::PointerAt<void>(n, 4) == variable) {
            // Only the first node with this variable is taken out. If none matches, the list stays
            // as it was.
            game::SetPointerAt(owner, at, game::PointerAt<void>(n, 0));
            return;
        }
        owner = n;
        at = 0;
    }
}
void* THISCALL TakeEvent(void*) {
    // An exhausted pool answers null; a scenario sets freeEvents to 0 to bring that about.
    if (portalWorld->freeEvents == 0) return nullptr;
    --portalWorld->freeEvents;
    return GameAlloc(4);
}
void __cdecl GiveEvent(void*) { ++portalWorld->freeEvents; }
void THISCALL DestroyEvent(void*, std::int32_t) {}
void* const kEventTable[1] = {reinterpret_cast<void*>(&DestroyEvent)};
void THISCALL ConstructDamageEvent(void* event, void* source, std::uint32_t time, std::uint32_t weapon, std::uint32_t,
                                   std::uint8_t, bool, bool) {
    RecordCall(kDamageEventConstructor, {Word(source), Word(time), Word(weapon)});
    // Clearing comes before the table pointer is stored, or it would wipe that pointer out.
    std::memset(event, 0, game::kEventDamageSize);
    *static_cast<const void**>(event) = kEventTable;
}
std::int32_t THISCALL LocalDirection(void*, const float*) { return 0; }
void* THISCALL AddEvent(void* group, void* event, bool) {
    RecordCall(kAddPedEvent, {Word(group), Word(game::FieldValue<float>(event, game::event_damage::kHealthLoss))});
    return event;
}
void THISCALL MoveForce(void*, float, float, float) {}
void THISCALL MovingList(void* entity) { game::FieldAt<std::uint32_t>(entity, game::physical::kMovingListLink) = 1; }
void __cdecl RemovePed(void* ped) { RecordCall(kRemovePed, {Word(ped)}); }
void* __cdecl PlayerVehicle(std::int32_t, bool) { return nullptr; }
bool THISCALL CanDeleteVehicle(void*) { return true; }
void THISCALL EntityFlag(void*, bool) {}
// Only entry 4 is filled, at byte offset 16 with 4-byte pointers.
void* const kPedTable[8] = {nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(&EntityFlag)};

}  // namespace

void PlacePortalRoutines() {
    game::FieldAt<float>(portalWorld->colModel, game::col_model::kBoundingRadius) = 0.5f;
    PlaceRoutine(0x535300, &ColModel);
    PlaceRoutine(0x534250, &BoundCentre);
    PlaceRoutine(0x56BA00, &LineOfSight);
    PlaceRoutine(kLinkReference, &Link);
    PlaceRoutine(kUnlinkReference, &Unlink);
    PlaceRoutine(0x4B5570, &TakeEvent);
    PlaceRoutine(0x4B5630, &GiveEvent);
    PlaceRoutine(kDamageEventConstructor, &ConstructDamageEvent);
    PlaceRoutine(0x5DEF60, &LocalDirection);
    PlaceRoutine(kAddPedEvent, &AddEvent);
    PlaceRoutine(0x5429F0, &MoveForce);
    PlaceRoutine(0x542800, &MovingList);
    PlaceRoutine(kRemovePed, &RemovePed);
    PlaceRoutine(0x56E0D0, &PlayerVehicle);
    PlaceRoutine(0x6D1180, &CanDeleteVehicle);
    // TakeEvent and GiveEvent do their counting in portalWorld and never look into this block.
    GameValue<void*>(game::kEventPoolPointer) = GameAlloc(0x20);
}

game::Pool* MakeVehiclePool(std::size_t slots) {
    auto* pool = static_cast<game::Pool*>(GameAlloc(sizeof(game::Pool)));
    pool->size = static_cast<std::int32_t>(slots);
    pool->objects = static_cast<std::uint8_t*>(GameAlloc(slots * game::kVehicleSize));
    pool->byteMap = static_cast<std::int8_t*>(GameAlloc(slots));
    // Each entry becomes -127 as a signed byte, which marks the slot as free.
    for (std::size_t i = 0; i < slots; ++i) pool->byteMap[i] = static_cast<std::int8_t>(0x81);
    GameValue<game::Pool*>(game::kVehiclePoolPointer) = pool;
    return pool;
}

void* AddPortalPed(std::size_t slot, const game::RwV3d& at) {
    SetPedSlotInUse(slot, true);
    void* ped = PedAt(slot);
    // Clears whatever an earlier ped left in the slot. It also leaves the matrix pointer null, so
    // PositionOf reads the placement position set below.
    std::memset(ped, 0, game::kPedSize);
    game::SetPointerAt(ped, 0, kPedTable);
    game::ByteAt(ped, game::entity::kTypeByte) = game::entity::kTypePed;
    game::ByteAt(ped, game::entity::kFlags1C) = game::entity::kFlagUsesCollision;
    game::FieldAt<game::RwV3d>(ped, game::entity::kPlacementPosition) = at;
    game::FieldAt<float>(ped, game::physical::kMass) = 70.0f;
    game::FieldAt<float>(ped, game::ped::kHealth) = 100.0f;
    game::FieldAt<std::int32_t>(ped, game::ped::kPedType) = 4;
    game::ByteAt(ped, game::ped::kCreatedBy) = 1;
    game::SetPointerAt(ped, game::ped::kIntelligence, GameAlloc(0x100));
    game::SetPointerAt(ped, game::entity::kClump, GameAlloc(0x40));
    return ped;
}

std::uint32_t References(const void* entity) {
    std::uint32_t n = 0;
    for (auto* node = game::PointerAt<std::uint8_t>(entity, game::entity::kReferences); node != nullptr;
         node = game::PointerAt<std::uint8_t>(node, 0)) {
        ++n;
    }
    return n;
}

std::size_t BlowsTo(void* ped) {
    std::size_t n = 0;
    // The event group lies inside the intelligence object, so its address is a fixed offset from
    // that pointer. AddEvent records the same address as its first argument, which makes the
    // comparison possible.
    const auto* group = static_cast<std::uint8_t*>(game::PointerAt<void>(ped, game::ped::kIntelligence)) +
                        game::intelligence::kEventGroup;
    for (const Call& c : CallsTo(kAddPedEvent)) n += c.args[0] == Word(group) ? 1 : 0;
    return n;
}

}  // namespace gamehost

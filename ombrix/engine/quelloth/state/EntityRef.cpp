/*
 * Makes, checks, links and releases references to pooled game entities. Make records the handle
 * with the pool and its array addresses, and Resolve compares these with the pool as it stands
 * before giving out the pointer. Register links the address of the entity field itself into the
 * entity's list, so a registered reference must stay where it is in memory until Unregister.
 */
#include "ombrix/engine/quelloth/state/EntityRef.h"

#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

namespace {

// Bounds the walk, so that a list that loops back on itself still ends.
constexpr std::uint32_t kMaxReferenceNodes = 4096;

QuellothPoolKind PoolKindOf(std::uint32_t kind) {
    if (kind == 0) return QuellothPoolKind::Peds;
    if (kind == 1) return QuellothPoolKind::Vehicles;
    return QuellothPoolKind::Objects;
}

}  // namespace

std::uint32_t EntityRefSlotSize(std::uint32_t kind) {
    if (kind == 0) return game::kPedSize;
    if (kind == 1) return game::kVehicleSize;
    return game::kObjectSize;
}

bool IsLivePoolSlot(const game::Pool* pool, std::uint32_t slotSize, const void* entity) {
    return pool != nullptr && weaponlib::PoolHandleOf(*pool, slotSize, entity) >= 0;
}

bool ReferenceListHolds(const void* entity, const void* variable) {
    const std::uint32_t wanted = game::AddressWord(variable);
    const void* node = game::PointerAt<const void>(entity, game::entity::kReferences);
    for (std::uint32_t i = 0; node != nullptr && i < kMaxReferenceNodes; ++i) {
        if (game::FieldValue<std::uint32_t>(node, game::reference_node::kVariable) == wanted) return true;
        node = game::PointerAt<const void>(node, game::reference_node::kNext);
    }
    return false;
}

void EntityRef::Clear() noexcept {
    kind = 0;
    handle = -1;
    entity = nullptr;
    pool = nullptr;
    poolObjects = nullptr;
    poolFlags = nullptr;
    registered = 0;
}

// Gives the empty reference for null, for an entity flagged for removal, for other entity types
// and for an address the pool does not confirm. The result is not registered.
EntityRef EntityRef::Make(void* e) noexcept {
    EntityRef r;
    if (e == nullptr || IsFlaggedForRemoval(e)) return r;
    std::uint32_t kind;
    switch (EntityType(e)) {
        case game::entity::kTypePed: kind = 0; break;
        case game::entity::kTypeVehicle: kind = 1; break;
        case game::entity::kTypeObject: kind = 2; break;
        default: return r;
    }
    game::Pool* pool = CurrentQuellothGame().PoolOf(PoolKindOf(kind));
    if (pool == nullptr) return r;
    const std::int32_t handle = weaponlib::PoolHandleOf(*pool, EntityRefSlotSize(kind), e);
    if (handle < 0) return r;
    r.kind = kind;
    r.handle = handle;
    r.entity = e;
    r.pool = pool;
    r.poolObjects = pool->objects;
    r.poolFlags = pool->byteMap;
    return r;
}

// The pool and its arrays are compared before the handle is looked up in them. Once the game has
// nulled a registered entity field, the result is null straight away.
void* EntityRef::Resolve(const EntityRef& r, bool allowFlaggedForRemoval) noexcept {
    if (r.handle < 0 || r.entity == nullptr) return nullptr;
    game::Pool* pool = CurrentQuellothGame().PoolOf(PoolKindOf(r.kind));
    if (pool == nullptr || pool != r.pool || pool->objects != r.poolObjects || pool->byteMap != r.poolFlags) {
        return nullptr;
    }
    if (weaponlib::ResolvePoolHandle(*pool, EntityRefSlotSize(r.kind), r.handle) != r.entity) return nullptr;
    if (!allowFlaggedForRemoval && IsFlaggedForRemoval(r.entity)) return nullptr;
    return r.entity;
}

// Success is judged by finding the variable in the entity's list, not by the link call alone. If
// it is not there, the link is undone and the reference emptied, so callers can test IsEmpty
// afterwards.
void EntityRef::Register(EntityRef& r) noexcept {
    if (r.registered) return;
    void* e = Resolve(r, false);
    if (e == nullptr) {
        r.Clear();
        return;
    }
    QuellothGame& game = CurrentQuellothGame();
    game.LinkReference(e, &r.entity);
    if (ReferenceListHolds(e, &r.entity)) {
        r.registered = 1;
        return;
    }
    game.UnlinkReference(e, &r.entity);
    r.Clear();
}

void EntityRef::Unregister(EntityRef& r) noexcept {
    if (r.registered) {
        // An entity flagged for removal is accepted, because its list can still name this
        // variable. If it no longer resolves, its list is left untouched and only the reference is
        // cleared.
        void* e = Resolve(r, true);
        if (e != nullptr) CurrentQuellothGame().UnlinkReference(e, &r.entity);
    }
    r.Clear();
}

}  // namespace ombrix

#pragma once

// A pooled reference to a game entity that is never followed into a freed or reused pool slot: it
// remembers the pool, its arrays and the slot's flag byte, and resolves only while all still match.
// A registered reference also sits in the entity's own reference list, so that the game nulls its
// `entity` field when it deletes the entity. Because the game writes into that field, a copy never
// carries the registration, and a registered reference is emptied only through Unregister.

#include <cstdint>

#include "game/Pool.h"

namespace ombrix {

struct EntityRef {
    std::uint32_t kind = 0;  // 0 ped, 1 vehicle, 2 object
    std::int32_t handle = -1;
    void* entity = nullptr;
    game::Pool* pool = nullptr;
    std::uint8_t* poolObjects = nullptr;
    std::int8_t* poolFlags = nullptr;
    std::uint8_t registered = 0;

    EntityRef() = default;
    EntityRef(const EntityRef& other) noexcept { CopyFrom(other); }
    EntityRef& operator=(const EntityRef& other) noexcept {
        if (this != &other && !registered) CopyFrom(other);
        return *this;
    }

    static EntityRef Make(void* entity) noexcept;
    static void* Resolve(const EntityRef& reference, bool allowFlaggedForRemoval) noexcept;
    static void Register(EntityRef& reference) noexcept;
    static void Unregister(EntityRef& reference) noexcept;

    bool IsEmpty() const { return handle < 0; }

private:
    void CopyFrom(const EntityRef& other) noexcept {
        kind = other.kind;
        handle = other.handle;
        entity = other.entity;
        pool = other.pool;
        poolObjects = other.poolObjects;
        poolFlags = other.poolFlags;
        registered = 0;
    }
    // Back to the empty reference; only for references that are not registered.
    void Clear() noexcept;
};

// Slot size of a reference kind's pool.
std::uint32_t EntityRefSlotSize(std::uint32_t kind);

// The entity's reference list names this variable (at most 4096 nodes are walked).
bool ReferenceListHolds(const void* entity, const void* variable);

// A live slot of a pool: index, flag byte and address consistent.
bool IsLivePoolSlot(const game::Pool* pool, std::uint32_t slotSize, const void* entity);

}  // namespace ombrix

#pragma once

// References to game entities that survive their deletion, and the few entity reads every part of
// the elemental weapons makes.

#include <cmath>
#include <cstdint>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "ombrix/engine/vardel/state/VardelGame.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline std::uint8_t EntityClass(const void* e) { return game::ByteAt(e, game::entity::kTypeByte) & 7u; }
inline std::uint8_t EntityStatusOf(const void* e) { return game::ByteAt(e, game::entity::kTypeByte) >> 3; }
inline std::uint8_t EntityArea(const void* e) { return game::ByteAt(e, game::entity::kArea); }
inline bool IsFlaggedForRemoval(const void* e) { return (game::ByteAt(e, game::entity::kFlags1D) & 0x08) != 0; }
inline float PedHealth(const void* e) { return game::FieldValue<float>(e, game::ped::kHealth); }
inline float VehicleHealth(const void* e) { return game::FieldValue<float>(e, game::vehicle::kHealth); }
// Visible, and not hidden by the portal weapon's own drawing.
inline bool IsShown(const void* e) {
    return (game::ByteAt(e, game::entity::kFlags1C) & game::entity::kFlagVisible) != 0 &&
           (game::ByteAt(e, game::entity::kFlags1E) & game::entity::kFlagOffscreen) == 0;
}
inline bool IsAlive(float health) { return std::isfinite(health) && health > 0.0f; }
inline V3 MoveSpeed(const void* e) { return game::FieldValue<V3>(e, game::physical::kMoveSpeed); }
// The area rule: a stored area matches, and 13 is accepted from anywhere.
inline bool AreaMatches(std::uint8_t area, std::uint32_t stored) {
    return area == stored || area == game::entity::kAreaEverywhere;
}
// The target kind of an entity class, or -1.
inline std::int32_t TargetKindOfClass(std::uint8_t cls) {
    switch (cls) {
        case game::entity::kTypePed: return 0;
        case game::entity::kTypeVehicle: return 1;
        case game::entity::kTypeObject: return 2;
        default: return -1;
    }
}

// A skin hierarchy whose bone matrices may be read and posed: 1 to 128 nodes, both arrays there.
inline bool IsPoseableVardelHierarchy(const game::RpHAnimHierarchy* h) {
    return h != nullptr && h->numNodes >= 1 && h->numNodes <= 128 && h->matrixArray != nullptr &&
           h->nodeInfo != nullptr && (h->flags & game::kHierarchyFlagsNotPoseable) == 0;
}

// The matrix position, or the placement's without a matrix.
V3 VardelEntityPosition(const void* entity);

VardelEntityRef MakeVardelEntityRef(void* entity);
void* ResolveVardelEntityRef(const VardelEntityRef& ref);
// A ped reference from a pool handle, when its slot still carries the handle's flag byte.
VardelEntityRef VardelPedRefFromHandle(std::int32_t handle);

}  // namespace ombrix

/*
 * Turns entities into references that can be stored, and back into pointers when needed. Resolving
 * gives the entity only while its handle still leads to the same address and it is not flagged for
 * removal, so a reference is resolved anew before use.
 */
#include "ombrix/engine/vardel/state/VardelEntity.h"

#include "game/WorldQueries.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

// Input that is not finite or is shorter than 0.001 gives the Y axis, avoiding a division by
// almost zero. (3, 0, 4) has inv 0.2 and gives (0.6, 0, 0.8).
V3 SafeNormalize(float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return {0, 1, 0};
    const float sq = x * x + y * y + z * z;
    if (!(sq >= 0.000001f)) return {0, 1, 0};
    const float inv = 1.0f / std::sqrt(sq);
    return {x * inv, y * inv, z * inv};
}

V3 VardelEntityPosition(const void* entity) {
    const game::RwMatrix* m = VardelGameTable().matrix(entity);
    return m != nullptr ? m->pos : game::FieldValue<V3>(entity, game::entity::kPlacementPosition);
}

VardelEntityRef MakeVardelEntityRef(void* entity) {
    if (entity == nullptr || IsFlaggedForRemoval(entity)) return {};
    const std::int32_t kind = TargetKindOfClass(EntityClass(entity));
    if (kind < 0) return {};
    const game::Pool pool = VardelGameTable().pool(static_cast<std::uint32_t>(kind));
    const std::int32_t handle = weaponlib::PoolHandleOf(pool, kVardelEntrySize[kind], entity);
    if (handle < 0) return {};
    return {static_cast<std::uint32_t>(kind), handle, entity};
}

void* ResolveVardelEntityRef(const VardelEntityRef& ref) {
    if (ref.handle < 0 || ref.entity == nullptr || ref.kind > 2) return nullptr;
    void* at = weaponlib::ResolvePoolHandle(VardelGameTable().pool(ref.kind), kVardelEntrySize[ref.kind], ref.handle);
    // Also catches a null result: ref.entity is not null here, so the comparison ends the test
    // before the flags are read.
    if (at != ref.entity || IsFlaggedForRemoval(at)) return nullptr;
    return at;
}

VardelEntityRef VardelPedRefFromHandle(std::int32_t handle) {
    void* ped = weaponlib::ResolvePoolHandle(VardelGameTable().pool(0), kVardelEntrySize[0], handle);
    return ped != nullptr ? MakeVardelEntityRef(ped) : VardelEntityRef{};
}

}  // namespace ombrix

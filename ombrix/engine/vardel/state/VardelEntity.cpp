#include "ombrix/engine/vardel/state/VardelEntity.h"

#include "game/WorldQueries.h"
#include "weaponlib/guards/PoolSlot.h"

namespace ombrix {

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
    if (pool.objects == nullptr || pool.byteMap == nullptr) return {};
    const std::int32_t index = weaponlib::PoolEntryIndex(pool.objects, pool.size, kVardelEntrySize[kind], entity);
    if (index < 0 || pool.byteMap[index] < 0) return {};
    const std::int32_t flag = static_cast<std::uint8_t>(pool.byteMap[index]);
    return {static_cast<std::uint32_t>(kind), index * 256 + flag, entity};
}

void* ResolveVardelEntityRef(const VardelEntityRef& ref) {
    if (ref.handle < 0 || ref.entity == nullptr || ref.kind > 2) return nullptr;
    const game::Pool pool = VardelGameTable().pool(ref.kind);
    if (pool.objects == nullptr || pool.byteMap == nullptr) return nullptr;
    const std::int32_t index = ref.handle >> 8;
    if (index >= pool.size) return nullptr;
    if (static_cast<std::uint8_t>(pool.byteMap[index]) != static_cast<std::uint8_t>(ref.handle & 0xFF)) return nullptr;
    void* at = pool.objects + static_cast<std::size_t>(index) * kVardelEntrySize[ref.kind];
    if (at != ref.entity || IsFlaggedForRemoval(at)) return nullptr;
    return at;
}

VardelEntityRef VardelPedRefFromHandle(std::int32_t handle) {
    const game::Pool pool = VardelGameTable().pool(0);
    if (handle < 0 || pool.objects == nullptr || pool.byteMap == nullptr) return {};
    const std::int32_t index = handle >> 8;
    if (index >= pool.size || static_cast<std::uint8_t>(pool.byteMap[index]) != (handle & 0xFF)) return {};
    return MakeVardelEntityRef(pool.objects + static_cast<std::size_t>(index) * kVardelEntrySize[0]);
}

}  // namespace ombrix

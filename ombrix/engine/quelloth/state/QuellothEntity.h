#pragma once

// Small readers of game entities shared by the portal's steps: position, type, pools and bits.

#include <cmath>
#include <cstdint>

#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/RenderWare.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/quelloth/QuellothGame.h"

namespace ombrix {

inline std::uint8_t EntityType(const void* e) { return game::ByteAt(e, game::entity::kTypeByte) & 7; }

inline bool IsFlaggedForRemoval(const void* e) {
    return (game::ByteAt(e, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) != 0;
}

inline bool HasBit(const void* e, std::uint32_t offset, std::uint8_t mask) {
    return (game::ByteAt(e, offset) & mask) != 0;
}
inline void SetBit(void* e, std::uint32_t offset, std::uint8_t mask, bool on) {
    std::uint8_t& b = game::ByteAt(e, offset);
    b = on ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

// The matrix position, or the placement's when the entity has no matrix.
inline game::RwV3d EntityPositionOf(const void* e) {
    const auto* matrix = game::PointerAt<const game::RwMatrix>(e, game::entity::kMatrix);
    if (matrix != nullptr) return game::FieldValue<game::RwV3d>(matrix, 0x30);
    return game::FieldValue<game::RwV3d>(e, game::entity::kPlacementPosition);
}

inline bool IsFiniteV3(const game::RwV3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline game::RwV3d Sub(const game::RwV3d& a, const game::RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline game::RwV3d Add(const game::RwV3d& a, const game::RwV3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline game::RwV3d Scale(const game::RwV3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const game::RwV3d& a, const game::RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const game::RwV3d& a) { return std::sqrt(Dot(a, a)); }
inline game::RwV3d Cross(const game::RwV3d& a, const game::RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline game::Pool* PedPool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Peds); }
inline game::Pool* VehiclePool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Vehicles); }
inline game::Pool* ObjectPool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Objects); }

inline float PedHealth(const void* ped) { return game::FieldValue<float>(ped, game::ped::kHealth); }

}  // namespace ombrix

/*
 * Reads and changes entity fields straight in game memory by byte offset, so the caller must pass
 * a live, non-null object of the kind the offset belongs to. The pool getters ask the game
 * interface afresh on each call, and SetQuellothGame must have supplied it first. Nothing is
 * cached here.
 */
#pragma once

// Small readers of game entities shared by the portal's steps: position, type, pools and bits.

#include <cmath>
#include <cstdint>

#include "game/EntityPools.h"
#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "game/Physical.h"
#include "game/RenderWare.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "weaponlib/math/Vector3.h"

namespace ombrix {

// The type is the low three bits; the upper five are masked off, so 0x2B gives 3.
inline std::uint8_t EntityType(const void* e) { return game::ByteAt(e, game::entity::kTypeByte) & 7; }

inline bool IsFlaggedForRemoval(const void* e) {
    return (game::ByteAt(e, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) != 0;
}

inline bool HasBit(const void* e, std::uint32_t offset, std::uint8_t mask) {
    return (game::ByteAt(e, offset) & mask) != 0;
}
inline void SetBit(void* e, std::uint32_t offset, std::uint8_t mask, bool on) {
    std::uint8_t& b = game::ByteAt(e, offset);
    // The reference points into the entity, so this writes game memory, and bits outside the mask
    // keep their value: with mask 0x04, on turns 0x13 into 0x17 and off turns it back.
    b = on ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

// The matrix position, or the placement's when the entity has no matrix.
inline game::RwV3d EntityPositionOf(const void* e) {
    const auto* matrix = game::PointerAt<const game::RwMatrix>(e, game::entity::kMatrix);
    if (matrix != nullptr) return matrix->pos;
    return game::FieldValue<game::RwV3d>(e, game::entity::kPlacementPosition);
}

inline bool IsFiniteV3(const game::RwV3d& v) { return weaponlib::IsFinite(v); }

using weaponlib::Add;
using weaponlib::Cross;
using weaponlib::Dot;
using weaponlib::Length;
using weaponlib::Scale;
using weaponlib::Sub;

inline game::Pool* PedPool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Peds); }
inline game::Pool* VehiclePool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Vehicles); }
inline game::Pool* ObjectPool() { return CurrentQuellothGame().PoolOf(QuellothPoolKind::Objects); }

inline float PedHealth(const void* ped) { return game::FieldValue<float>(ped, game::ped::kHealth); }

}  // namespace ombrix

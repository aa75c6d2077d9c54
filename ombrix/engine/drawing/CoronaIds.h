#pragma once

// The identifiers of the coronas the engine registers each frame. The game merges two coronas of one
// identifier into one, so the Mark II's projectiles and the Zimble Bombs take theirs from two ranges
// under one tag that never meet.

#include <cstddef>
#include <cstdint>

namespace ombrix {

inline constexpr std::uint32_t kEngineCoronaTag = 0x4F4D0000;

// A projectile's corona: the base plus its slot, for at most kProjectileCoronaSlots slots.
inline constexpr std::uint32_t kProjectileCoronaBase = kEngineCoronaTag | 0x2000;
inline constexpr std::uint32_t kProjectileCoronaSlots = 0x100;

// A bomb's corona: the low bits of its serial below the projectiles' range. Bombs live together
// only a few serials apart, so they never share one.
inline constexpr std::uint32_t kBombCoronaSerialMask = 0x1FFF;
static_assert(kBombCoronaSerialMask < (kProjectileCoronaBase & 0xFFFF));

constexpr std::uint32_t ProjectileCoronaId(std::size_t slot) {
    return kProjectileCoronaBase + static_cast<std::uint32_t>(slot);
}
constexpr std::uint32_t BombCoronaId(std::uint32_t serial) { return kEngineCoronaTag | (serial & kBombCoronaSerialMask); }

}  // namespace ombrix

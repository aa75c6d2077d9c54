#pragma once

// The ped routines behind the reload animation and the carry pose: the gun task of the ped's
// intelligence (0x600F70), the held entity, the secondary task, the gun task's own animation calls,
// the bone update, the shoulder correction, a stat and the skin hierarchy lookups. By default the
// player has no gun task, holds nothing and has no skin hierarchy, so the carry pose stays off.

#include <cstdint>

#include "game/Ped.h"

namespace gamehost {

void InstallFakePedTasks();

// The gun task 0x600F70 answers for the player's intelligence (null: none).
void SetPlayerGunTask(game::CTaskSimpleUseGun* task);

inline constexpr std::uint32_t kGetTaskUseGun = 0x600F70;
inline constexpr std::uint32_t kUseGunClearAnim = 0x61E190;
inline constexpr std::uint32_t kUseGunSetMoveAnim = 0x61E3F0;

}  // namespace gamehost

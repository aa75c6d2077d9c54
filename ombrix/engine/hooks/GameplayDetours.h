#pragma once

// The engine's inline-hook objects (one per row of the hook table) and the detour of each row.

#include <cstddef>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "kit/hooks/InlineHook.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"

namespace ombrix {

// The hook object of a row. They live until the module is unloaded while the process goes on.
kit::InlineHook& WeaponHook(std::size_t row);
// The detour the table names for a row.
const void* GameplayDetour(std::size_t row);

std::uint32_t GAME_THISCALL PedSaveDetour(game::CPed* ped);

}  // namespace ombrix

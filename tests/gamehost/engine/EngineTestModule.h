#pragma once

// The exports of the engine's test module (EngineTestModule.dll), as a scenario calls them.

#include <cstdint>

#include "game/RenderWare.h"
#include "weaponlib/records/WeaponRecords.h"

// What reached the Scorvane's shot seam.
struct EngineShotRecord {
    std::uint32_t count;
    std::uint32_t weaponId;
    game::RwV3d origin;
    game::RwV3d direction;
};

using EngineTestStart = int(__cdecl*)(const wchar_t* gameFolder);
using EngineTestEquip = int(__cdecl*)(std::uint32_t index);
using EngineTestHolster = void(__cdecl*)(std::uint32_t index);
using EngineTestGetState = int(__cdecl*)(std::uint32_t index, weaponlib::WeaponStateV1* state);
using EngineTestApplySettings = int(__cdecl*)(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings);
using EngineTestShots = void(__cdecl*)(EngineShotRecord* out);
using EngineTestTrampoline = std::uint32_t(__cdecl*)(std::uint32_t row);

// The Zimble Bomb's world driven directly, as the runtime's update and throw will drive it: one world
// of the module's own, enabled with a 2500 ms dance and no sounds, behind the engine's own seams.
struct EngineZimbleBomb {
    std::uint32_t state;
    std::uint32_t landMs;
    std::uint32_t explodeMs;
    game::RwV3d position;
};
using EngineTestZimbleBegin = void(__cdecl*)();
using EngineTestZimbleThrow = int(__cdecl*)(const game::RwV3d* position, const game::RwV3d* velocity,
                                            std::int32_t ownerHandle, std::uint32_t nowMs);
using EngineTestZimbleUpdate = void(__cdecl*)(std::uint32_t nowMs, float dt);
using EngineTestZimbleBombState = void(__cdecl*)(std::uint32_t slot, EngineZimbleBomb* out);
using EngineTestZimbleClear = void(__cdecl*)();

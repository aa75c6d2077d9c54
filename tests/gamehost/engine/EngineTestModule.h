#pragma once

// The exports of the engine's test module (EngineTestModule.dll), as a scenario calls them.

#include <cstdint>

#include "weaponlib/records/WeaponRecords.h"

using EngineTestStart = int(__cdecl*)(const wchar_t* gameFolder);
using EngineTestEquip = int(__cdecl*)(std::uint32_t index);
using EngineTestHolster = void(__cdecl*)(std::uint32_t index);
using EngineTestGetState = int(__cdecl*)(std::uint32_t index, weaponlib::WeaponStateV1* state);
using EngineTestService = void(__cdecl*)();
using EngineTestNotifyHubMenu = void(__cdecl*)(int open);
using EngineTestApplySettings = int(__cdecl*)(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings);
namespace ombrix {
struct EngineSeams;
}
using EngineTestSeams = ombrix::EngineSeams*(__cdecl*)();
using EngineTestFailParts = void(__cdecl*)();
using EngineTestTrampoline = std::uint32_t(__cdecl*)(std::uint32_t row);
using EngineTestVardelLoad = int(__cdecl*)(const wchar_t* assetsFolder);
using EngineTestVardelLastError = const char*(__cdecl*)();
using EngineTestVardelBind = void(__cdecl*)(std::uint32_t kind);
using EngineTestVardelFire = int(__cdecl*)(std::uint32_t kind, const game::RwV3d* muzzle, const game::RwV3d* direction,
                                           std::int32_t owner, std::uint32_t now, const game::RwV3d* cameraOrigin,
                                           const game::RwV3d* cameraDirection);
using EngineTestVardelUpdate = void(__cdecl*)(std::uint32_t now, float dt);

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

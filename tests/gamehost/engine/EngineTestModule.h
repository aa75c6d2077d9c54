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
using EngineTestVardelLoad = int(__cdecl*)(const wchar_t* assetsFolder);
using EngineTestVardelLastError = const char*(__cdecl*)();
using EngineTestVardelBind = void(__cdecl*)(std::uint32_t kind);
using EngineTestVardelFire = int(__cdecl*)(std::uint32_t kind, const game::RwV3d* muzzle, const game::RwV3d* direction,
                                           std::int32_t owner, std::uint32_t now, const game::RwV3d* cameraOrigin,
                                           const game::RwV3d* cameraDirection);
using EngineTestVardelUpdate = void(__cdecl*)(std::uint32_t now, float dt);
using EngineTestVardelReset = void(__cdecl*)(int restore);
using EngineTestIsElectricDisabled = int(__cdecl*)(void* vehicle);

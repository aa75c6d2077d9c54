#pragma once

// The exports of the engine's test module (EngineTestModule.dll), as a scenario calls them.

#include <cstdint>

#include "weaponlib/records/WeaponRecords.h"

using EngineTestStart = int(__cdecl*)(const wchar_t* gameFolder);
using EngineTestEquip = int(__cdecl*)(std::uint32_t index);
using EngineTestHolster = void(__cdecl*)(std::uint32_t index);
using EngineTestGetState = int(__cdecl*)(std::uint32_t index, weaponlib::WeaponStateV1* state);
using EngineTestApplySettings = int(__cdecl*)(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings);
using EngineTestTrampoline = std::uint32_t(__cdecl*)(std::uint32_t row);

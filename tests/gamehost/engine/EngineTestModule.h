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
namespace ombrix {
struct EngineSeams;
}
namespace weaponlib {
class SoundBank;
}
using EngineTestSeams = ombrix::EngineSeams*(__cdecl*)();
using EngineTestSilentBank = weaponlib::SoundBank*(__cdecl*)();
using EngineTestTrampoline = std::uint32_t(__cdecl*)(std::uint32_t row);

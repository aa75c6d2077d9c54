#pragma once

// The engine's operations for the hub: start-up, the per-frame update, the state query and the
// settings entry of weapons 2 to 9, audio pause, HUD text, the render callbacks, the menu
// notification and the reset and release operations on the game's events. Equip and holster are
// called on the runtimes (WeaponRuntime::Equip, WeaponRuntime::Holster). All run on the game's
// thread and never let an exception out.

#include <cstdint>
#include <string>

#include "game/Ped.h"
#include "weaponlib/records/WeaponRecords.h"

namespace ombrix {

bool InitializeWeapons(const std::wstring& hubFolder);
bool CheckHookOwner(std::uint32_t target, const std::uint8_t (&expected)[8]);
void ResetWeaponHooksUnlessInstalled();

bool GetWeaponState(std::uint32_t index, weaponlib::WeaponStateV1* state);
bool ApplyWeaponSettings(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings);
void SetWeaponAudioPaused(bool paused);
void UpdateWeapons();
void ResetWeapons();
void ShutdownWeapons();
void ReleaseWeaponResources();
void NotifyHubMenu(bool open);
void DrawWeaponHud(const char* wheelKeyName);
void RenderWeaponWorld();
void RenderVardelVictims();

bool IsPlayerPedUsable(game::CPed* ped);
void LogEngine(const char* text);
// One line "prefix text" appended to "OmbrixWeapons\OmbrixWeapons.log" under hubFolder, which the
// engine and the hub share; nothing when the folder is unset.
void AppendHubLogLine(const std::wstring& hubFolder, const char* prefix, const char* text) noexcept;

}  // namespace ombrix

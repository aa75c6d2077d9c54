#pragma once

// The ten weapons behind one index: the weapon modules' exports, the states table, selection,
// the settings records, saving, and telling everybody when a hub menu opens or closes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/CallingConventions.h"
#include "ombrix/hub/settings/HubSettings.h"
#include "weaponlib/records/WeaponRecords.h"

namespace ombrix {

struct PluginApiV1 {
    int(GAME_CDECL* getState)(weaponlib::WeaponStateV1* out) = nullptr;
    int(GAME_CDECL* equip)(int refill) = nullptr;
    void(GAME_CDECL* holster)() = nullptr;
    void(GAME_CDECL* menu)(int open) = nullptr;
    int(GAME_CDECL* settings)(const weaponlib::WeaponSettingsV1* in) = nullptr;
    void* module = nullptr;  // where the exports were found (game build)
};

inline constexpr const char* kPluginExportNames[5] = {"OmbrixWeapon_GetStateV1", "OmbrixWeapon_EquipV1",
                                                      "OmbrixWeapon_HolsterV1", "OmbrixWeapon_MenuV1",
                                                      "OmbrixWeapon_SettingsV1"};
inline constexpr const wchar_t* kPluginModuleNames[2] = {L"Lumvex.asi", L"VorthenGun.asi"};

extern std::array<PluginApiV1, 2> pluginApis;
extern std::array<weaponlib::WeaponStateV1, kWeaponCount> weaponStates;
extern bool selectingWeapon;

// Fills the five slots through lookup (an export by name, or null), trying "_name" after "name".
// True only when all five were found; the slots keep what was found either way.
using ExportLookup = void* (*)(void* context, const char* name);
bool ResolvePluginExports(PluginApiV1& table, ExportLookup lookup, void* context);

void RefreshWeaponStates();
// Highest (wheel) or lowest (bridge) index 0..9 whose equipped word is set, else -1.
std::int32_t HighestEquippedIndex();
std::int32_t LowestEquippedIndex();

bool SelectWeapon(std::int32_t index, bool refill);
// The hub's export: before the hub has started, a weapon module's own index binds that module
// alone and hands the request to its own equip.
int SelectForExport(int index, int refill);

weaponlib::WeaponSettingsV1 BuildWeaponSettings(const HubSettings& block, std::size_t index);
bool ApplySettings();
void SaveSettings();
std::string_view SaveStatusLine(bool applied, bool saved);

void NotifyMenuState(bool open);
void ReleaseMenuInput();

// The inventory bridge's callbacks.
int GetActiveWeaponIndex();
void HolsterAllWeapons();
bool EquipWeaponIndex(int index);
bool IsSelectingWeapon();

inline constexpr const char* kSelectionRestored = "Selection failed; previous ombrix weapon restored.";
inline constexpr const char* kSelectionNotRestored = "Selection failed; previous ombrix weapon could not be restored.";
inline constexpr const char* kOriginalInventorySelected = "Original inventory selected.";

}  // namespace ombrix

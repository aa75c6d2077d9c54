// The hub's ports in the game: the game's routines and data, the engine's services, the weapon
// modules' binding and the settings writer.

#include <windows.h>

#include <string>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/PlayerInput.h"
#include "ombrix/engine/inventory/InventoryBridge.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/MenuSeams.h"
#include "ombrix/hub/controller/PlayerReady.h"
#include "ombrix/hub/menuhook/MenuInputHook.h"
#include "ombrix/hub/selection/ModuleBinding.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/settings/SettingsFile.h"
#include "ombrix/hub/startup/Plugin.h"
#include "weaponlib/files/AssetFile.h"
#include "weaponlib/guards/HookSiteGuards.h"

namespace ombrix {

namespace {

// Looks up the pad of the player in focus on each call. With no pad the view is empty; otherwise
// its first member points into the pad itself, so a write through it reaches the game.
PadView PlayerPad() {
    const std::int32_t player = game::ReadGame<std::int8_t>(game::kPlayerInFocus);
    game::CPad* pad = game::GetPad(player);
    if (pad == nullptr) return {};
    return {&game::FieldAt<std::uint16_t>(pad, game::pad::kDisablePlayerControls),
            game::ByteAt(pad, game::pad::kControlsLocked)};
}

bool InstallBridge() {
    InventoryBridgeCallbacks callbacks;
    callbacks.getActiveIndex = &GetActiveWeaponIndex;
    callbacks.holsterAll = &HolsterAllWeapons;
    callbacks.equipIndex = &EquipWeaponIndex;
    callbacks.isSelecting = &IsSelectingWeapon;
    callbacks.log = &LogWheel;
    return InstallInventoryBridge(callbacks);
}

// Builds the same path that LoadSettingsAtStart reads, so both must change together or saved
// settings would not be found again. Passing the shared settingsFile lets the writer know that the
// file was refused at load and still needs its copy.
bool WriteSettings(std::string& error) {
    const std::wstring path =
        weaponlib::AssetFilePath(pluginFolder, std::wstring(L"OmbrixWeapons\\") + weaponlib::SettingsFileName());
    return WriteSettingsFile(WindowsSettingsFiles(), path, settings, error, settingsFile);
}

}  // namespace

// Runs in the Plugin constructor once pluginFolder is set and before the settings load, which
// already reports through the menu port. The ports that need the folder read it when called, not
// here.
void InstallGamePorts() {
    HubPorts& p = Ports();
    p.isPlayerReady = &IsPlayerReady;
    p.isGameInFront = &IsGameWindowInFront;
    p.playerPad = &PlayerPad;
    p.gameControlWord = [] {
        return reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(game::kPlayerControlWord));
    };
    p.showHelp = [](const char* text) { game::SetHelpMessage(text, true, false, false); };
    p.log = &LogWheel;
    // One index picks both the API slot and the module name, so the two tables must keep the same
    // weapon order.
    p.bindWeaponModule = [](int index) {
        return BindPluginApi(pluginApis[static_cast<std::size_t>(index)], kPluginModuleNames[index]);
    };
    p.weaponModuleLoaded = [](int index) { return BoundModuleStillLoaded(pluginApis[static_cast<std::size_t>(index)]); };
    p.initializeEngine = [] { return InitializeWeapons(pluginFolder); };
    p.installInventoryBridge = &InstallBridge;
    p.installMenuInput = &InstallMenuInputHook;
    p.getEngineState = &GetWeaponState;
    p.applyEngineSettings = &ApplyWeaponSettings;
    p.engineHooksInstalled = [] { return weaponHooksInstalled; };
    // Does nothing when no weapon is active or the active one is already put away, so calling it
    // twice is harmless.
    p.holsterEngineWeapon = [] {
        if (activeWeaponRuntime != nullptr && activeWeaponRuntime->equipped != 0) activeWeaponRuntime->Holster(true, false);
    };
    // An index without a runtime answers false through the short circuit, and Equip is not called.
    p.equipEngineWeapon = [](std::uint32_t index, bool refill) {
        WeaponRuntime* runtime = RuntimeForIndex(index);
        return runtime != nullptr && runtime->Equip(refill);
    };
    p.notifyEngineMenu = &NotifyHubMenu;
    p.updateEngine = &UpdateWeapons;
    p.writeSettings = &WriteSettings;
    // OnDrawHud calls menu.draw without testing it, so the seams installed here must always supply
    // that function.
    p.menu = InstalledMenuSeams();
}

}  // namespace ombrix

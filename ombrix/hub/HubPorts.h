#pragma once

// Everything the hub's decisions reach outside themselves, as one record of plain functions: the
// game build fills it with the game's and the engine's calls at start-up, the host tests with
// fakes. The decisions (controller, selection, lazy start) call nothing else of the game.

#include <array>
#include <cstdint>
#include <string>

#include "ombrix/hub/settings/HubSettings.h"
#include "weaponlib/records/WeaponRecords.h"

namespace ombrix {

// The player's pad as the menus need it: its control-disable field and its locked byte.
struct PadView {
    std::uint16_t* controls = nullptr;  // null: no pad
    std::uint8_t locked = 0;
};

// Why the menu-input hook is not in place.
enum class MenuInputInstall {
    Installed,
    NotYet,           // wrong version or no executable path: silent, tried again
    NotInGameFolder,  // the hub lies elsewhere than the game's executable
    EntryDiffers,     // the frontend routine is outside the executable or its bytes differ
    Failed,           // an exception; the hook logged it
};

// One frame of input while the settings menu is open: key presses (down now, up at the previous
// poll), keys down, the screen, the pointer's movement in pixels and the mouse wheel (+1 down, -1 up).
struct MenuInputSnapshot {
    std::array<std::uint8_t, 256> pressed{};
    std::array<std::uint8_t, 256> down{};
    float screenWidth = 0, screenHeight = 0;
    float pointerDx = 0, pointerDy = 0;
    std::int32_t wheel = 0;
};

struct MenuInputResult {
    bool changed = false;  // the settings block was modified: save it
    bool close = false;    // the menu wants to close
};

// The settings menu's side, filled by the menu's own code (see MenuSeams.h).
struct MenuSeams {
    // Resets pointer, page, selection and hover for an opening (the pointer at the given point);
    // false when there is no settings menu to open.
    bool (*resetForOpening)(float pointerX, float pointerY);
    MenuInputResult (*handleInput)(const MenuInputSnapshot& snapshot, HubSettings& block);
    void (*setStatusLine)(const char* text);
    // The draw handler after the game's HUD.
    void (*draw)();
};

struct HubPorts {
    bool (*isPlayerReady)();
    bool (*isGameInFront)();
    PadView (*playerPad)();
    // The game's own control word that mirrors the hub's bit (0xBA827C).
    std::uint16_t* (*gameControlWord)();
    void (*showHelp)(const char* text);
    void (*log)(const char* text);  // one "[wheel] " line

    // Lazy start.
    bool (*bindWeaponModule)(int index);  // 0 Lumvex, 1 VorthenGun
    // The module bound for index is still loaded where its exports were found: a modder may unload
    // it during play, and nothing may call into its image after that.
    bool (*weaponModuleLoaded)(int index);
    bool (*initializeEngine)();
    bool (*installInventoryBridge)();
    MenuInputInstall (*installMenuInput)();

    // The engine's services for weapons 2 to 9.
    bool (*getEngineState)(std::uint32_t index, weaponlib::WeaponStateV1* state);
    bool (*applyEngineSettings)(std::uint32_t index, const weaponlib::WeaponSettingsV1* settings);
    bool (*engineHooksInstalled)();
    // Holsters the engine's equipped weapon, giving the previous one back; nothing when none.
    void (*holsterEngineWeapon)();
    bool (*equipEngineWeapon)(std::uint32_t index, bool refill);
    void (*notifyEngineMenu)(bool open);
    void (*updateEngine)();

    // Writes the settings block to the file; error says why not.
    bool (*writeSettings)(std::string& error);

    MenuSeams menu;
};

// Safe stand-ins: nothing ready, nothing bound, nothing written.
HubPorts InertHubPorts();

// The record in use.
HubPorts& Ports();

}  // namespace ombrix

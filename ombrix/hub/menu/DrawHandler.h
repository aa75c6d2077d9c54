#pragma once

// The hub's per-frame drawing after the game's HUD: the settings menu when it is open, else the
// wheel when it is open, else the engine's ammunition line. Whatever it needs of the controller
// and the engine comes in through the seams, so the choice is tested on the host.

#include <functional>
#include <memory>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/menu/SettingsMenuDrawing.h"
#include "ombrix/hub/overlay/Overlay.h"
#include "ombrix/hub/wheel/WeaponWheel.h"

namespace ombrix {

struct DrawFrameState {
    bool settingsMenuOpen = false;
    bool wheelOpen = false;
    float screenWidth = 0, screenHeight = 0;
};

struct DrawHandlerSeams {
    std::function<bool()> isPlayerReady;
    std::function<bool()> isGameWindowInFront;
    std::function<void()> closeMenusNow;                 // closes both menus, gives the controls back
    std::function<void(const char* line)> log;           // one line without prefix
    std::function<void()> loadWheelIcons;
    std::function<void(WheelView& view)> fillWheelView;  // pointer, highlight and the ten slots
    std::function<void(const char* wheelKeyName)> drawWeaponHud;
};

enum class DrawChoice { SettingsMenu, Wheel, WeaponHud, ClosedMenus, Failed };

// Kept across frames: that a failing HUD line was logged, so it is logged once, and the storage a
// menu frame draws through (the batch, made on the first frame that draws, the page and the
// drawing's scratch), so that an open menu allocates nothing frame after frame.
struct DrawHandlerMemory {
    bool hudFailureLogged = false;
    std::unique_ptr<OverlayBatch> batch;
    MenuPageView menuView;
    MenuDrawScratch menuScratch;
};

inline constexpr const char* kSettingsDrawFailed = "Settings drawing error; menu closed.";
inline constexpr const char* kWheelDrawFailed = "Wheel drawing error; wheel closed.";
inline constexpr const char* kHudDrawFailed = "HUD ammunition drawing error.";
inline constexpr const char* kNoScreenMenusClosed = "Menus closed: the game's screen size is not usable.";

// Never throws.
DrawChoice RunDrawHandler(const DrawFrameState& frame, const SettingsMenu& menu, const HubSettings& block,
                          const OverlayBackend& backend, const DrawHandlerSeams& seams, DrawHandlerMemory& memory);

}  // namespace ombrix

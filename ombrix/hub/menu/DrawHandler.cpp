/*
 * Chooses what to draw in a frame: the settings menu, the wheel, or the weapon HUD when neither is
 * open. Exceptions are caught here, and the returned DrawChoice tells the outcome. A failing menu
 * or wheel is closed, whereas a failing HUD is only logged, once per DrawHandlerMemory.
 */
#include "ombrix/hub/menu/DrawHandler.h"

#include <cmath>
#include <memory>

#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/menu/SettingsMenuDrawing.h"

namespace ombrix {

namespace {

bool UsableScreen(const DrawFrameState& frame) {
    return std::isfinite(frame.screenWidth) && std::isfinite(frame.screenHeight) && frame.screenWidth > 0.0f &&
           frame.screenHeight > 0.0f;
}

// Closing after a failure must not throw either: this runs inside the game's drawing.
void CloseAndLog(const DrawHandlerSeams& seams, const char* line) {
    // Closing comes first, so a log call that throws still leaves the menus closed.
    try {
        seams.closeMenusNow();
        seams.log(line);
    } catch (...) {
    }
}

}  // namespace

DrawChoice RunDrawHandler(const DrawFrameState& frame, const SettingsMenu& menu, const HubSettings& block,
                          const OverlayBackend& backend, const DrawHandlerSeams& seams, DrawHandlerMemory& memory) {
    const bool menuOpen = frame.settingsMenuOpen;
    if (menuOpen || frame.wheelOpen) {
        // Chosen outside the try block so that the handler below can name what failed.
        const char* failure = menuOpen ? kSettingsDrawFailed : kWheelDrawFailed;
        try {
            if (!seams.isPlayerReady() || !seams.isGameWindowInFront()) {
                seams.closeMenusNow();
                return DrawChoice::ClosedMenus;
            }
            // A menu that cannot be drawn must not keep holding the player's controls.
            if (!UsableScreen(frame)) {
                CloseAndLog(seams, kNoScreenMenusClosed);
                return DrawChoice::ClosedMenus;
            }
            // Created at the first menu or wheel drawing and reused afterwards, so it must be
            // reset before each use.
            if (!memory.batch) memory.batch.reset(new OverlayBatch);
            OverlayBatch* const batch = memory.batch.get();
            ResetOverlayBatch(*batch, backend);
            // The settings menu wins if both flags are set.
            if (menuOpen) {
                menu.BuildPage(memory.menuView, block, frame.screenWidth, frame.screenHeight);
                DrawSettingsMenu(memory.menuView, *batch, memory.menuScratch);
                return DrawChoice::SettingsMenu;
            }
            seams.loadWheelIcons();
            WheelView view;
            view.screenWidth = frame.screenWidth;
            view.screenHeight = frame.screenHeight;
            seams.fillWheelView(view);
            DrawWeaponWheel(view, *batch);
            return DrawChoice::Wheel;
        } catch (...) {
            CloseAndLog(seams, failure);
            return DrawChoice::Failed;
        }
    }
    try {
        const std::string keyName = KeyDisplayName(block.wheelKey);
        seams.drawWeaponHud(keyName.c_str());
        return DrawChoice::WeaponHud;
    } catch (...) {
        if (!memory.hudFailureLogged) {
            // Set before logging, so a log call that throws is not repeated every frame.
            memory.hudFailureLogged = true;
            try {
                seams.log(kHudDrawFailed);
            } catch (...) {
            }
        }
        return DrawChoice::Failed;
    }
}

}  // namespace ombrix

// Stand-in for the settings menu until its code lands: the typed word opens nothing, and the draw
// handler draws the wheel when it is open, else the engine's HUD line. Drop this file when the
// menu provides InstalledMenuSeams.

#include <cstdio>

#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/hub/MenuSeams.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/overlay/GameOverlay.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/startup/Plugin.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "ombrix/hub/wheel/WheelIcons.h"

namespace ombrix {

namespace {

OverlayBatch wheelBatch;

void DrawWheelOrHud() {
    if (wheelOpen) {
        if (!Ports().isPlayerReady() || !Ports().isGameInFront()) {
            CloseMenusNow();
            return;
        }
        LoadWheelIcons(pluginFolder, &LogWheel);
        const ScreenSize screen = ReadGameScreenSize();
        WheelView view;
        view.screenWidth = screen.width;
        view.screenHeight = screen.height;
        view.pointerX = wheelPointerX;
        view.pointerY = wheelPointerY;
        view.highlight = wheelHighlight;
        for (std::size_t i = 0; i < kWeaponCount; ++i) {
            view.slots[i] = MakeWheelSlotView(weaponStates[i], i < wheelIconRasters.size() ? wheelIconRasters[i] : 0);
        }
        ResetOverlayBatch(wheelBatch, GameOverlayBackend());
        DrawWeaponWheel(view, wheelBatch);
        return;
    }
    char key[16];
    const std::uint32_t k = settings.wheelKey;
    if (k >= 0x70 && k <= 0x87) std::snprintf(key, sizeof key, "F%u", static_cast<unsigned>(k - 0x6F));
    else if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) std::snprintf(key, sizeof key, "%c", static_cast<char>(k));
    else std::snprintf(key, sizeof key, "KEY %u", static_cast<unsigned>(k));
    DrawWeaponHud(key);
}

}  // namespace

MenuSeams InstalledMenuSeams() {
    MenuSeams seams{};
    seams.resetForOpening = [](float, float) { return false; };
    seams.handleInput = [](const MenuInputSnapshot&, HubSettings&) { return MenuInputResult{}; };
    seams.setStatusLine = [](const char*) {};
    seams.draw = &DrawWheelOrHud;
    return seams;
}

}  // namespace ombrix

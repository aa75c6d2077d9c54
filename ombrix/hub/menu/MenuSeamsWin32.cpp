// The settings menu as the hub's controller and draw handler reach it in the game.

#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/WeaponEngine.h"
#include "ombrix/hub/MenuSeams.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/controller/PlayerReady.h"
#include "ombrix/hub/menu/DrawHandler.h"
#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/overlay/GameOverlay.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/startup/Plugin.h"
#include "ombrix/hub/wheel/WheelIcons.h"

namespace ombrix {

namespace {

// One instance serves all frames, so drawing must not be entered again while a draw is running.
DrawHandlerMemory drawMemory;

void FillWheelView(WheelView& view) {
    view.pointerX = Controller().wheelPointerX;
    view.pointerY = Controller().wheelPointerY;
    view.highlight = Controller().wheelHighlight;
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        // A slot without a raster in the list gets 0 instead of a read past the list's end.
        view.slots[i] = MakeWheelSlotView(weaponStates[i], i < wheelIconRasters.size() ? wheelIconRasters[i] : 0);
    }
}

const DrawHandlerSeams& GameDrawSeams() {
    // Built on the first draw and then reused, so the function objects are not created anew each
    // frame.
    static const DrawHandlerSeams seams{
        &IsPlayerReady,
        &IsGameWindowInFront,
        &CloseMenusNow,
        &LogWheel,
        [] { LoadWheelIcons(pluginFolder, &LogWheel); },
        &FillWheelView,
        &DrawWeaponHud,
    };
    return seams;
}

}  // namespace

void OnDraw() {
    // RunDrawHandler itself does not throw, but the calls that prepare its arguments stand outside
    // that promise; an exception from them costs this frame's drawing and goes no further.
    try {
        const ScreenSize screen = ReadGameScreenSize();
        // The values are matched by position, so they must follow the field order of
        // DrawFrameState.
        const DrawFrameState frame{Controller().settingsMenuOpen, Controller().wheelOpen, screen.width, screen.height};
        RunDrawHandler(frame, settingsMenu, settings, GameOverlayBackend(), GameDrawSeams(), drawMemory);
    } catch (...) {
    }
}

// The lambdas capture nothing and all act on the one global menu, so the returned seams may be
// copied freely.
MenuSeams InstalledMenuSeams() {
    MenuSeams seams{};
    seams.resetForOpening = [](float x, float y) {
        settingsMenu.OpenAt(x, y);
        return true;
    };
    seams.handleInput = [](const MenuInputSnapshot& snapshot, HubSettings& block) {
        MenuInputResult result;
        // The lookup in the game's control table serves as the conflict test for a newly captured
        // wheel key.
        settingsMenu.HandleInput(result, snapshot, block, &FindGameControlForKey);
        return result;
    };
    // A null pointer becomes an empty status, because a string_view must not be built from null.
    seams.setStatusLine = [](const char* text) { settingsMenu.SetStatus(text != nullptr ? text : ""); };
    seams.draw = &OnDraw;
    return seams;
}

}  // namespace ombrix

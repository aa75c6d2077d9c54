/*
 * Turns each frame's input into opening, steering and closing the weapon wheel or the settings
 * menu, once the lazy start has succeeded. RunControllerFrame works out fresh key presses, retries
 * RunLazyStart until hubInitialized is set, then serves the open menu, a typed word or the wheel.
 * Opening takes the pad's controls by setting kHubControlBit. A deferred close keeps them until
 * the menu keys are up, while a lost focus or an unready player gives them back at once.
 */
#include "ombrix/hub/controller/Controller.h"

#include <cstring>

#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/controller/TypedWord.h"
#include "ombrix/hub/controller/WheelInput.h"
#include "ombrix/hub/selection/WeaponSelection.h"

namespace ombrix {

namespace {
// All that the controller keeps between frames, in one place.
ControllerState controller;
}  // namespace

ControllerState& Controller() { return controller; }

namespace {

constexpr std::uint32_t kFailureLineLimit = 3;

// Counts one failed attempt; true when its line may still be written.
bool CountFailure() { return controller.initFailureLines++ < kFailureLineLimit; }

bool AskModulesForState() {
    for (const PluginApiV1& api : pluginApis) {
        // The record carries its size and version for the module to check. One module that fails
        // or reports itself unavailable ends this attempt.
        weaponlib::WeaponStateV1 state{weaponlib::kWeaponStateV1Size, weaponlib::kRecordVersion1, 0, 0, 0, 0, 0, 0, 0, 0};
        if (api.getState(&state) == 0 || state.available == 0) return false;
    }
    return true;
}

void LogMenuInputRefusal(MenuInputInstall result) {
    // The cause stays the same on every attempt: it is told once.
    const char* cause = result == MenuInputInstall::NotInGameFolder ? kMenuInputNotInGameFolder
                        : result == MenuInputInstall::EntryDiffers  ? kMenuInputEntryDiffers
                                                                    : nullptr;
    if (cause != nullptr && !controller.menuInputRefusalLogged) {
        controller.menuInputRefusalLogged = true;
        Ports().log(cause);
    }
}

// Takes the pad's controls for a menu: a free field, or the one the hub already holds.
bool TakeControls(std::uint16_t* field) {
    // First taking: a field with any bit set is already disabled by someone else and is refused. A
    // free field goes from 0 to 0x4000.
    if (controller.lockedPadControls == nullptr) {
        if (*field != 0) return false;
        controller.lockedPadControls = field;
        *field = static_cast<std::uint16_t>(*field | kHubControlBit);
        return true;
    }
    // Already held, as when the settings menu takes over from the wheel: accepted for the same pad
    // field only.
    return controller.lockedPadControls == field;
}

// While one of these keys is down a pending release waits, so the click or Enter that chose a
// weapon does not also act in the game.
bool AnyMenuKeyDown(const FrameInput& input, std::uint32_t wheelKey) {
    const std::uint8_t keys[] = {kKeyLeftButton, kKeyEnter, kKeyEscape, kKeySpace};
    for (std::uint8_t k : keys) {
        if (input.down[k] != 0) return true;
    }
    return wheelKey < 256 && input.down[wheelKey] != 0;
}

void OpenSettingsMenu(const FrameInput& input) {
    const PadView pad = Ports().playerPad();
    if (!controller.hubInitialized || !Ports().isGameInFront() || pad.controls == nullptr) return;
    // The hub's own bit is masked out so that the menu can follow an open wheel or a pending
    // release: 0x4000 passes, 0x4001 does not.
    if ((*pad.controls & ~kHubControlBit) != 0 || pad.locked != 0) return;
    if (!Ports().menu.resetForOpening(input.screenWidth * 0.5f, input.screenHeight * 0.5f)) return;
    if (!TakeControls(pad.controls)) return;
    controller.wheelOpen = false;
    controller.inputReleasePending = false;
    controller.settingsMenuOpen = true;
    NotifyMenuState(true);
    Ports().log("Ombrix Weapons settings opened.");
}

void OpenWheel() {
    // Also the case while a release is pending, so the wheel cannot reopen before the keys of the
    // last close are up.
    if (controller.lockedPadControls != nullptr) return;
    const PadView pad = Ports().playerPad();
    if (!controller.hubInitialized || !Ports().isPlayerReady() || !Ports().isGameInFront() || pad.controls == nullptr ||
        *pad.controls != 0 || pad.locked != 0) {
        return;
    }
    RefreshWeaponStates();
    controller.wheelHighlight = HighestEquippedIndex();
    // Pointer and highlight must start in agreement, or the first mouse movement would continue
    // from an old position and jump to another segment.
    const WheelPoint start = WheelPointerForHighlight(controller.wheelHighlight);
    controller.wheelPointerX = start.x;
    controller.wheelPointerY = start.y;
    if (!TakeControls(pad.controls)) return;
    controller.wheelOpen = true;
    controller.inputReleasePending = false;
    NotifyMenuState(true);
    Ports().log("Weapon wheel opened.");
}

void RunWheel(const FrameInput& input, const std::array<std::uint8_t, 256>& pressed) {
    const std::uint32_t wheelKey = settings.wheelKey;
    if (Ports().isGameInFront() && wheelKey < 256 && pressed[wheelKey] != 0) {
        if (controller.wheelOpen) {
            CloseMenusDeferred();
        } else {
            OpenWheel();
        }
    }
    if (!controller.wheelOpen) return;
    if (pressed[kKeyEscape] != 0 || pressed[kKeyRightButton] != 0) {
        CloseMenusDeferred();
        return;
    }
    WheelPoint pointer{controller.wheelPointerX, controller.wheelPointerY};
    std::int32_t highlight = controller.wheelHighlight;
    // The pointer sets the highlight only in frames where it moved, so a resting mouse does not
    // undo a choice made by step or digit key.
    if (MoveWheelPointer(pointer, input.mouseX, input.mouseY, input.screenWidth, input.screenHeight,
                         settings.invertY != 0)) {
        controller.wheelPointerX = pointer.x;
        controller.wheelPointerY = pointer.y;
        highlight = HighlightFromPointer(pointer, highlight);
    }
    int step = 0;
    // Virtual keys 39 and 40 are right and down, 37 and 38 left and up. If both directions come in
    // one frame, the second line wins.
    if (pressed[39] || pressed[40] || input.wheelDown) step = 1;
    if (pressed[37] || pressed[38] || input.wheelUp) step = -1;
    highlight = StepHighlight(highlight, step);
    // Keys 1 to 9 give indexes 0 to 8 and override pointer and step. Index 9 is reached by pointer
    // or by stepping.
    for (int i = 0; i < 9; ++i) {
        if (pressed['1' + i] != 0) highlight = i;
    }
    if (pressed['0'] != 0) highlight = -1;
    controller.wheelHighlight = highlight;
    RefreshWeaponStates();
    if (pressed[kKeyLeftButton] != 0 || pressed[kKeyEnter] != 0) {
        const std::int32_t index = controller.wheelHighlight < 0 ? -1 : controller.wheelHighlight;
        CloseMenusDeferred();
        if (!SelectWeapon(index, false)) Ports().showHelp(kWeaponUnavailableHelp);
    }
}

MenuInputSnapshot BuildSnapshot(const FrameInput& input, const std::array<std::uint8_t, 256>& pressed) {
    MenuInputSnapshot snapshot{};
    snapshot.pressed = pressed;
    snapshot.down = input.down;
    snapshot.screenWidth = input.screenWidth;
    snapshot.screenHeight = input.screenHeight;
    snapshot.pointerDx = input.mouseX * 2.5f;
    snapshot.pointerDy = input.mouseY * 2.5f * (settings.invertY != 0 ? 1.0f : -1.0f);
    snapshot.wheel = (input.wheelDown ? 1 : 0) - (input.wheelUp ? 1 : 0);
    return snapshot;
}

bool TypedSettingsWord(const FrameInput& input, const std::array<std::uint8_t, 256>& pressed, bool front, bool ready) {
    bool typed = false;
    std::array<std::uint8_t, 30>& copy = controller.cheatBufferCopy;
    // Searched only after a change, or a word left standing in the buffer would ask for the menu
    // every frame. The copy is refreshed even when the menu cannot open now, so that word is not
    // acted on later.
    if (input.cheatBuffer != nullptr && std::memcmp(input.cheatBuffer, copy.data(), copy.size()) != 0) {
        std::memcpy(copy.data(), input.cheatBuffer, copy.size());
        if (CheatBufferHoldsSettingsWord(copy.data())) {
            typed = true;
            controller.typedLetters.letters.clear();
        }
    }
    if (front && ready && !controller.settingsMenuOpen) {
        for (int k = 'A'; k <= 'Z'; ++k) {
            if (pressed[static_cast<std::size_t>(k)] != 0) {
                // The call stands left of the || so that each pressed letter is fed even after a
                // match.
                typed = DetectTypedWord(controller.typedLetters, static_cast<std::uint8_t>(k), input.tickMs) || typed;
            }
        }
    } else {
        controller.typedLetters.letters.clear();
    }
    return typed;
}

}  // namespace

void ResetControllerState() {
    controller = ControllerState{};
}

// The first failing step ends the attempt and the next frame begins again at the top, so steps
// that had already succeeded are called again.
bool RunLazyStart() {
    HubPorts& ports = Ports();
    if (!ports.isPlayerReady()) return false;
    if (!ports.bindWeaponModule(0) || !ports.bindWeaponModule(1)) {
        if (controller.initFailureLines++ == 0) ports.log(kWaitingForModules);
        return false;
    }
    if (!AskModulesForState()) return false;
    if (!ports.initializeEngine()) {
        if (CountFailure()) ports.log(kEngineNotReady);
        return false;
    }
    if (!ports.installInventoryBridge()) {
        if (CountFailure()) ports.log(kInventoryCheckFailed);
        return false;
    }
    if (const MenuInputInstall menuInput = ports.installMenuInput(); menuInput != MenuInputInstall::Installed) {
        // The cause is told even when earlier failures have spent the counted lines.
        LogMenuInputRefusal(menuInput);
        if (CountFailure()) ports.log(kMenuInputCheckFailed);
        return false;
    }
    // From here the start is not repeated: settings that fail to apply cost a log line, not the
    // hub.
    controller.hubInitialized = true;
    if (!ApplySettings()) ports.log(kSettingsNotApplied);
    ports.log(kHubInitialized);
    return true;
}

void CloseMenusNow() {
    controller.settingsMenuOpen = false;
    controller.wheelOpen = false;
    controller.escapeConsumed = false;
    ReleaseMenuInput();
}

void CloseMenusDeferred() {
    controller.settingsMenuOpen = false;
    controller.wheelOpen = false;
    controller.escapeConsumed = false;
    if (controller.lockedPadControls != nullptr) {
        // The modules stay told that a menu is open until the controls go back.
        controller.inputReleasePending = true;
        NotifyMenuState(true);
    } else {
        ReleaseMenuInput();
    }
}

void RecoverFromControllerError() {
    // Deferred, so that keys still down at the error do not reach the game.
    CloseMenusDeferred();
    Ports().log(kControllerError);
}

void RunControllerFrame(const FrameInput& input) {
    HubPorts& ports = Ports();
    std::array<std::uint8_t, 256> pressed{};
    // A press is down now and up at the last poll: a key held for three frames gives 1, 0, 0. The
    // history is updated before the lazy start can return, so a key held through it is no fresh
    // press later.
    for (std::size_t k = 0; k < 256; ++k) {
        const std::uint8_t down = input.down[k] != 0 ? 1 : 0;
        pressed[k] = down != 0 && controller.keyWasDown[k] == 0 ? 1 : 0;
        controller.keyWasDown[k] = down;
    }
    // Replaces the polled Escape: it counts as pressed only if escapeConsumed was set since the
    // last frame, and clearing the flag limits it to one frame.
    pressed[kKeyEscape] = controller.escapeConsumed ? 1 : 0;
    controller.escapeConsumed = false;

    if (!controller.hubInitialized && !RunLazyStart()) return;

    const bool front = ports.isGameInFront();
    const bool ready = ports.isPlayerReady();
    if ((controller.wheelOpen || controller.lockedPadControls != nullptr) && (!ready || !front)) CloseMenusNow();
    // Comes before the input is handled, so a close made in this frame is released in the next one
    // at the earliest.
    if (controller.inputReleasePending && !AnyMenuKeyDown(input, settings.wheelKey)) ReleaseMenuInput();
    const bool typed = TypedSettingsWord(input, pressed, front, ready);

    if (front && ready && controller.settingsMenuOpen) {
        const MenuInputResult result = ports.menu.handleInput(BuildSnapshot(input, pressed), settings);
        if (result.changed) SaveSettings();
        if (result.close) CloseMenusDeferred();
    } else if (front && ready && typed) {
        OpenSettingsMenu(input);
    } else {
        RunWheel(input, pressed);
    }
    ports.updateEngine();
}

}  // namespace ombrix

#pragma once

// The hub's frame: keys, typed words, the lazy start, the settings menu's input, the weapon wheel,
// giving the controls back, then the engine's update. The game build reads one FrameInput from
// the game and runs the frame; the tests hand in their own.

#include <array>
#include <cstdint>

namespace ombrix {

struct FrameInput {
    std::array<std::uint8_t, 256> down{};  // 1 for each virtual key down at this poll
    const std::uint8_t* cheatBuffer = nullptr;  // the game's 30 typed bytes, or null
    float mouseX = 0, mouseY = 0;
    bool wheelDown = false, wheelUp = false;
    float screenWidth = 0, screenHeight = 0;
    std::uint32_t tickMs = 0;
};

inline constexpr std::uint8_t kKeyLeftButton = 1;
inline constexpr std::uint8_t kKeyRightButton = 2;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;
inline constexpr std::uint8_t kKeySpace = 32;

inline constexpr const char* kWaitingForModules = "Waiting for matching Lumvex and VorthenGun coordination APIs.";
inline constexpr const char* kEngineNotReady = "New weapon engine not ready.";
inline constexpr const char* kInventoryCheckFailed = "Inventory compatibility check failed; wheel remains disabled.";
inline constexpr const char* kMenuInputCheckFailed = "Menu input compatibility check failed; wheel remains disabled.";
inline constexpr const char* kMenuInputNotInGameFolder =
    "Menu input refused: the hub is not in the game's folder; menus remain disabled.";
inline constexpr const char* kMenuInputEntryDiffers = "Menu input refused: frontend entry differs; menus remain disabled.";
inline constexpr const char* kSettingsNotApplied = "Some settings could not be applied.";
inline constexpr const char* kHubInitialized = "Ten-weapon controller and settings initialized.";
inline constexpr const char* kWeaponUnavailableHelp = "Weapon unavailable. Check OmbrixWeapons/OmbrixWeapons.log.";
inline constexpr const char* kControllerError = "Settings/controller input error; menu closed.";

void RunControllerFrame(const FrameInput& input);
// The game build: polls the keys and reads the game, then runs the frame.
void UpdateController();

// One attempt of the lazy start; true when the hub is initialised now.
bool RunLazyStart();

void CloseMenusNow();
void CloseMenusDeferred();
// What the frame handler does when the frame threw.
void RecoverFromControllerError();

}  // namespace ombrix

#pragma once

// The controller's state, shared with the selection, the menu-input hook and the drawing, as it is
// at load until the first frame. Game thread only.

#include <array>
#include <cstdint>

#include "ombrix/hub/controller/TypedWord.h"

namespace ombrix {

// Everything the controller keeps between frames.
struct ControllerState {
    bool hubInitialized = false;
    std::uint32_t initFailureLines = 0;
    std::array<std::uint8_t, 256> keyWasDown{};
    bool escapeConsumed = false;
    bool escapeLatched = false;
    bool settingsMenuOpen = false;
    bool wheelOpen = false;
    // The pad's control-disable field in which the hub set its bit, or null.
    std::uint16_t* lockedPadControls = nullptr;
    bool inputReleasePending = false;
    std::int32_t wheelHighlight = -1;
    float wheelPointerX = 0;
    float wheelPointerY = 0;
    std::array<std::uint8_t, 30> cheatBufferCopy{};
    TypedLetters typedLetters;
    bool menuInputRefusalLogged = false;
};

// The one controller state of the module.
ControllerState& Controller();

inline constexpr std::uint16_t kHubControlBit = 0x4000;

// Back to the state at load (tests, and nothing else).
void ResetControllerState();

}  // namespace ombrix

#pragma once

// The controller's state, shared with the selection, the menu-input hook and the drawing: all zero
// at load. Game thread only.

#include <array>
#include <cstdint>

namespace ombrix {

extern bool hubInitialized;
extern std::uint32_t initFailureLines;
extern std::array<std::uint8_t, 256> keyWasDown;
extern bool escapeConsumed;
extern bool escapeLatched;
extern bool settingsMenuOpen;
extern bool wheelOpen;
// The pad's control-disable field in which the hub set its bit, or null.
extern std::uint16_t* lockedPadControls;
extern bool inputReleasePending;
extern std::int32_t wheelHighlight;
extern float wheelPointerX;
extern float wheelPointerY;
extern std::array<std::uint8_t, 30> cheatBufferCopy;

inline constexpr std::uint16_t kHubControlBit = 0x4000;

// Back to the state at load (tests, and nothing else).
void ResetControllerState();

}  // namespace ombrix

#pragma once

// Names of virtual keys for the menu and the HUD hint, and the test whether a key is bound to one
// of the game's own controls.

#include <cstdint>
#include <string>

namespace ombrix {

// The keyboard layout's name of a key, or empty; the game build sets it to LayoutKeyName.
using KeyNameSource = std::string (*)(std::uint32_t virtualKey);
extern KeyNameSource keyNameSource;

std::string KeyDisplayName(std::uint32_t virtualKey);

// The game's key code for a virtual key; charOf gives a key's character (MapVirtualKeyA type 2),
// used for the keys the table does not list. 0 when the game has no code for it.
std::uint32_t GameKeyCode(std::uint32_t virtualKey, std::uint32_t (*charOf)(std::uint32_t virtualKey));

inline constexpr std::uint32_t kGameControlActions = 59;
inline constexpr std::uint32_t kGameControlStride = 32;  // two keyboard bindings of 8 bytes lead each action
inline constexpr std::uint32_t kGameControlNameBytes = 40;

struct GameControlTables {
    const std::uint8_t* bindings;  // kGameControlActions x kGameControlStride
    const char* names;             // kGameControlActions x kGameControlNameBytes, underscores between words
    std::uint32_t (*charOf)(std::uint32_t virtualKey);
};

// "Assigned GTA control: " and the action's name for the first action bound to the key, else empty.
std::string FindControlForKey(const GameControlTables& tables, std::uint32_t virtualKey);

// The game side (KeyNamesWin32.cpp).
std::string LayoutKeyName(std::uint32_t virtualKey);
std::string FindGameControlForKey(std::uint32_t virtualKey);

}  // namespace ombrix

#pragma once

// The game's control bindings and their action names, as the settings menu reads them to warn of
// a key that already has a use.

#include <cstdint>

namespace game {

// 59 actions of 32 bytes; each begins with its two keyboard bindings (a 32-bit key code and 4
// further bytes each). Letters and digits are their characters, other keys count from 1001.
inline constexpr std::uint32_t kControlBindings = 0xB70D08;
// The actions' names in the same order, 40 bytes each, underscores between words.
inline constexpr std::uint32_t kControlActionNames = 0xB703BC;

}  // namespace game

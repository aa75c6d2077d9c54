#pragma once

// The game's frontend (pause menu) routine that runs once per frame and reacts to Escape.

#include <cstdint>

namespace game {

inline constexpr std::uint32_t kFrontendObject = 0xBA6748;
inline constexpr std::uint32_t kFrontendProcess = 0x57B440;  // a method of the frontend object
inline constexpr std::uint8_t kFrontendProcessBytes[6] = {0x56, 0x8B, 0xF1, 0x8A, 0x46, 0x5C};
inline constexpr std::uint32_t kFrontendMenuActive = 0x5C;   // uint8 in the frontend object

}  // namespace game

#pragma once

// What the game reads of the player's keyboard and mouse each frame: its two keyboard-state
// records, the mouse movement and wheel flags, and the control word the game keeps beside the pad's.

#include <cstdint>

namespace game {

inline constexpr std::uint32_t kKeyboardStateNew = 0xB73190;  // the record the frontend reads this frame
inline constexpr std::uint32_t kKeyboardStateOld = 0xB72F20;
inline constexpr std::uint32_t kKeyboardEscape = 0x218;       // int16 in each record

inline constexpr std::uint32_t kMouseMoveX = 0xB73424;  // float, this frame's movement
inline constexpr std::uint32_t kMouseMoveY = 0xB73428;  // float
inline constexpr std::uint32_t kMouseWheelUp = 0xB7341B;    // uint8
inline constexpr std::uint32_t kMouseWheelDown = 0xB7341C;  // uint8

// A 16-bit word of disabled controls that mirrors the hub's bit in the pad's field.
inline constexpr std::uint32_t kPlayerControlWord = 0xBA827C;

}  // namespace game

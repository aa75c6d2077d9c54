#pragma once

// Game-wide state that the weapons read each frame: the clock, the pause and menu bytes, the
// bytes that mean the player is not in free play, the local player's index and pad, the typed-cheat
// buffer and the screen size.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Frontend.h"

namespace game {

struct CPad;

inline constexpr std::uint32_t kGameClockMs = 0xB7CB84;         // uint32, the game's millisecond clock
inline constexpr std::uint32_t kCurrentArea = 0xB72914;         // int32, the interior area shown
inline constexpr std::uint32_t kUserPause = 0xB7CB48;           // uint8
inline constexpr std::uint32_t kCodePause = 0xB7CB49;           // uint8
inline constexpr std::uint32_t kFrontEndMenuActive = kFrontendObject + kFrontendMenuActive;  // uint8, the game's own menu is up
inline constexpr std::uint32_t kPlayBlockingByteA = 0xB5F851;   // uint8
inline constexpr std::uint32_t kPlayBlockingByteB = 0xB5F852;   // uint8
inline constexpr std::uint32_t kPlayerInFocus = 0xB7CD74;       // int8, the local player's index
// Per player, a byte that is set while that player is not in free play; 400 bytes a player.
inline constexpr std::uint32_t kPlayerBlockingBytes = 0xB7CE74;
inline constexpr std::uint32_t kPlayerInfoSize = 400;
inline constexpr std::uint32_t kCheatBuffer = 0x969110;         // the most recently typed character first
inline constexpr std::uint32_t kCheatBufferLength = 30;
inline constexpr std::uint32_t kScreenWidth = 0xC17044;         // int32
inline constexpr std::uint32_t kScreenHeight = 0xC17048;        // int32

namespace pad {
inline constexpr std::uint32_t kDisablePlayerControls = 0x10E;  // uint16
inline constexpr std::uint32_t kControlsLocked = 0x11B;         // uint8
}  // namespace pad

template <class T>
inline T ReadGame(std::uint32_t address) {
    return *reinterpret_cast<const volatile T*>(static_cast<std::uintptr_t>(address));
}

inline std::uint32_t GameClockMs() { return ReadGame<std::uint32_t>(kGameClockMs); }

inline CPad* GetPad(std::int32_t player) {
    return At<CPad*(GAME_CDECL*)(std::int32_t)>(0x53FB70)(player);
}

// Shows a text in the game's help box.
inline void SetHelpMessage(const char* text, bool quick, bool permanent, bool addToBrief) {
    At<void(GAME_CDECL*)(const char*, bool, bool, bool)>(0x588BE0)(text, quick, permanent, addToBrief);
}

}  // namespace game

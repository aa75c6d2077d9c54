#pragma once

// What a 2D overlay over the HUD touches: RenderWare's render states and immediate 2D primitives
// through the engine instance's device table, the near-screen depth of 2D vertices, the sprite
// routines and the block of game data that the font and sprite code share.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RwDevice.h"

namespace game {

inline constexpr std::uint32_t kNearScreenZ = 0xC80460;  // float
inline constexpr std::uint32_t kRecipNearClip = 0xC80464;  // float
inline constexpr std::uint32_t kOverlayGameBlock = 0xC71A50;  // 80 bytes the font and sprite code share
inline constexpr std::uint32_t kOverlayGameBlockBytes = 80;

// CRect as the game's constructor fills it; its member order is the game's own business.
struct GameRect {
    float storage[4];
};
inline constexpr std::uint32_t kConstructRect = 0x4041C0;  // a method of CRect
inline void ConstructRect(GameRect* rect, float left, float top, float right, float bottom) {
    At<void(GAME_THISCALL*)(GameRect*, float, float, float, float)>(kConstructRect)(rect, left, top, right, bottom);
}
struct GameRgba {
    std::uint8_t r, g, b, a;
};
// Draws the rectangle with the texture raster currently set.
inline constexpr std::uint32_t kDrawTexturedRect = 0x727BE0;
inline void DrawTexturedRect(const GameRect& rect, const GameRgba& colour) {
    At<void(GAME_CDECL*)(const GameRect&, const GameRgba&)>(kDrawTexturedRect)(rect, colour);
}

}  // namespace game

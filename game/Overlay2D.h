#pragma once

// What a 2D overlay over the HUD touches: RenderWare's render states and immediate 2D primitives
// through the engine instance's device table, the near-screen depth of 2D vertices, the sprite
// routines and the block of game data that the font and sprite code share.

#include <cstdint>

#include "game/CallingConventions.h"

namespace game {

inline constexpr std::uint32_t kRwEngineInstance = 0xC97B24;  // RwGlobals*
// RwGlobals: the open device (RwDevice) starts at +0x10; in it the render-state setter at +0x10, the
// getter at +0x14 and the 2D primitive call at +0x20.
inline constexpr std::uint32_t kRwGlobalsDevice = 0x10;
inline constexpr std::uint32_t kRwDeviceRenderStateSet = 0x10;
inline constexpr std::uint32_t kRwDeviceRenderStateGet = 0x14;
inline constexpr std::uint32_t kRwDeviceIm2DRenderPrimitive = 0x20;

inline constexpr std::uint32_t kNearScreenZ = 0xC80460;  // float
inline constexpr std::uint32_t kRecipNearClip = 0xC80464;  // float
inline constexpr std::uint32_t kOverlayGameBlock = 0xC71A50;  // 80 bytes the font and sprite code share
inline constexpr std::uint32_t kOverlayGameBlockBytes = 80;

// Render states (RwRenderState) and values.
inline constexpr std::int32_t rwRENDERSTATETEXTURERASTER = 1;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESS = 2;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESSU = 3;
inline constexpr std::int32_t rwRENDERSTATETEXTUREADDRESSV = 4;
inline constexpr std::int32_t rwRENDERSTATEZTESTENABLE = 6;
inline constexpr std::int32_t rwRENDERSTATEZWRITEENABLE = 8;
inline constexpr std::int32_t rwRENDERSTATETEXTUREFILTER = 9;
inline constexpr std::int32_t rwRENDERSTATESRCBLEND = 10;
inline constexpr std::int32_t rwRENDERSTATEDESTBLEND = 11;
inline constexpr std::int32_t rwRENDERSTATEVERTEXALPHAENABLE = 12;
inline constexpr std::int32_t rwRENDERSTATEFOGENABLE = 14;
inline constexpr std::int32_t rwRENDERSTATECULLMODE = 20;
inline constexpr std::uint32_t rwBLENDSRCALPHA = 5;
inline constexpr std::uint32_t rwBLENDINVSRCALPHA = 6;
inline constexpr std::uint32_t rwCULLMODECULLNONE = 1;
inline constexpr std::uint32_t rwFILTERLINEAR = 2;
inline constexpr std::uint32_t rwTEXTUREADDRESSCLAMP = 3;
inline constexpr std::int32_t rwPRIMTYPETRILIST = 3;

using RwRenderStateSetFunction = std::int32_t(GAME_CDECL*)(std::int32_t state, void* value);
using RwRenderStateGetFunction = std::int32_t(GAME_CDECL*)(std::int32_t state, void* value);
using RwIm2DRenderPrimitiveFunction = std::int32_t(GAME_CDECL*)(std::int32_t type, void* vertices,
                                                                std::int32_t count);

// The device table's entry at offset; null while RenderWare is not up.
template <class Fn>
inline Fn RwDeviceFunction(std::uint32_t offset) {
    const std::uintptr_t globals = *reinterpret_cast<const volatile std::uint32_t*>(
        static_cast<std::uintptr_t>(kRwEngineInstance));
    if (globals == 0) return nullptr;
    return *reinterpret_cast<Fn const*>(globals + kRwGlobalsDevice + offset);
}

// CRect as the game's constructor fills it; its member order is the game's own business.
struct GameRect {
    float storage[4];
};
inline void ConstructRect(GameRect* rect, float left, float top, float right, float bottom) {
    At<void(GAME_THISCALL*)(GameRect*, float, float, float, float)>(0x4041C0)(rect, left, top, right, bottom);
}
struct GameRgba {
    std::uint8_t r, g, b, a;
};
// Draws the rectangle with the texture raster currently set.
inline void DrawTexturedRect(const GameRect& rect, const GameRgba& colour) {
    At<void(GAME_CDECL*)(const GameRect&, const GameRgba&)>(0x727BE0)(rect, colour);
}

}  // namespace game

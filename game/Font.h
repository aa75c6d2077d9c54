#pragma once

// The game's text routines (CFont): the text state is set piece by piece, then a string is printed
// at screen coordinates. Colours are RGBA bytes passed by value as one word, red in the low byte.

#include <cstdint>

#include "game/CallingConventions.h"

namespace game {

inline std::uint32_t PackRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(a) << 24);
}

namespace font {
inline void SetScale(float w, float h) { At<void(GAME_CDECL*)(float, float)>(0x719380)(w, h); }
inline void SetSlant(float s) { At<void(GAME_CDECL*)(float)>(0x719420)(s); }
inline void SetColor(std::uint32_t rgba) { At<void(GAME_CDECL*)(std::uint32_t)>(0x719430)(rgba); }
inline void SetFontStyle(std::int32_t style) { At<void(GAME_CDECL*)(std::int32_t)>(0x719490)(style); }
inline void SetRightJustifyWrap(float wrap) { At<void(GAME_CDECL*)(float)>(0x7194F0)(wrap); }
inline void SetAlphaFade(float alpha) { At<void(GAME_CDECL*)(float)>(0x719500)(alpha); }
inline void SetDropColor(std::uint32_t rgba) { At<void(GAME_CDECL*)(std::uint32_t)>(0x719510)(rgba); }
inline void SetDropShadowPosition(std::int32_t pos) { At<void(GAME_CDECL*)(std::int32_t)>(0x719570)(pos); }
inline void SetEdge(std::int32_t edge) { At<void(GAME_CDECL*)(std::int32_t)>(0x719590)(edge); }
inline void SetProportional(bool on) { At<void(GAME_CDECL*)(bool)>(0x7195B0)(on); }
inline void SetBackground(bool on, bool onlyText) { At<void(GAME_CDECL*)(bool, bool)>(0x7195C0)(on, onlyText); }
inline void SetJustify(bool on) { At<void(GAME_CDECL*)(bool)>(0x719600)(on); }
inline void SetOrientation(std::int32_t alignment) { At<void(GAME_CDECL*)(std::int32_t)>(0x719610)(alignment); }
inline void PrintString(float x, float y, const char* text) {
    At<void(GAME_CDECL*)(float, float, const char*)>(0x71A700)(x, y, text);
}
inline void SetWrapx(float x) { At<void(GAME_CDECL*)(float)>(0x7194D0)(x); }
inline void SetCentreSize(float width) { At<void(GAME_CDECL*)(float)>(0x7194E0)(width); }
inline float GetStringWidth(const char* text, bool full, bool scriptText) {
    return At<float(GAME_CDECL*)(const char*, bool, bool)>(0x71A0E0)(text, full, scriptText);
}
// Draws the texts printed since the last call.
inline void RenderFontBuffer() { At<void(GAME_CDECL*)()>(0x719840)(); }
inline constexpr std::int32_t kAlignRight = 2;

// The text state of the weapons' HUD lines: opaque, upright, proportional, right-aligned, with a
// one-pixel black shadow of the given opacity and an edge; scale and colour are set per line.
inline void SetRightAlignedHudText(std::uint8_t shadowAlpha) {
    SetAlphaFade(255.0f);
    SetSlant(0.0f);
    SetFontStyle(1);
    SetProportional(true);
    SetBackground(false, false);
    SetJustify(false);
    SetDropShadowPosition(1);
    SetDropColor(PackRgba(0, 0, 0, shadowAlpha));
    SetEdge(1);
    SetOrientation(kAlignRight);
    SetRightJustifyWrap(0.0f);
}
}  // namespace font

}  // namespace game

#pragma once

// The engine's HUD ammunition line and key hint for the equipped built-in weapon, and where the
// game's text routines place them on a screen of any size (laid out for 900 lines and scaled).

#include <cstddef>
#include <cstdint>

namespace ombrix {

struct WeaponHudState {
    std::uint32_t id = 0;
    const char* displayName = "";
    bool actionPlaying = false;
    bool infiniteMagazine = false;
    bool infiniteReserve = false;
    std::uint32_t rounds = 0;
    std::uint32_t reserve = 0;
};

inline constexpr std::size_t kAmmoLineCapacity = 120;  // at most 119 characters
inline constexpr std::size_t kKeyHintCapacity = 128;   // at most 127 characters

void FormatAmmoLine(const WeaponHudState& state, char (&out)[kAmmoLineCapacity]);
void FormatKeyHint(const WeaponHudState& state, const char* keyName, char (&out)[kKeyHintCapacity]);

struct HudTextPlacement {
    float scaleX;
    float scaleY;
    float x;
    float y;
};

struct WeaponHudLayout {
    HudTextPlacement ammoLine;
    HudTextPlacement keyHint;
};

WeaponHudLayout ComputeWeaponHudLayout(std::int32_t screenWidth, std::int32_t screenHeight);

}  // namespace ombrix

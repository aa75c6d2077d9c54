#pragma once

// The weapon's ammunition line on the HUD: its text in each state and where it goes on a screen of
// any size (laid out for a 900-pixel-high screen and scaled).

#include <cstdint>
#include <string>

#include "slotweapon/inventory/Magazine.h"
#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

inline constexpr std::size_t kHudLineMaxChars = 99;

std::string HudAmmoLine(const SlotWeaponProfile& profile, const MagazineState& ammo);
const char* HudKeyLine(const SlotWeaponProfile& profile, const MagazineState& ammo);

struct HudLayout {
    float scale;       // screen height / 900
    float x;           // right edge of both lines
    float ammoY;
    float keysY;
    float ammoScaleX, ammoScaleY;
    float keysScaleX, keysScaleY;
};
// False when the screen size is not a usable one (nothing is drawn then).
bool ComputeHudLayout(std::int32_t screenWidth, std::int32_t screenHeight, HudLayout& layout);

}  // namespace slotweapon

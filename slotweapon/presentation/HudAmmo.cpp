/*
 * Chooses the HUD's ammunition and key texts from the magazine's state and scales their layout to
 * the screen. A running reload outranks the no-reload setting, which in turn outranks the kind of
 * reserve. Sizes follow the height alone; the width only places the right edge.
 */
#include "slotweapon/presentation/HudAmmo.h"

#include <cstdio>

namespace slotweapon {

std::string HudAmmoLine(const SlotWeaponProfile& p, const MagazineState& ammo) {
    char line[kHudLineMaxChars + 1];
    if (ammo.reloading) {
        std::snprintf(line, sizeof line, "%s", p.hudReloading);
    } else if (ammo.noReload) {
        if (ammo.infiniteReserve) std::snprintf(line, sizeof line, "%s", p.hudNoReloadInfinite);
        else std::snprintf(line, sizeof line, p.hudNoReloadFinite, ammo.rounds + ammo.reserve);
    } else if (ammo.infiniteReserve) {
        std::snprintf(line, sizeof line, p.hudReloadInfinite, ammo.rounds);
    } else {
        std::snprintf(line, sizeof line, p.hudReloadFinite, ammo.rounds, ammo.reserve);
    }
    return line;
}

const char* HudKeyLine(const SlotWeaponProfile& p, const MagazineState& ammo) {
    return ammo.noReload ? p.hudKeysNoReload : p.hudKeys;
}

bool ComputeHudLayout(std::int32_t width, std::int32_t height, HudLayout& l) {
    if (width <= 0 || height <= 0) return false;
    const float s = static_cast<float>(height) / 900.0f;
    l.scale = s;
    // On a 1920 by 1080 screen the scale is 1.2, which puts the right edge at 1876.8 and the
    // ammunition line at 288.
    l.x = static_cast<float>(width) - 36.0f * s;
    l.ammoY = 240.0f * s;
    l.keysY = 273.0f * s;
    l.ammoScaleX = 0.65f * s;
    l.ammoScaleY = 1.25f * s;
    l.keysScaleX = 0.36f * s;
    l.keysScaleY = 0.74f * s;
    return true;
}

}  // namespace slotweapon

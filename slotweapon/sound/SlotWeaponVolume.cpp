#include "slotweapon/sound/SlotWeaponVolume.h"

#include <algorithm>
#include <cmath>

namespace slotweapon {

std::int32_t SlotWeaponVolume(float gain) {
    if (std::isnan(gain) || gain <= 0.0f) return -10000;
    // In single precision, so that a tenth is exactly -20 dB.
    const float volume = 2000.0f * std::log10(std::clamp(gain, 0.00001f, 1.0f));
    return std::clamp(static_cast<std::int32_t>(volume), -10000, 0);
}

}  // namespace slotweapon

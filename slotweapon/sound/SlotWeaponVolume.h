#pragma once

// The weapon modules' volume law. It differs from the hub's banks below a gain of 0.0001: here
// quiet sounds fade on down to -100 dB instead of cutting to silence.

#include <cstdint>

namespace slotweapon {

// DirectSound volume (hundredths of a decibel, -10000 to 0) for a linear gain: silence for a gain
// of 0 or less or not a number, else 2000 x log10 of the gain clamped to [0.00001, 1], truncated.
std::int32_t SlotWeaponVolume(float gain);

}  // namespace slotweapon

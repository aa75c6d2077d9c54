#pragma once

// The muzzle offset in section "Model" of the module's own settings file: a decimal number per
// axis, clamped to two units either way; anything unreadable keeps the weapon's default.

namespace slotweapon {

inline constexpr float kMuzzleLimit = 2.0f;

// The value of one key's text as the settings file gave it (null or empty: nothing was read).
float ParseModelFloat(const wchar_t* text, float fallback);

}  // namespace slotweapon

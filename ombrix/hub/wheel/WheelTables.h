#pragma once

// The wheel's fixed texts and colours by weapon index.

#include <array>

#include "ombrix/hub/overlay/Overlay.h"
#include "ombrix/hub/settings/HubSettings.h"

namespace ombrix {

// Display names, also written to the log after a selection.
extern const std::array<const char*, kWeaponCount> kWheelWeaponNames;
extern const std::array<const char*, kWeaponCount> kWheelShortLabels;
extern const std::array<const char*, kWeaponCount> kWheelCategories;
extern const std::array<OverlayColour, kWeaponCount> kWheelColours;

inline constexpr int kZimbleBombIndex = 4;

}  // namespace ombrix

#pragma once

// The airborne victims' animation file "vorthen_airborne.ifp": the reload animation's one-animation
// IFP subset under stricter rules of its own (a whole body, 1.6 s, keys rising freely).

#include <cstdint>

#include "weaponlib/reload/ReloadIfp.h"

namespace vorthen {

inline constexpr const char* kAirborneBlockName = "vorthen_air";
inline constexpr const char* kAirborneAnimName = "vorthen_airborne";
inline constexpr std::uint32_t kAirborneDurationMs = 1600;
inline constexpr const char* kInvalidAirborneIfp = "Invalid VorthenGun airborne IFP.";

weaponlib::IfpRules AirborneIfpRules();

const wchar_t* AirborneAnimationPath();

// Sets *error to "Invalid VorthenGun airborne IFP." on entry, to null when every rule holds.
bool ValidateAirborneIfp(const std::uint8_t* data, std::uint32_t size, const char** error);

}  // namespace vorthen

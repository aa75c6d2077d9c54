#pragma once

// The reload and throw animation files: the strict one-animation subset of the game's ANP3 IFP
// format that the weapons accept, checked completely in memory before the game sees a byte of it.

#include <cstdint>

#include "weaponlib/reload/ReloadAnimationBuild.h"

namespace weaponlib {

inline constexpr std::uint32_t kReloadIfpMinBytes = 72;
inline constexpr std::uint32_t kReloadIfpMaxBytes = 1048576;

// Sets *error to the build's invalid-file sentence on entry and to null when every rule holds.
// The block and animation names and the length in ms are the ones the file must carry.
bool ValidateReloadIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                       const char* animName, std::uint32_t durationMs,
                       const ReloadAnimationBuild& build = kHubReloadAnimation);

}  // namespace weaponlib

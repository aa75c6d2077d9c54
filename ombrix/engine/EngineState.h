#pragma once

// The engine's global state: the eight runtimes (index id - 2), the equipped one, and the flags the
// services share. The hub reads only weaponHooksInstalled and activeWeaponRuntime.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ombrix/engine/WeaponRuntime.h"

namespace ombrix {

extern std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount> weaponRuntimes;
extern WeaponRuntime* activeWeaponRuntime;
extern std::uint32_t lastWeaponUpdateMs;
extern bool hubMenuOpen;
extern bool reloadKeyWasDown;
extern bool weaponHooksInstalled;
extern std::filesystem::path weaponBaseFolder;

// The runtime of a weapon index, or null (index outside 2..9 or not built yet).
WeaponRuntime* RuntimeForIndex(std::uint32_t index);

}  // namespace ombrix

/*
 * Defines the engine's shared globals, which start with no runtime built or active.
 */
#include "ombrix/engine/EngineState.h"

namespace ombrix {

std::array<std::unique_ptr<WeaponRuntime>, kEngineWeaponCount> weaponRuntimes;
WeaponRuntime* activeWeaponRuntime = nullptr;
std::uint32_t lastWeaponUpdateMs = 0;
bool hubMenuOpen = false;
bool reloadKeyWasDown = false;
bool weaponHooksInstalled = false;
std::filesystem::path weaponBaseFolder;

WeaponRuntime* RuntimeForIndex(std::uint32_t index) {
    // The range check must come first, since the array access does not check its row.
    return IsEngineWeaponIndex(index) ? weaponRuntimes[EngineRowOf(index)].get() : nullptr;
}

}  // namespace ombrix

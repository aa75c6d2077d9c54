/*
 * Supplies the constant facts of the built-in weapons and finds a row by weapon index.
 */
#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

// Rows must stay in id order without gaps, since EngineRowOf subtracts 2 from the index instead of
// searching: index 5 reads row 3. Values are positional, so a field inserted in the struct needs
// its value at the same place in each row.
const WeaponDescriptor kWeaponDescriptors[kEngineWeaponCount] = {
    {2, L"mark2", "LUMVEX MARK II", 23, 2, 347, 21, 162, 120, 3000, 2000, 1, 0, "wmark2", "wmark2_reload", 3500,
     0.543541f, 0.027504f, 0.121893f},
    {3, L"scorvane", "SCORVANE", 27, 3, 351, 1, 60, 192, 2550, 2550, 1, 0, "wscorvane", "wscorvane_reload", 2550, 0.65f,
     0.02f, 0.12f},
    {4, L"zimble", "ZIMBLE BOMB", 23, 2, 347, 3, 0, 2900, 0, 0, 1, 0, "wzimble", "wzimble_throw", 2900, 0.12f, 0.02f,
     0.08f},
    {5, L"vardel_fire", "VARDEL OF FIRE", 31, 5, 356, 9, 90, 750, 2500, 2000, 1, 0, "wvfire", "wvfire_reload", 2500,
     0.0f, 0.0f, 0.0f},
    {6, L"vardel_ice", "VARDEL OF ICE", 31, 5, 356, 6, 60, 500, 2500, 2000, 1, 0, "wvice", "wvice_reload", 2500, 0.0f,
     0.0f, 0.0f},
    {7, L"vardel_lightning", "VARDEL OF LIGHTNING", 31, 5, 356, 12, 120, 330, 2500, 2000, 1, 0, "wvlight",
     "wvlight_reload", 2500, 0.0f, 0.0f, 0.0f},
    {8, L"vardel_wind", "VARDEL OF WIND", 31, 5, 356, 3, 40, 1000, 3000, 2000, 1, 0, "wvwind", "wvwind_reload", 2500,
     0.0f, 0.0f, 0.0f},
    {9, L"quelloth", "QUELLOTH SERVANT", 31, 5, 356, 1, 9, 540, 2800, 2800, 1, 0, "wquelloth", "wquelloth_reload", 3067,
     0.0f, 0.0f, 0.0f},
};

const WeaponDescriptor* FindWeaponDescriptor(std::uint32_t index) {
    // The range test must come first, because index 0 or 1 minus 2 would wrap to a huge row.
    return IsEngineWeaponIndex(index) ? &kWeaponDescriptors[EngineRowOf(index)] : nullptr;
}

}  // namespace ombrix

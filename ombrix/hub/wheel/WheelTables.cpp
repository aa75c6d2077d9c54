/*
 * Four parallel tables give the wheel its texts and colours, so one weapon's entries must stand at
 * the same position in each. Index 4, for example, yields ZIMBLE BOMB, ZIMBLE, DECOY / TIMED
 * EXPLOSIVE and the colour 247, 91, 88, in step with kZimbleBombIndex. If kWeaponCount grows, a
 * text table left short still compiles and ends in null pointers.
 */
#include "ombrix/hub/wheel/WheelTables.h"

namespace ombrix {

const std::array<const char*, kWeaponCount> kWheelWeaponNames = {
    "LUMVEX",         "VORTHENGUN",    "LUMVEX MARK II",      "SCORVANE",       "ZIMBLE BOMB",
    "VARDEL OF FIRE", "VARDEL OF ICE", "VARDEL OF LIGHTNING", "VARDEL OF WIND", "QUELLOTH SERVANT"};

// Same order as the full names: index 2 shortens LUMVEX MARK II to MARK II.
const std::array<const char*, kWeaponCount> kWheelShortLabels = {
    "LUMVEX", "VORTHEN", "MARK II", "SCORVANE", "ZIMBLE", "FIRE", "ICE", "LIGHTNING", "WIND", "QUELLOTH"};

// Indices 5 to 8 share a prefix and differ in the last word, as their names do.
const std::array<const char*, kWeaponCount> kWheelCategories = {"ENERGY / SPLASH",
                                                                "COMPRESSED AIR",
                                                                "ENERGY / THREE-ROUND BURST",
                                                                "FOUR-BARREL SHOTGUN",
                                                                "DECOY / TIMED EXPLOSIVE",
                                                                "KESTRAM / FIRE",
                                                                "KESTRAM / ICE",
                                                                "KESTRAM / LIGHTNING",
                                                                "KESTRAM / WIND",
                                                                "LIVING WEAPON / GRAVITY VORTEX"};

// The doubled outer braces are needed: with a single pair the first colour would be taken as the
// initialiser of the whole inner array.
const std::array<OverlayColour, kWeaponCount> kWheelColours = {{{91, 255, 138, 255},
                                                                {132, 211, 255, 255},
                                                                {190, 255, 87, 255},
                                                                {239, 183, 113, 255},
                                                                {247, 91, 88, 255},
                                                                {255, 137, 77, 255},
                                                                {117, 218, 255, 255},
                                                                {202, 141, 255, 255},
                                                                {255, 225, 121, 255},
                                                                {187, 109, 255, 255}}};

}  // namespace ombrix

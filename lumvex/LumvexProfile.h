/*
 * Builds one compile-time SlotWeaponProfile, so nothing here is worked out or changed while the
 * game runs. Reload sound times are derived from animation frames, paired with indices into the
 * sound set, and handed to the profile as an array with its count. The shot code takes its
 * magazine capacity and shot interval from such a profile.
 */
#pragma once

// Lumvex's constants for the slot-weapon framework.

#include <iterator>

#include "slotweapon/profile/SlotWeaponProfile.h"
#include "lumvex/LumvexSoundSet.h"

namespace lumvex {


// Frames 14, 40, 72 and 95 of a 119-frame timeline over the three-second reload, rounded to the
// nearest millisecond in integers.
constexpr std::uint32_t CueAtFrame(std::uint32_t frame) { return (frame * 3000 + 59) / 119; }

// The cues fall at 353, 1008, 1815 and 2395 ms, in rising order and inside the reload. For frame
// 14, (42000 + 59) / 119 gives 353. CueAtFrame has the 3000 ms length written into it, so a change
// to reloadLengthMs must be made there too.
inline constexpr slotweapon::ReloadCue kReloadCues[] = {
    {CueAtFrame(14), kReloadOpenSound},
    {CueAtFrame(40), kReloadCellsOutSound},
    {CueAtFrame(72), kReloadCellsInSound},
    {CueAtFrame(95), kReloadCloseSound},
};

// Designated initialisers must keep the order in which SlotWeaponProfile declares its fields. Some
// values belong together: 180 rounds given are a magazine of 20 plus a reserve of 160, and key
// codes 0x76 and 0x52 are F7 and R, which the help and HUD texts spell out.
inline constexpr slotweapon::SlotWeaponProfile kProfile = {
    .productFolder = L"Lumvex",
    .logFileName = L"Lumvex.log",
    .moduleWord = "Lumvex",
    .loadingLine = "Lumvex 1.1.1 loading; %s",
    .startsOnFirstFrame = false,
    .acceptsComposedHooks = false,
    .hasDeviceHandler = false,
    .reservesEffectVertices = true,
    .carrierWeaponType = 23,
    .carrierSlot = 2,
    .carrierModel = 347,
    .roundsGiven = 180,
    .magazineCapacity = 20,
    .fullReserve = 160,
    .reserveWhileInfinite = 160,
    .pickupClipLimit = 17,
    .shotIntervalMs = 330,
    .reloadLengthMs = 3000,
    .reloadOnlyWhenEmpty = false,
    .equipKey = 0x76,
    .reloadKey = 0x52,
    .typedWord = "LUMVEX",
    .hubIndex = 0,
    .defaultMuzzle = {0.489f, 0.02f, 0.1f},
    .muzzleHandBone = 25,
    .cameraAimRange = 180.0f,
    .modelTxd = L"lumvex.txd",
    .modelDff = L"lumvex.dff",
    .hudColour = {105, 255, 125, 255},
    .reloadIfpFile = L"lumvex_reload.ifp",
    .reloadBlock = "lumvex",
    .reloadAnimation = "lumvex_reload",
    .stockWeaponWord = "pistol",
    .equipKeyName = "F7",
    .iconTextureName = "lumvex_icon",
    .ringTextureName = "lumvex_ring",
    .equipHelp = "LUMVEX~n~R: reload    F7: put away~n~Green splash can hurt you at close range.",
    .equipHelpNoReload = "LUMVEX~n~No reload    F7: put away~n~Green splash can hurt you at close range.",
    .hudReloading = "LUMVEX ~w~ RELOADING",
    .hudNoReloadInfinite = "LUMVEX ~w~ INF ~g~ NO RELOAD",
    .hudNoReloadFinite = "LUMVEX ~w~ %u ~g~ NO RELOAD",
    .hudReloadInfinite = "LUMVEX ~w~ %02u ~g~/~w~ INF",
    .hudReloadFinite = "LUMVEX ~w~ %02u ~g~/~w~ %03u",
    .hudKeysNoReload = "F7: PUT AWAY",
    .hudKeys = "R: RELOAD    F7: PUT AWAY",
    .reloadCues = kReloadCues,
    .reloadCueCount = std::size(kReloadCues),
    .cuePhase = slotweapon::CuePhase::WhilePlaying,
    .cancelsReloadWithoutAnimation = false,
    .presentationEndFormat = "Original reload presentation %s.",
    .watchesReloadInSlotSync = false,
    .slotStateRule = slotweapon::SlotStateRule::ReloadAware,
    .playerDrawNeedsCarrierType = false,
    .swapsWeaponModelAux = false,
};

}  // namespace lumvex

/*
 * Fills in one compile-time profile that tells the slot-weapon framework how this weapon behaves:
 * keys, rounds, timings, asset names, HUD texts and reload cues. The cue table names its sounds by
 * their index in the sound set and reaches the profile as a pointer with a count.
 */
#pragma once

// VorthenGun's constants for the slot-weapon framework.

#include <iterator>

#include "slotweapon/profile/SlotWeaponProfile.h"
#include "vorthen/VorthenSoundSet.h"

namespace vorthen {


// The times rise from cue to cue, and the last one equals the profile's reloadLengthMs of 3000, so
// a change to the reload length has to be matched here.
inline constexpr slotweapon::ReloadCue kReloadCues[] = {
    {233, kAmmoHitFloorSound},
    {1550, kReloadSound},
    {3000, kReloadLastShotBeepSound},
};

// The initializers must follow the field order of SlotWeaponProfile or the code does not compile.
// Some values depend on each other: the 14 rounds given are a magazine of 2 plus a reserve of 12,
// and key codes 0x77 and 0x52 are F8 and R, which the help and HUD texts spell out by hand.
inline constexpr slotweapon::SlotWeaponProfile kProfile = {
    .productFolder = L"VorthenGun",
    .logFileName = L"VorthenGun.log",
    .moduleWord = "VorthenGun",
    .loadingLine = "VorthenGun 1.1.2 loading; %s",
    .startsOnFirstFrame = true,
    .acceptsComposedHooks = true,
    .hasDeviceHandler = true,
    .reservesEffectVertices = false,
    .carrierWeaponType = 27,
    .carrierSlot = 3,
    .carrierModel = 351,
    .roundsGiven = 14,
    .magazineCapacity = 2,
    .fullReserve = 12,
    .reserveWhileInfinite = 12,
    .pickupClipLimit = 7,
    .shotIntervalMs = 950,
    .reloadLengthMs = 3000,
    .reloadOnlyWhenEmpty = true,
    .equipKey = 0x77,
    .reloadKey = 0x52,
    .typedWord = "VORTHEN",
    .hubIndex = 1,
    .defaultMuzzle = {0.6807523f, 0.035769057f, 0.2572882f},
    .muzzleHandBone = 24,
    .cameraAimRange = 60.0f,
    .modelTxd = L"vorthengun.txd",
    .modelDff = L"vorthengun.dff",
    .hudColour = {190, 223, 242, 255},
    .reloadIfpFile = L"vorthen_reload.ifp",
    .reloadBlock = "vorthen",
    .reloadAnimation = "vorthen_reload",
    .stockWeaponWord = "shotgun",
    .equipKeyName = "F8",
    .iconTextureName = "vorthen_icon",
    .ringTextureName = nullptr,
    .equipHelp = "VORTHENGUN~n~Empty clip: reload    F8: put away~n~Compressed air throws nearby targets away.",
    .equipHelpNoReload = "VORTHENGUN~n~No reload    F8: put away~n~Compressed air throws nearby targets away.",
    .hudReloading = "VORTHENGUN ~w~ RELOADING",
    .hudNoReloadInfinite = "VORTHENGUN ~w~ INF ~b~ NO RELOAD",
    .hudNoReloadFinite = "VORTHENGUN ~w~ %u ~b~ NO RELOAD",
    .hudReloadInfinite = "VORTHENGUN ~w~ %u ~b~/~w~ INF",
    .hudReloadFinite = "VORTHENGUN ~w~ %u ~b~/~w~ %02u",
    .hudKeysNoReload = "F8: PUT AWAY",
    .hudKeys = "R: RELOAD    F8: PUT AWAY",
    .reloadCues = kReloadCues,
    .reloadCueCount = std::size(kReloadCues),
    .cuePhase = slotweapon::CuePhase::BeforeDrive,
    .cancelsReloadWithoutAnimation = true,
    .presentationEndFormat = "CJ reload presentation %s.",
    .watchesReloadInSlotSync = true,
    .slotStateRule = slotweapon::SlotStateRule::FiringWhileCoolingDown,
    .playerDrawNeedsCarrierType = true,
    .swapsWeaponModelAux = true,
};

}  // namespace vorthen

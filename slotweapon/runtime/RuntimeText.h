#pragma once

// The runtime's log lines and help texts, built from the module's profile so that each module
// speaks of its own weapon, key and files.

#include <cstdint>
#include <string>

#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

// "<status>" or "<status>: <error>" as the status lines give an optional reason.
std::string StatusWithReason(const char* status, const char* error);

std::string EquippedLine(const SlotWeaponProfile& p, const PreviousWeapon& previous);
std::string RestoredLine(const SlotWeaponProfile& p);
inline constexpr const char* kInventoryPreservedLine =
    "Unequipped; player gone or slot replaced, current inventory preserved.";
std::string PreservedRoundsLine(const SlotWeaponProfile& p, std::uint32_t rounds);
std::string SaveNormalizedLine(const SlotWeaponProfile& p);
inline constexpr const char* kCarrierSlotChangedLine = "Carrier weapon slot changed by another mod.";
std::string TypedCommandLine(const SlotWeaponProfile& p, bool alreadyEquipped);
std::string EquipFailedHelp(const SlotWeaponProfile& p);
std::string EquipHelp(const SlotWeaponProfile& p, bool noReload);

// Asset lines name the files as "<product folder>/assets/<file>".
std::string InvalidDictionaryLine(const SlotWeaponProfile& p);
std::string InvalidModelLine(const SlotWeaponProfile& p);
std::string UnrepresentablePathLine(const SlotWeaponProfile& p, const wchar_t* file);
std::string IconTextureLine(const SlotWeaponProfile& p, bool ready);
std::string IconDrawnLine(const SlotWeaponProfile& p, std::int32_t x, std::int32_t y);
inline constexpr const char* kIconLookupUnavailableLine = "Native weapon icon lookup unavailable; HUD left unchanged.";
std::string ModelRenderedLine(const SlotWeaponProfile& p, std::int32_t triangles);
inline constexpr const char* kScopedRenderLine =
    "Scoped CJ weapon model replacement entered CPed::Render (early/SilentPatch path).";
std::string DrawDiagnosticLine(bool pedRenderSeen);

}  // namespace slotweapon

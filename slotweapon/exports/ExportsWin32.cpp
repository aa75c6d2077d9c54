// The five plain functions through which the hub reads, equips, holsters and configures the
// weapon. Each answers at once without a runtime, checks the caller's record before touching it
// and lets nothing it calls throw past it.

#include <cmath>

#include "game/Ped.h"
#include "slotweapon/exports/ExportRecords.h"
#include "slotweapon/runtime/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

bool Runtime::FillState(weaponlib::WeaponStateV1* record) {
    if (!weaponlib::IsFillableStateRequest(record)) return false;
    slotweapon::WeaponStateView view;
    // Nothing of the game is read before the module started (on another executable, never): the
    // asset load is the last test, so a query loads the assets only for a player in free play.
    view.available = ready && !IsPlayBlockedFor(game::FindPlayerPed(-1)) && LoadAssets();
    view.inHands = active && IsCarrierValid() && WeaponDrawApplies(carrier, true);
    view.ammo = ammo;
    view.iconRaster = iconTexture != nullptr
                          ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(game::RwTextureGetRaster(iconTexture)))
                          : 0;
    slotweapon::FillWeaponState(*record, view);
    return true;
}

bool Runtime::ApplySettings(const weaponlib::WeaponSettingsV1* record) {
    if (!slotweapon::IsAcceptableModuleSettings(record)) return false;
    if (record->infiniteMagazine == 1 && !ammo.noReload) StopReloadPresentation();
    ammo.noReload = record->infiniteMagazine != 0 ? 1 : 0;
    ammo.infiniteReserve = record->infiniteReserve != 0 ? 1 : 0;
    // A reload in progress ends without moving rounds.
    if (ammo.noReload) ammo.reloading = 0;
    sounds.SetMasterGain(static_cast<float>(record->soundPercent) / 100.0f);
    return true;
}

}  // namespace SLOTWEAPON_NAMESPACE

using SLOTWEAPON_NAMESPACE::runtime;

extern "C" {

int __cdecl OmbrixWeapon_GetStateV1(weaponlib::WeaponStateV1* record) {
    try {
        return runtime != nullptr && runtime->FillState(record) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int __cdecl OmbrixWeapon_EquipV1(int refill) {
    try {
        if (runtime == nullptr || !runtime->ready) return 0;
        if (runtime->active) {
            // A stale answer would leave the hub believing in a weapon the player no longer holds.
            if (runtime->IsCarrierValid()) return 1;
            runtime->Unequip(true, false);
        }
        return runtime->Equip(game::FindPlayerPed(-1), refill != 0) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void __cdecl OmbrixWeapon_HolsterV1() {
    try {
        if (runtime != nullptr) runtime->Unequip(true, false);
    } catch (...) {
    }
}

void __cdecl OmbrixWeapon_MenuV1(int open) {
    if (runtime != nullptr) runtime->hubMenuOpen = open != 0 ? 1 : 0;
}

int __cdecl OmbrixWeapon_SettingsV1(const weaponlib::WeaponSettingsV1* record) {
    try {
        return runtime != nullptr && runtime->ApplySettings(record) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"

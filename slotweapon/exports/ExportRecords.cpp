/*
 * Copies the gathered weapon facts into the words of the state record, and decides which settings
 * record a module takes.
 */
#include "slotweapon/exports/ExportRecords.h"

namespace slotweapon {

void FillWeaponState(weaponlib::WeaponStateV1& r, const WeaponStateView& v) {
    r.available = v.available ? 1 : 0;
    r.active = v.inHands ? 1 : 0;
    r.magazine = v.ammo.rounds;
    r.reserve = v.ammo.infiniteReserve ? weaponlib::kInfiniteReserve : v.ammo.reserve;
    r.reloading = v.ammo.reloading ? 1 : 0;
    r.iconRaster = v.iconRaster;
    r.infiniteMagazine = v.ammo.noReload ? 1 : 0;
    r.totalAmmo = v.ammo.rounds + v.ammo.reserve;  // wraps as 32-bit words do
}

bool IsAcceptableModuleSettings(const weaponlib::WeaponSettingsV1* record) {
    // The order matters: the size is read only once the pointer is known not to be null, and the
    // values only once the size is right.
    return record != nullptr && record->size == weaponlib::kWeaponSettingsV1Size &&
           weaponlib::SettingsValuesInRange(*record);
}

}  // namespace slotweapon

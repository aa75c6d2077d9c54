// The detours of the eight hooked game functions. Each handles only this module's own weapon and
// otherwise calls on (into the game or the next module's detour) with the arguments unchanged;
// the original's EAX is handed back whatever its type.

#include <cstdint>

#include "game/CallingConventions.h"
#include "slotweapon/HookSites.h"
#include "slotweapon/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

using Word = std::uint32_t;

// The global pointer must be set before this hook goes live, because runtime is read here without
// a null test; the same holds for the other detours.
Word GAME_THISCALL FireDetour(void* weapon, void* firer, void* origin, void* effectPosition, void* targetEntity,
                              void* targetPoint, void* extra) {
    return runtime->fireHook.CallThiscall<Word>(weapon, firer, origin, effectPosition, targetEntity, targetPoint,
                                                extra);
}

Word GAME_THISCALL WeaponUpdateDetour(void* weapon, void* owner) {
    return runtime->weaponUpdateHook.CallThiscall<Word>(weapon, owner);
}

// Not to be confused with the reload task's detour: both take two pointers, so swapped hook
// members would compile and call the wrong original.
Word GAME_THISCALL ReloadDetour(void* weapon, void* owner) {
    return runtime->reloadHook.CallThiscall<Word>(weapon, owner);
}

Word GAME_CDECL PlayerWeaponRenderDetour() {
    return runtime->playerWeaponRenderHook.CallCdecl<Word>();
}

Word GAME_THISCALL PedRenderDetour(void* ped) {
    return runtime->pedRenderHook.CallThiscall<Word>(ped);
}

Word GAME_THISCALL PedSaveDetour(void* ped) {
    return runtime->saveHook.CallThiscall<Word>(ped);
}

// The coordinates and alpha travel as raw 32-bit words, so their bits reach the original intact
// whatever type it gives them.
Word GAME_CDECL WeaponIconDetour(void* ped, Word x, Word y, Word alpha) {
    return runtime->weaponIconHook.CallCdecl<Word>(ped, x, y, alpha);
}

Word GAME_THISCALL ReloadTaskDetour(void* task, void* ped) {
    return runtime->reloadTaskHook.CallThiscall<Word>(task, ped);
}

}  // namespace

// InstallHookSite pairs this detour with HookSlot and the address table under one index, so the
// switches must agree; otherwise a detour would call on through another function's hook. An index
// that no case names gets the reload task's detour, matching HookSlot's default. Initialize also
// uses the fire detour's address to find its own module.
const void* HookSiteDetour(std::size_t index) {
    switch (index) {
        case slotweapon::kFireSite: return reinterpret_cast<const void*>(&FireDetour);
        case slotweapon::kWeaponUpdateSite: return reinterpret_cast<const void*>(&WeaponUpdateDetour);
        case slotweapon::kReloadSite: return reinterpret_cast<const void*>(&ReloadDetour);
        case slotweapon::kPlayerWeaponRenderSite: return reinterpret_cast<const void*>(&PlayerWeaponRenderDetour);
        case slotweapon::kPedRenderSite: return reinterpret_cast<const void*>(&PedRenderDetour);
        case slotweapon::kPedSaveSite: return reinterpret_cast<const void*>(&PedSaveDetour);
        case slotweapon::kWeaponIconSite: return reinterpret_cast<const void*>(&WeaponIconDetour);
        default: return reinterpret_cast<const void*>(&ReloadTaskDetour);
    }
}

}  // namespace SLOTWEAPON_NAMESPACE

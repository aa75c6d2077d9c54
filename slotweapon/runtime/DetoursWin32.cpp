// The detours of the eight hooked game functions. Each handles only this module's own weapon and
// otherwise calls on (into the game or the next module's detour) with the arguments unchanged; the
// original's EAX is handed back whatever its type. Nothing thrown here may reach the game.

#include <cstdint>

#include "game/CallingConventions.h"
#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/startup/HookSites.h"
#include "slotweapon/runtime/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

using Word = std::uint32_t;

bool IsOurWeapon(const Runtime& rt, void* weapon, void* owner) {
    slotweapon::WeaponCallView view;
    view.active = rt.active != 0;
    view.ownerIsCarrier = owner != nullptr && owner == rt.carrier;
    if (view.active && view.ownerIsCarrier) {
        game::WeaponSlot* slot = rt.CarrierSlotOf(rt.carrier);
        view.weaponIsCarrierSlot = weapon == slot;
        view.weaponType = slot->type;
    }
    return slotweapon::IsOurWeapon(view, kProfile);
}

// The calls of the originals, as plain functions for the shared bodies.
Word CallPlayerWeaponRender() { return runtime->playerWeaponRenderHook.CallCdecl<Word>(); }
Word CallPedRender(game::CPed* ped) { return runtime->pedRenderHook.CallThiscall<Word>(ped); }
Word CallPedSave(game::CPed* ped) { return runtime->saveHook.CallThiscall<Word>(ped); }
Word CallGunTask(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    return runtime->reloadTaskHook.CallThiscall<Word>(task, ped);
}

Word GAME_THISCALL FireDetour(void* weapon, void* firer, void* origin, void* effectPosition, void* targetEntity,
                              void* targetPoint, void* extra) {
    try {
        if (IsOurWeapon(*runtime, weapon, firer)) {
            return runtime->parts.Fire(*runtime, weapon, targetEntity, targetPoint);
        }
    } catch (...) {
        return 0;
    }
    return runtime->fireHook.CallThiscall<Word>(weapon, firer, origin, effectPosition, targetEntity, targetPoint,
                                                extra);
}

Word GAME_THISCALL WeaponUpdateDetour(void* weapon, void* owner) {
    try {
        if (IsOurWeapon(*runtime, weapon, owner)) {
            runtime->SyncCarrierSlot(static_cast<game::WeaponSlot*>(weapon));
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return runtime->weaponUpdateHook.CallThiscall<Word>(weapon, owner);
}

Word GAME_THISCALL ReloadDetour(void* weapon, void* owner) {
    try {
        if (IsOurWeapon(*runtime, weapon, owner)) {
            runtime->StartReload();
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return runtime->reloadHook.CallThiscall<Word>(weapon, owner);
}

Word GAME_CDECL PlayerWeaponRenderDetour() {
    try {
        return DrawPlayerWeapon(*runtime, &CallPlayerWeaponRender);
    } catch (...) {
        return 0;
    }
}

Word GAME_THISCALL PedRenderDetour(game::CPed* ped) {
    try {
        return DrawPed(*runtime, ped, &CallPedRender);
    } catch (...) {
        return 0;
    }
}

Word GAME_THISCALL PedSaveDetour(game::CPed* ped) {
    try {
        return SaveWithPreviousWeapon(*runtime, ped, &CallPedSave);
    } catch (...) {
        return 0;
    }
}

Word GAME_CDECL WeaponIconDetour(game::CPed* ped, std::int32_t x, std::int32_t y, Word alpha) {
    try {
        return runtime->DrawHudIcon(ped, x, y, alpha);
    } catch (...) {
        return 0;
    }
}

Word GAME_THISCALL ReloadTaskDetour(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    try {
        return RunGunTaskStep(*runtime, task, ped, &CallGunTask);
    } catch (...) {
        return 0;
    }
}

}  // namespace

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

// The detours of the eight hooked game functions. Each handles only this module's own weapon and
// otherwise calls on (into the game or the next module's detour) with the arguments unchanged; the
// original's EAX is handed back whatever its type. Nothing thrown here reaches the game: a detour
// whose part fails before it called the original calls it then, never twice, and a failure after
// the call still hands the game the original's result.

#include <cstdint>

#include "game/CallingConventions.h"
#include "kit/hooks/DetourGuard.h"
#include "slotweapon/inventory/CarrierSlot.h"
#include "slotweapon/startup/HookSites.h"
#include "slotweapon/runtime/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

namespace {

using Word = std::uint32_t;

// The slot is looked up only once the module is active and the owner is the carrier, so a null or
// foreign owner never leads to a slot read. The slot's type goes into the view as well, because
// the game can put another weapon into the same slot while ours is still marked active.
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

// In each detour the first lambda decides and the second is the game's call with the captured
// arguments, reached through original. The parameter list has to match the hooked function
// exactly, since under thiscall the callee removes the stack arguments; a missing one would
// unbalance the caller's stack.
Word GAME_THISCALL FireDetour(void* weapon, void* firer, void* origin, void* effectPosition, void* targetEntity,
                              void* targetPoint, void* extra) {
    return kit::GuardedDetour(
        [&](auto& original) -> Word {
            if (!IsOurWeapon(*runtime, weapon, firer)) return original();
            // The product's part replaces the game's shot entirely and supplies the value
            // returned; firer, origin, effectPosition and extra are not passed to it.
            return runtime->parts.Fire(*runtime, weapon, targetEntity, targetPoint);
        },
        [&] {
            return runtime->fireHook.CallThiscall<Word>(weapon, firer, origin, effectPosition, targetEntity,
                                                        targetPoint, extra);
        });
}

// For our weapon the game's own update does not run. SyncCarrierSlot writes clip, total, state and
// timer from the module's ammunition instead, so the two never compete over the slot.
Word GAME_THISCALL WeaponUpdateDetour(void* weapon, void* owner) {
    return kit::GuardedDetour(
        [&](auto& original) -> Word {
            if (!IsOurWeapon(*runtime, weapon, owner)) return original();
            runtime->SyncCarrierSlot(static_cast<game::WeaponSlot*>(weapon));
            return 0;
        },
        [&] { return runtime->weaponUpdateHook.CallThiscall<Word>(weapon, owner); });
}

// The game's reload is replaced, not extended: it would move rounds in a slot whose numbers are
// rewritten from the module's ammunition at the next sync.
Word GAME_THISCALL ReloadDetour(void* weapon, void* owner) {
    return kit::GuardedDetour(
        [&](auto& original) -> Word {
            if (!IsOurWeapon(*runtime, weapon, owner)) return original();
            runtime->StartReload();
            return 0;
        },
        [&] { return runtime->reloadHook.CallThiscall<Word>(weapon, owner); });
}

// The hooked function receives no ped, so DrawPlayerWeapon works on the stored carrier and checks
// that it is still valid.
Word GAME_CDECL PlayerWeaponRenderDetour() {
    return kit::GuardedDetour(
        [&](auto& original) { return DrawPlayerWeapon(*runtime, kit::OriginalCall<Word>(original)); },
        [&] { return runtime->playerWeaponRenderHook.CallCdecl<Word>(); });
}

Word GAME_THISCALL PedRenderDetour(game::CPed* ped) {
    return kit::GuardedDetour(
        [&](auto& original) { return DrawPed(*runtime, ped, kit::OriginalCall<Word>(original)); },
        [&] { return runtime->pedRenderHook.CallThiscall<Word>(ped); });
}

// The save routine is wrapped rather than replaced: it still runs for our carrier, but sees the
// previous weapon's slot words while it does.
Word GAME_THISCALL PedSaveDetour(game::CPed* ped) {
    return kit::GuardedDetour(
        [&](auto& original) { return SaveWithPreviousWeapon(*runtime, ped, kit::OriginalCall<Word>(original)); },
        [&] { return runtime->saveHook.CallThiscall<Word>(ped); });
}

// DrawHudIcon has no use for alpha; the second lambda captures it, so the game's draw still gets
// the value it was called with.
Word GAME_CDECL WeaponIconDetour(game::CPed* ped, std::int32_t x, std::int32_t y, Word alpha) {
    return kit::GuardedDetour(
        [&](auto& original) { return runtime->DrawHudIcon(ped, x, y, kit::OriginalCall<Word>(original)); },
        [&] { return runtime->weaponIconHook.CallCdecl<Word>(ped, x, y, alpha); });
}

// While our reload is presented this may return 0 without running the game's step at all;
// RunGunTaskStep decides that for each call.
Word GAME_THISCALL ReloadTaskDetour(game::CTaskSimpleUseGun* task, game::CPed* ped) {
    return kit::GuardedDetour(
        [&](auto& original) { return RunGunTaskStep(*runtime, task, ped, kit::OriginalCall<Word>(original)); },
        [&] { return runtime->reloadTaskHook.CallThiscall<Word>(task, ped); });
}

}  // namespace

// The order of sites is defined by the constants in HookSites.h, and each case must pair a site
// with the detour of the same signature and calling convention, because the cast removes the type
// that would expose a mismatch. The default stands for the reload task site, so an out-of-range
// index would also receive that detour; callers must pass valid indices only.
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

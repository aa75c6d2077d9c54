#pragma once

// What a weapon module's own parts give the framework: the operations that the runtime calls at
// fixed points of its life. A third weapon module provides a parts type of this shape; the runtime
// checks it where it holds its parts.

#include <concepts>
#include <cstdint>

#include "game/Ped.h"
#include "game/RenderWare.h"

namespace slotweapon {

template <class Parts, class Runtime>
concept WeaponModuleParts = requires(Parts& parts, const Parts& constParts, Runtime& rt, const Runtime& constRt,
                                     bool flag, std::uint32_t ms, game::CPed* ped, void* object) {
    // Assets: the effects' storage at start-up, loading (true when the weapon may be equipped) and release.
    parts.ReserveEffectVertices();
    { parts.LoadAssets(rt, flag) } -> std::same_as<bool>;
    parts.ReleaseAssets(rt);
    // The reload motion's length, 0 when it is not loaded.
    { constParts.ReloadMotionDurationMs() } -> std::same_as<std::uint32_t>;
    // The animations besides the reload animation; false refuses the equip.
    { parts.LoadEquipAnimations(rt) } -> std::same_as<bool>;
    // Equip and holster, and the game's resets.
    parts.OnEquip(rt);
    parts.BeforeUnequip(rt);
    parts.AfterUnequip(rt);
    parts.ResetForNewGame(rt);
    parts.ReleaseAnimationBlocks(rt);
    parts.OnDeviceChange(rt);
    // Each frame, and while the weapon is equipped (with the reload key's press).
    parts.BeginFrame(rt, ms);
    parts.UpdateEquipped(rt, ms, flag);
    // The reload's start, its presentation's end and its motion at a time into it.
    parts.StartReload(rt);
    parts.StopReloadPresentationExtras(rt);
    parts.ShowReloadMotion(rt, ms);
    // The model shown in the hand, and the weapon's draw around the game's.
    { constParts.SelectDisplayModel(constRt) } -> std::same_as<game::RpClump*>;
    parts.BeforeWeaponDraw(rt, ped);
    parts.AfterWeaponDraw(rt);
    parts.OnPedRenderDrawn(rt);
    // The shot in place of the stock weapon's (weapon, target entity, target point); the game's answer.
    { parts.Fire(rt, object, object, object) } -> std::same_as<std::uint8_t>;
    // The weapon's effects in the world.
    parts.DrawWorld(rt);
};

}  // namespace slotweapon

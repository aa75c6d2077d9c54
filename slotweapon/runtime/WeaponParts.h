#pragma once

// What a weapon module's own parts give the framework: the operations that the runtime calls at
// fixed points of its life, declared here once for every module. A module's product header names
// the state its parts keep (`ProductState`); the module defines these operations over that state.

#include <cstdint>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "slotweapon/profile/Product.h"

namespace SLOTWEAPON_NAMESPACE {

class Runtime;

struct ProductParts : ProductState {
    // Assets: the effects' storage at start-up, loading (true when the weapon may be equipped) and release.
    void ReserveEffectVertices();
    bool LoadAssets(Runtime& rt, bool soundsReady);
    void ReleaseAssets(Runtime& rt);
    // The reload motion's length, 0 when it is not loaded.
    std::uint32_t ReloadMotionDurationMs() const;
    // The animations besides the reload animation; false refuses the equip.
    bool LoadEquipAnimations(Runtime& rt);
    // Equip and holster, and the game's resets.
    void OnEquip(Runtime& rt);
    void BeforeUnequip(Runtime& rt);
    void AfterUnequip(Runtime& rt);
    void ResetForNewGame(Runtime& rt);
    void ReleaseAnimationBlocks(Runtime& rt);
    void OnDeviceChange(Runtime& rt);
    // Each frame, and while the weapon is equipped (with the reload key's press).
    void BeginFrame(Runtime& rt, std::uint32_t nowMs);
    void UpdateEquipped(Runtime& rt, std::uint32_t nowMs, bool reloadPressed);
    // The reload's start, its presentation's end and its motion at a time into it.
    void StartReload(Runtime& rt);
    void StopReloadPresentationExtras(Runtime& rt);
    void ShowReloadMotion(Runtime& rt, std::uint32_t elapsedMs);
    // The model shown in the hand, and the weapon's draw around the game's.
    game::RpClump* SelectDisplayModel(const Runtime& rt) const;
    void BeforeWeaponDraw(Runtime& rt, game::CPed* ped);
    void AfterWeaponDraw(Runtime& rt);
    void OnPedRenderDrawn(Runtime& rt);
    // The shot in place of the stock weapon's (weapon, target entity, target point); the game's answer.
    std::uint8_t Fire(Runtime& rt, void* weapon, void* targetEntity, void* targetPoint);
    // The weapon's effects in the world.
    void DrawWorld(Runtime& rt);
};

}  // namespace SLOTWEAPON_NAMESPACE

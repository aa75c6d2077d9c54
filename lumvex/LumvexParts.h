#pragma once

// Lumvex's own parts of the runtime: its animated reload model, its projectiles and impacts, and
// the vertex store of their ring effect. The framework calls the operations below at fixed points
// (see slotweapon/Runtime.h).

#include <cstdint>
#include <vector>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "lumvex/effects/EffectGeometry.h"
#include "lumvex/fire/ShotEffects.h"
#include "lumvex/reload/ReloadModel.h"

namespace lumvex {

class Runtime;

struct LumvexParts {
    ReloadModel reloadModel;
    ShotEffects shots;  // the projectiles, the impacts and the impact counter
    std::vector<EffectVertex> effectVertices;

    void ReserveEffectVertices();
    bool LoadAssets(Runtime& rt, bool soundsReady);
    void ReleaseAssets(Runtime& rt);
    std::uint32_t ReloadMotionDurationMs() const;
    bool LoadEquipAnimations(Runtime& rt);
    void OnEquip(Runtime& rt);
    void BeforeUnequip(Runtime& rt);
    void AfterUnequip(Runtime& rt);
    void ResetForNewGame(Runtime& rt);
    void ReleaseAnimationBlocks(Runtime& rt);
    void OnDeviceChange(Runtime& rt);
    void BeginFrame(Runtime& rt, std::uint32_t nowMs);
    void UpdateEquipped(Runtime& rt, std::uint32_t nowMs, bool reloadPressed);
    void StartReload(Runtime& rt);
    void StopReloadPresentationExtras(Runtime& rt);
    void ShowReloadMotion(Runtime& rt, std::uint32_t elapsedMs);
    game::RpClump* SelectDisplayModel(const Runtime& rt) const;
    void BeforeWeaponDraw(Runtime& rt, game::CPed* ped);
    void AfterWeaponDraw(Runtime& rt);
    void OnPedRenderDrawn(Runtime& rt);
    std::uint8_t Fire(Runtime& rt, void* weapon, void* targetEntity, void* targetPoint);
    void DrawWorld(Runtime& rt);

    // This frame's projectile and impact step (fire/ShotsWin32.cpp).
    void StepShots(Runtime& rt);

    float frameSeconds = 0.0f;  // this frame's step for the projectiles, 0 on the first frame
};

}  // namespace lumvex

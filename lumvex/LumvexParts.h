#pragma once

// Lumvex's own parts of the runtime: its animated reload model, the effect vertex store and the
// seam of its projectiles and impacts. The framework calls the operations below at fixed points
// (see slotweapon/Runtime.h).

#include <cstdint>
#include <vector>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "lumvex/EffectsSeam.h"
#include "weaponlib/motion/WeaponMotion.h"

namespace lumvex {

class Runtime;

// One immediate-mode vertex of the effects (position, normal, colour, texture coordinates).
struct EffectVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(EffectVertex) == 36);

inline constexpr std::size_t kEffectVertexCapacity = 24000;

struct LumvexParts {
    weaponlib::WeaponMotion reloadModel{weaponlib::kLumvexReloadModel};
    EffectsSeam effects;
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

    std::uint32_t fireCalls = 0;  // shots handed to the projectiles' seam
    float frameSeconds = 0.0f;  // this frame's step for the projectiles, 0 on the first frame
};

}  // namespace lumvex

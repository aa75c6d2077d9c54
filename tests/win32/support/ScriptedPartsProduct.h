#pragma once

// A product for the slot-weapon framework's detours alone (SlotWeaponDetoursTest): Lumvex's
// profile, and parts that do nothing but throw where a test asks them to.

#define SLOTWEAPON_NAMESPACE scriptedparts

#include <cstdint>
#include <stdexcept>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "lumvex/LumvexProfile.h"

namespace scriptedparts {

inline constexpr const slotweapon::SlotWeaponProfile& kProfile = lumvex::kProfile;

class Runtime;

// Where our part of a detour throws: not at all, before it calls the game's routine, or after.
enum class Throw { Never, BeforeTheCall, AfterTheCall };
inline Throw partThrows = Throw::Never;

inline void ThrowIf(Throw when) {
    if (partThrows == when) throw std::runtime_error("our part failed");
}

struct ScriptedParts {
    void ReserveEffectVertices() {}
    bool LoadAssets(Runtime&, bool) { return true; }
    void ReleaseAssets(Runtime&) {}
    std::uint32_t ReloadMotionDurationMs() const { return 0; }
    bool LoadEquipAnimations(Runtime&) { return true; }
    void OnEquip(Runtime&) {}
    void BeforeUnequip(Runtime&) {}
    void AfterUnequip(Runtime&) {}
    void ResetForNewGame(Runtime&) {}
    void ReleaseAnimationBlocks(Runtime&) {}
    void OnDeviceChange(Runtime&) {}
    void BeginFrame(Runtime&, std::uint32_t) {}
    void UpdateEquipped(Runtime&, std::uint32_t, bool) {}
    void StartReload(Runtime&) { ThrowIf(Throw::BeforeTheCall); }
    void StopReloadPresentationExtras(Runtime&) {}
    void ShowReloadMotion(Runtime&, std::uint32_t) {}
    game::RpClump* SelectDisplayModel(const Runtime&) const { return nullptr; }
    void BeforeWeaponDraw(Runtime&, game::CPed*) {}
    void AfterWeaponDraw(Runtime&) {}
    void OnPedRenderDrawn(Runtime&) {}
    std::uint8_t Fire(Runtime&, void*, void*, void*) {
        ThrowIf(Throw::BeforeTheCall);
        return 1;
    }
    void DrawWorld(Runtime&) {}
};

using ProductParts = ScriptedParts;

}  // namespace scriptedparts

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

// Nothing of its own to keep; the operations the framework calls are defined below, over this state.
struct ScriptedState {};
using ProductState = ScriptedState;
struct ProductParts;

}  // namespace scriptedparts

#include "slotweapon/runtime/WeaponParts.h"

namespace scriptedparts {

inline void ProductParts::ReserveEffectVertices() {}
inline bool ProductParts::LoadAssets(Runtime&, bool) { return true; }
inline void ProductParts::ReleaseAssets(Runtime&) {}
inline std::uint32_t ProductParts::ReloadMotionDurationMs() const { return 0; }
inline bool ProductParts::LoadEquipAnimations(Runtime&) { return true; }
inline void ProductParts::OnEquip(Runtime&) {}
inline void ProductParts::BeforeUnequip(Runtime&) {}
inline void ProductParts::AfterUnequip(Runtime&) {}
inline void ProductParts::ResetForNewGame(Runtime&) {}
inline void ProductParts::ReleaseAnimationBlocks(Runtime&) {}
inline void ProductParts::OnDeviceChange(Runtime&) {}
inline void ProductParts::BeginFrame(Runtime&, std::uint32_t) {}
inline void ProductParts::UpdateEquipped(Runtime&, std::uint32_t, bool) {}
inline void ProductParts::StartReload(Runtime&) { ThrowIf(Throw::BeforeTheCall); }
inline void ProductParts::StopReloadPresentationExtras(Runtime&) {}
inline void ProductParts::ShowReloadMotion(Runtime&, std::uint32_t) {}
inline game::RpClump* ProductParts::SelectDisplayModel(const Runtime&) const { return nullptr; }
inline void ProductParts::BeforeWeaponDraw(Runtime&, game::CPed*) {}
inline void ProductParts::AfterWeaponDraw(Runtime&) {}
inline void ProductParts::OnPedRenderDrawn(Runtime&) {}
inline std::uint8_t ProductParts::Fire(Runtime&, void*, void*, void*) {
    ThrowIf(Throw::BeforeTheCall);
    return 1;
}
inline void ProductParts::DrawWorld(Runtime&) {}

}  // namespace scriptedparts

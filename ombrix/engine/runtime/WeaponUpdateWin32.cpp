// The runtime's per-frame update against the game: the owner checks that holster a weapon the
// player lost or switched away from, then the steps that run only while equipped, then the
// projectiles' flight and the bomb's world, which go on while holstered.

#include "game/FieldAccess.h"
#include "game/Weapons.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/services/EngineGame.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/services/EngineState.h"
#include "ombrix/engine/services/WeaponEngine.h"

namespace ombrix {

namespace {

// The player chose another slot, or the host slot lost the host weapon, by the game's own means.
bool HostSlotLeft(const WeaponRuntime& r) {
    if (game::ByteAt(r.owner, game::ped::kActiveWeaponSlot) != r.descriptor->hostSlot) return true;
    return game::PedWeaponSlot(r.owner, r.descriptor->hostSlot)->type != r.descriptor->hostWeaponType;
}

}  // namespace

void WeaponRuntime::Update(std::uint32_t nowMs, float dt) {
    particles.Update(dt);
    if (equipped && (!IsPlayerPedUsable(owner) || !IsLivePlayerPed(owner))) Holster(true, false);
    if (equipped && HostSlotLeft(*this)) Holster(true, true);
    if (equipped) {
        UpdateActionPresentation(nowMs);
        if (FollowUpShotDue(nowMs, hubMenuOpen)) {
            game::RwV3d muzzle{};
            game::RwV3d direction{};
            const bool fired = ComputeAimRay(nullptr, nullptr, muzzle, direction, nullptr, nullptr, nullptr) &&
                               FireMarkIIProjectile(nowMs, muzzle, direction);
            OnFollowUpShot(fired, nowMs);
        }
        ServiceReload(nowMs);
        if (AutomaticReloadDue(hubMenuOpen)) RequestReload();
        SyncWeaponSlot();
    }
    UpdateProjectiles(nowMs, dt);
    Seams().updateZimbleWorld(zimbleWorld, nowMs, dt);
}

}  // namespace ombrix

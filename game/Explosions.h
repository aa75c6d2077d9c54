#pragma once

// The game's explosion damage around a point, without an explosion of its own.

#include "game/CallingConventions.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace game {

// Damages what lies within radius of point; victim is the entity struck, creator the one to blame.
inline void TriggerExplosion(const RwV3d& point, float radius, float visibleDistance, CEntity* victim,
                             CEntity* creator, bool processVehicleBombTimer, float damage) {
    At<void(GAME_CDECL*)(const RwV3d*, float, float, CEntity*, CEntity*, bool, float)>(0x56B790)(
        &point, radius, visibleDistance, victim, creator, processVehicleBombTimer, damage);
}

}  // namespace game

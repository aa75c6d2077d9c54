#pragma once

// Lumvex's own parts of the runtime: its animated reload model, its projectiles and impacts, and
// the vertex store of their ring effect. The operations the framework calls at fixed points are
// declared with the framework (slotweapon/runtime/WeaponParts.h) and defined by Lumvex over this state.

#include <cstdint>
#include <vector>

#include "lumvex/effects/EffectGeometry.h"
#include "lumvex/fire/ShotEffects.h"
#include "lumvex/reload/ReloadModel.h"

namespace lumvex {

class Runtime;

struct LumvexState {
    ReloadModel reloadModel;
    ShotEffects shots;  // the projectiles, the impacts and the impact counter
    std::vector<EffectVertex> effectVertices;

    // This frame's projectile and impact step (fire/ShotsWin32.cpp).
    void StepShots(Runtime& rt);

    float frameSeconds = 0.0f;  // this frame's step for the projectiles, 0 on the first frame
};

}  // namespace lumvex

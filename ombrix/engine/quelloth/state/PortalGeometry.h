#pragma once

// The three geometric tests the portal's steps share.

#include "game/RenderWare.h"

namespace ombrix {

// v / |v| when v is finite and longer than 0.0001, else straight up.
game::RwV3d NormalizeOrUp(const game::RwV3d& v);

// The bound centre's distance to the point, less the radius (at most 3), is within 5.334.
bool IsWithinPortalReach(const game::RwV3d& point, const game::RwV3d& centre, float radius);

// Nothing but the entity itself stands between the start point and the entity's bound centre
// (peds do not block).
bool HasClearLineToEntity(void* entity, void* ignored, const game::RwV3d& start);

}  // namespace ombrix

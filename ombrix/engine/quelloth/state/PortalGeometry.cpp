/*
 * Normalises directions and tests reach and line of sight, answering a non-finite direction with
 * straight up and a non-finite bound centre with false.
 */
#include "ombrix/engine/quelloth/state/PortalGeometry.h"

#include <algorithm>
#include <cmath>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"

namespace ombrix {

game::RwV3d NormalizeOrUp(const game::RwV3d& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The length is checked as well as the vector, since squaring large finite components can
    // overflow to infinity.
    if (IsFiniteV3(v) && std::isfinite(length) && length > 0.0001f) return {v.x / length, v.y / length, v.z / length};
    return {0.0f, 0.0f, 1.0f};
}

bool IsWithinPortalReach(const game::RwV3d& point, const game::RwV3d& centre, float radius) {
    if (!IsFiniteV3(point) || !IsFiniteV3(centre) || !std::isfinite(radius) || radius < 0.0f) return false;
    // A radius of 5 counts as 3, so such an entity is reached up to 8.334 units from the centre.
    return Length(Sub(centre, point)) - std::min(radius, 3.0f) <= 5.334f;
}

bool HasClearLineToEntity(void* entity, void* ignored, const game::RwV3d& start) {
    if (entity == nullptr) return false;
    QuellothGame& game = CurrentQuellothGame();
    const game::RwV3d centre = game.BoundCentre(entity);
    if (!IsFiniteV3(centre)) return false;
    QuellothLineClasses classes;  // buildings, vehicles, objects and dummies; not peds
    const QuellothLineHit hit = game.LineOfSight(start, centre, classes, ignored);
    return !hit.hit || hit.entity == entity;
}

}  // namespace ombrix

#include "ombrix/engine/shots/ShotWorld.h"

namespace ombrix {

bool TestShotLine(ShotWorld& world, const Vector3& from, const Vector3& to, ShotHit& hit) {
    hit = ShotHit{};
    if (!world.LineTest(from, to, hit)) return false;
    if (!IsFinite(hit.point)) return false;
    // A normal that is not finite is no normal, as a miss has: marks and bursts along it stay finite.
    if (!IsFinite(hit.normal)) hit.normal = Vector3{};
    return true;
}

}  // namespace ombrix

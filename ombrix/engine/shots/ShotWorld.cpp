#include "ombrix/engine/shots/ShotWorld.h"

namespace ombrix {

bool TestShotLine(ShotWorld& world, const Vector3& from, const Vector3& to, ShotHit& hit) {
    hit = ShotHit{};
    if (!world.LineTest(from, to, hit)) return false;
    return IsFinite(hit.point);
}

}  // namespace ombrix

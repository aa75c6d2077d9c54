/*
 * Turns camera data and optional targets into an aim point, then into a shot direction.
 * ResolveAimTarget runs first, the caller may move its aim point after a line test, and
 * FinishAimRay takes the result together with the final muzzle. Failure is reported through ok,
 * which stays false on every early return.
 */
#include "ombrix/engine/aim/AimMath.h"

#include <cmath>

#include "ombrix/engine/runtime/WeaponDescriptors.h"

namespace ombrix {

bool Normalize(const Vector3& v, Vector3& out, float minSquared) {
    const float squared = LengthSquared(v);
    // The squared length is checked too, because finite but huge components can overflow it to
    // infinity.
    if (!IsFinite(v) || !std::isfinite(squared) || squared < minSquared) return false;
    out = Scale(v, 1.0f / std::sqrt(squared));
    return IsFinite(out);
}

AimTargetResult ResolveAimTarget(const AimTargetInput& in) {
    AimTargetResult r;
    r.source = in.cameraSource;
    r.aimPoint = in.cameraTarget;
    // These weapons aim 180 units along the camera's direction, starting from the active mode's
    // source instead of the routine's own.
    if (AimsAlongCameraRay(in.id)) {
        if (in.cameraMode > kMaxAimingCameraMode) return r;
        if (!Normalize(Sub(in.cameraTarget, in.cameraSource), r.cameraDirection)) return r;
        if (!IsFinite(in.activeModeSource)) return r;
        r.source = in.activeModeSource;
        r.aimPoint = Add(r.source, Scale(r.cameraDirection, kAimRange));
    }
    // An entity wins over a point and is aimed at 0.4 above its position. A point within 1 unit of
    // the muzzle is ignored, as it gives a poor direction.
    if (in.hasEntity) {
        r.explicitTarget = true;
        r.aimPoint = Add(in.entityPosition, Vector3{0.0f, 0.0f, 0.4f});
    } else if (in.hasPoint && IsFinite(in.point) && LengthSquared(Sub(in.point, in.muzzle)) > 1.0f) {
        r.explicitTarget = true;
        r.aimPoint = in.point;
    }
    r.testLineOfSight = HasCustomPoses(in.id);
    r.ok = IsFinite(r.aimPoint) && IsFinite(r.source);
    return r;
}

bool NeedsMuzzleClearanceTest(const Vector3& hand, const Vector3& muzzle) {
    return IsFinite(hand) && IsFinite(muzzle) && LengthSquared(Sub(muzzle, hand)) > 0.0001f;
}

Vector3 PulledBackMuzzle(const Vector3& hitPoint, const Vector3& hitNormal) {
    // The normal must be unit length for the gap to be 0.035.
    return Add(hitPoint, Scale(hitNormal, 0.035f));
}

AimRay FinishAimRay(std::uint32_t id, const Vector3& muzzle, const AimTargetResult& target, bool wantCamera) {
    AimRay ray;
    if (!target.ok || !Normalize(Sub(target.aimPoint, muzzle), ray.direction)) return ray;
    if (!wantCamera) {
        ray.ok = true;
        return ray;
    }
    ray.cameraOrigin = target.source;
    if (IsVardel(id) && !target.explicitTarget) {
        ray.cameraDirection = target.cameraDirection;
        if (!IsFinite(ray.cameraDirection) || LengthSquared(ray.cameraDirection) < kMinDirectionSquared) return ray;
    } else if (!Normalize(Sub(target.aimPoint, target.source), ray.cameraDirection)) {
        return ray;
    }
    ray.ok = true;
    return ray;
}

}  // namespace ombrix

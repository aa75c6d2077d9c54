#pragma once

// The tests every elemental hit goes through (eligibility, sample points, line of sight, cone and
// their combination with a reason), and the shot that a trigger pull becomes.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

struct VardelConeResult {
    std::uint8_t accepted = 0;
    float distance = 0.0f;
    float falloff = 0.0f;
};

bool IsVardelTargetEligible(void* target, void* attacker);
// The bounding centre first, then bones (peds) or box corners (others); 1 to 9 points.
std::uint32_t CollectVardelTargetPoints(void* entity, V3 (&out)[9]);
bool IsVardelLineClear(void* target, void* ignore, const V3& from, const V3& to);
VardelConeResult TestVardelCone(const V3& origin, const V3& direction, const V3& point, float slack, float range,
                                float coneCosine);
// Accepts the first sample point in range, in the cone and seen from both the origin and the
// attacker's head; otherwise the reason: "solid-cover", "outside-camera-cone" or
// "range-or-behind-player".
VardelConeResult EvaluateVardelTarget(void* target, void* attacker, const V3& origin, const V3& direction, float range,
                                      float coneCosine, const char** reason);

// The direction of the i-th projectile of a shot along d (fire fans out by 15 degrees).
V3 VardelProjectileDirection(std::uint32_t kind, std::uint32_t i, const V3& d);
void LaunchVardelProjectile(VardelProjectile& slot, std::uint32_t kind, std::uint32_t i, const V3& muzzle,
                            const V3& d, const VardelEntityRef& owner, std::uint32_t ownerArea, std::uint32_t time);

bool FireVardel(std::uint32_t kind, const V3& muzzle, const V3& direction, std::int32_t shooterHandle,
                std::uint32_t time, const V3& cameraPosition, const V3& cameraDirection);

}  // namespace ombrix

#pragma once

// Area hits: a projectile's splash, the wind's cone and the ice ray. Each walks the game's pools
// around a centre, filters with the targeting rules and enqueues a reaction for each survivor.

#include <cstdint>
#include <vector>

#include "game/Pool.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

struct VardelConeCandidate {
    VardelEntityRef target;
    float distance;
    float strength;
};
struct VardelRayCandidate {
    VardelEntityRef target;
    float distance;
};

struct VardelScanContext {
    void* attacker = nullptr;
    V3 centre{0, 0, 0};
    float radius = 0.0f;
    std::uint32_t time = 0;
    V3 cameraOrigin{0, 0, 0};
    V3 cameraDirection{0, 0, 0};
    std::vector<VardelEntityRef>* splash = nullptr;
    std::vector<VardelConeCandidate>* cone = nullptr;
    std::vector<VardelRayCandidate>* ray = nullptr;
};

using VardelScanFilter = void (*)(void* entity, VardelScanContext& context);

// Peds, then vehicles, then objects: every live, finite entity within radius of the centre goes
// to the filter. A pool above its size limit is skipped whole.
void ScanVardelPools(const V3& centre, float radius, VardelScanFilter filter, VardelScanContext& context);
void FilterVardelSplashCandidate(void* entity, VardelScanContext& context);
void FilterVardelConeCandidate(void* entity, VardelScanContext& context);
void FilterVardelRayCandidate(void* entity, VardelScanContext& context);

// Strength of a splash hit dp units beyond the target's (capped) bounding radius.
float VardelSplashStrength(std::uint32_t kind, float dp, float radius);

void VardelSplash(std::uint32_t kind, const VardelEntityRef& attacker, const V3& impact, const V3& direction,
                  std::uint32_t time, float radius);
void VardelWindCone(const VardelEntityRef& attacker, const V3& muzzle, const V3& direction, std::uint32_t time,
                    const V3& cameraOrigin, const V3& cameraDirection);
void VardelIceRay(const VardelEntityRef& attacker, const V3& muzzle, const V3& direction, std::uint32_t time,
                  const V3& cameraOrigin, const V3& cameraDirection);

}  // namespace ombrix

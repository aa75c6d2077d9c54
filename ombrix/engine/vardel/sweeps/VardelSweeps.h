#pragma once

// Area hits: a projectile's splash, the wind's cone and the ice ray. Each walks the game's pools
// around a centre, filters with the targeting rules and enqueues a reaction for each survivor.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "game/Pool.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

// Where the candidate lists take their memory. A request for more entries than the limit is
// refused as an exhausted heap refuses it, so that the sweeps' capacity failure can be reached on
// purpose; there is no limit unless one is set.
void SetVardelCandidateLimit(std::size_t entries);
std::size_t VardelCandidateLimit();

template <class T>
struct VardelCandidateAllocator {
    using value_type = T;
    VardelCandidateAllocator() = default;
    template <class U>
    VardelCandidateAllocator(const VardelCandidateAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > VardelCandidateLimit()) throw std::bad_alloc();
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>{}.deallocate(p, n); }
    template <class U>
    bool operator==(const VardelCandidateAllocator<U>&) const {
        return true;
    }
};
template <class T>
using VardelCandidateList = std::vector<T, VardelCandidateAllocator<T>>;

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
    VardelCandidateList<VardelEntityRef>* splash = nullptr;
    VardelCandidateList<VardelConeCandidate>* cone = nullptr;
    VardelCandidateList<VardelRayCandidate>* ray = nullptr;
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

// True when `handled` was among the targets whose hit it handed to the reaction enqueue and the
// enqueue took it (a record, or the direct damage when every record is busy).
bool VardelSplash(std::uint32_t kind, const VardelEntityRef& attacker, const V3& impact, const V3& direction,
                  std::uint32_t time, float radius, const VardelEntityRef& handled = VardelEntityRef{});
void VardelWindCone(const VardelEntityRef& attacker, const V3& muzzle, const V3& direction, std::uint32_t time,
                    const V3& cameraOrigin, const V3& cameraDirection);
void VardelIceRay(const VardelEntityRef& attacker, const V3& muzzle, const V3& direction, std::uint32_t time,
                  const V3& cameraOrigin, const V3& cameraDirection);

}  // namespace ombrix

/*
 * Finds the targets of area and aimed attacks and hands them to the reaction code. Each sweep
 * resolves the attacker, fills a VardelScanContext, and lets ScanVardelPools call a filter that
 * appends accepted entities to a list; only then are reactions enqueued. Entities are kept as
 * references and resolved again before use, because an earlier reaction in the same sweep may have
 * removed them. When the list cannot grow, the whole sweep is dropped with a trace instead of
 * acting on part of the targets. The wind and ice sweeps also sort their targets and add the
 * visible effects.
 */
#include "ombrix/engine/vardel/sweeps/VardelSweeps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/targeting/VardelTargeting.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"
#include "weaponlib/guards/PoolSlot.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {


namespace {

constexpr V3 kZero{0, 0, 0};
// Both the reach passed to the target test and the length of the drawn wind and ice flashes.
constexpr float kConeRange = 15.24f;

// An unknown or non-finite radius counts as 0 and a large one as 3, which keeps big entities
// within the margin of the splash scan.
float CappedBoundingRadius(void* entity) {
    const VardelCollisionBox box = VardelGameTable().collisionBox(entity);
    const float r = box.known && std::isfinite(box.radius) ? box.radius : 0.0f;
    return std::fmin(r, 3.0f);
}

void CapacityFailure(std::uint32_t kind, std::uint32_t time) {
    WriteVardelTrace("capacity", kind, time, -1, "target-snapshot-allocation-failed", kZero, kZero, 0.0f, 0.0f);
}

std::size_t candidateLimit = SIZE_MAX;

template <class T>
bool Reserve(VardelCandidateList<T>& list) {
    try {
        list.reserve(64);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class T>
bool Append(VardelCandidateList<T>& list, const T& value) {
    try {
        list.push_back(value);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Nearest first; equal distances keep the walk's order (pool, then slot), with no scratch memory.
bool NearerFirst(float da, const VardelEntityRef& a, float db, const VardelEntityRef& b) {
    // Kind and slot together are unique to an entity, so ties are fully decided: at equal distance
    // a ped in slot 9 comes before a vehicle in slot 2.
    if (da != db) return da < db;
    if (a.kind != b.kind) return a.kind < b.kind;
    return weaponlib::PoolHandleIndex(a.handle) < weaponlib::PoolHandleIndex(b.handle);
}

// A filter that could not append stops the rest of the walk.
struct ScanFailure {};

void RejectTrace(std::uint32_t kind, std::uint32_t time, void* entity, const char* reason) {
    const VardelEntityRef ref = MakeVardelEntityRef(entity);
    WriteVardelTrace("candidate-reject", kind, time, ref.handle, reason, VardelGameTable().boundCentre(entity), kZero,
                     0.0f, 0.0f);
}

// On failure the entries collected so far are discarded too, so the caller never sees a partial
// list. The exception is the way out because filters return nothing through which they could stop
// the walk.
template <class List>
bool Scan(const V3& centre, float radius, VardelScanFilter filter, VardelScanContext& context, List& list) {
    if (!Reserve(list)) return false;
    try {
        ScanVardelPools(centre, radius, filter, context);
    } catch (const ScanFailure&) {
        list.clear();
        list.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace

void SetVardelCandidateLimit(std::size_t entries) { candidateLimit = entries; }
std::size_t VardelCandidateLimit() { return candidateLimit; }

void ScanVardelPools(const V3& centre, float radius, VardelScanFilter filter, VardelScanContext& context) {
    // Upper bounds for the ped, vehicle and object pools; a pool whose size lies outside its bound
    // is skipped whole.
    static constexpr std::int32_t kLimits[3] = {4096, 4096, 16384};
    const float r2 = radius * radius;
    for (std::uint32_t kind = 0; kind < 3; ++kind) {
        const game::Pool pool = VardelGameTable().pool(kind);
        if (pool.objects == nullptr || pool.byteMap == nullptr || pool.size <= 0 || pool.size > kLimits[kind]) continue;
        for (std::int32_t i = 0; i < pool.size; ++i) {
            // A negative flag byte has its top bit set, which marks a free slot.
            if (pool.byteMap[i] < 0) continue;
            void* entity = pool.objects + static_cast<std::size_t>(i) * kVardelEntrySize[kind];
            if (IsFlaggedForRemoval(entity)) continue;
            const V3 p = VardelEntityPosition(entity);
            if (!IsFinite(p)) continue;
            const V3 d = Sub(p, centre);
            // Tests the entity's position, not its extent, so callers pass a radius wider than
            // their real reach and leave the exact test to the filter.
            if (Dot(d, d) <= r2) filter(entity, context);
        }
    }
}

// Fire falls off to half: with radius 4, dp 1 gives 0.75, and dp 3 would give 0.25 but is held at
// 0.5. The other kinds lose at most about 15 percent, at dp = radius. radius must be above zero.
float VardelSplashStrength(std::uint32_t kind, float dp, float radius) {
    if (kind == kVardelFire) return Clamp(1.0f - dp / radius, 0.5f, 1.0f);
    return Clamp(1.0f - 0.146341f * dp / radius, 0.853659f, 1.0f);
}

void FilterVardelSplashCandidate(void* entity, VardelScanContext& c) {
    if (!IsVardelTargetEligible(entity, c.attacker)) return;
    const float d = Length(Sub(VardelGameTable().boundCentre(entity), c.centre));
    // Reaches the entity's bounding sphere, not just its centre; the negated comparison also turns
    // away a distance that is not a number.
    if (!(d <= CappedBoundingRadius(entity) + c.radius)) return;
    V3 points[9];
    const std::uint32_t n = CollectVardelTargetPoints(entity, points);
    for (std::uint32_t i = 0; i < n; ++i) {
        // One unobstructed point is enough, and the return keeps the entity from being added
        // twice.
        if (IsVardelLineClear(entity, c.attacker, c.centre, points[i])) {
            if (!Append(*c.splash, MakeVardelEntityRef(entity))) throw ScanFailure{};
            return;
        }
    }
}

void FilterVardelConeCandidate(void* entity, VardelScanContext& c) {
    if (!IsVardelTargetEligible(entity, c.attacker)) return;
    const char* reason = nullptr;
    const VardelConeResult r =
        EvaluateVardelTarget(entity, c.attacker, c.cameraOrigin, c.cameraDirection, kConeRange, 0.70710677f, &reason);
    // A rejected target is only traced; the walk goes on.
    if (!r.accepted) return RejectTrace(kVardelWind, c.time, entity, reason);
    if (!Append(*c.cone, VardelConeCandidate{MakeVardelEntityRef(entity), r.distance, r.falloff})) throw ScanFailure{};
}

void FilterVardelRayCandidate(void* entity, VardelScanContext& c) {
    if (!IsVardelTargetEligible(entity, c.attacker)) return;
    // A ped with an active ice record is passed over, so it takes none of the ray's places for
    // peds. Vehicles and objects can be hit again while frozen.
    if (EntityClass(entity) == game::entity::kTypePed) {
        for (const VardelVictim& v : Vardels().victims) {
            // The pointer alone is not enough, since a new ped may occupy a deleted one's address;
            // resolving the reference confirms that it is still the recorded one.
            if (v.header.active && v.header.kind == kVardelIce && v.target.entity == entity &&
                ResolveVardelEntityRef(v.target) == entity) {
                return;
            }
        }
    }
    const char* reason = nullptr;
    const VardelConeResult r =
        EvaluateVardelTarget(entity, c.attacker, c.cameraOrigin, c.cameraDirection, kConeRange, 0.9063078f, &reason);
    if (!r.accepted) return RejectTrace(kVardelIce, c.time, entity, reason);
    if (!Append(*c.ray, VardelRayCandidate{MakeVardelEntityRef(entity), r.distance})) throw ScanFailure{};
}

// The result tells whether the handled entity itself took the reaction, not whether anything was
// hit; it is false as well when the attacker is gone or the list could not grow.
bool VardelSplash(std::uint32_t kind, const VardelEntityRef& attackerRef, const V3& impact, const V3& direction,
                  std::uint32_t time, float radius, const VardelEntityRef& handled) {
    void* attacker = ResolveVardelEntityRef(attackerRef);
    if (attacker == nullptr) return false;
    VardelCandidateList<VardelEntityRef> list;
    VardelScanContext c;
    c.attacker = attacker;
    c.centre = impact;
    c.radius = radius;
    c.time = time;
    c.splash = &list;
    // The filter measures to the bounding centre and allows up to 3 for the radius, so the margin
    // of 5 leaves 2 for the gap between an entity's position and that centre.
    if (!Scan(impact, radius + 5.0f, &FilterVardelSplashCandidate, c, list)) {
        CapacityFailure(kind, time);
        return false;
    }
    bool tookHandled = false;
    for (const VardelEntityRef& ref : list) {
        void* entity = ResolveVardelEntityRef(ref);
        if (entity == nullptr) continue;
        // Distance to the bounding sphere's surface: a centre 5 away with radius 2 gives 3, and an
        // impact inside the sphere gives 0, the full strength.
        const float dp =
            std::fmax(Length(Sub(VardelGameTable().boundCentre(entity), impact)) - CappedBoundingRadius(entity), 0.0f);
        const bool taken =
            EnqueueVardelReaction(kind, ref, attackerRef, direction, time, VardelSplashStrength(kind, dp, radius));
        if (taken && ref == handled) tookHandled = true;
    }
    return tookHandled;
}

void VardelWindCone(const VardelEntityRef& attackerRef, const V3& muzzle, const V3& dir, std::uint32_t time,
                    const V3& cameraOrigin, const V3& cameraDirection) {
    void* attacker = ResolveVardelEntityRef(attackerRef);
    if (attacker == nullptr) return;
    VardelCandidateList<VardelConeCandidate> list;
    VardelScanContext c;
    c.attacker = attacker;
    c.time = time;
    c.cameraOrigin = cameraOrigin;
    c.cameraDirection = cameraDirection;
    c.cone = &list;
    const V3 from = VardelEntityPosition(attacker);
    // 24 is wider than the cone's range, so targets whose position lies further off than their
    // nearest part still reach the filter. On failure the flash and particles are left out too.
    if (!Scan(from, 24.0f, &FilterVardelConeCandidate, c, list)) return CapacityFailure(kVardelWind, time);
    // The order decides who is hit, since the ped limit is used up from the nearest outwards.
    std::sort(list.begin(), list.end(), [](const VardelConeCandidate& a, const VardelConeCandidate& b) {
        return NearerFirst(a.distance, a.target, b.distance, b.target);
    });
    std::uint32_t peds = 0;
    for (const VardelConeCandidate& candidate : list) {
        const bool ped = candidate.target.kind == kVardelTargetPed;
        // Skips instead of stopping: vehicles and objects further out are still hit after twelve
        // peds.
        if (ped && peds >= 12) continue;
        void* entity = ResolveVardelEntityRef(candidate.target);
        if (entity == nullptr) continue;
        // The previous reaction may have removed the attacker, whose position the next lines read.
        attacker = ResolveVardelEntityRef(attackerRef);
        if (attacker == nullptr) break;
        const V3 head = Add(VardelEntityPosition(attacker), V3{0, 0, 0.65f});
        const V3 d = SafeNormalize(Sub(VardelGameTable().boundCentre(entity), head));
        // Pushes each target away from a point 0.65 above the attacker's position, and counts only
        // peds that took the reaction.
        if (EnqueueVardelReaction(kVardelWind, candidate.target, attackerRef, d, time, candidate.strength) && ped) ++peds;
    }
    AddVardelFlash(kVardelWind, muzzle, Add(muzzle, Scale(dir, kConeRange)), time, 220, 0.42f);
    // A horizontal vector at right angles to the shot; for a vertical shot it would be zero, and
    // SafeNormalize then gives (0, 1, 0).
    const V3 side = SafeNormalize(dir.y, -dir.x, 0.0f);
    // Eighteen steps of 0.34906584 rad make one full turn, a ring of radius 0.35 half a unit ahead
    // of the muzzle. Speed rises with i from 10 to 15.1, which draws the ring out into a spiral.
    for (int i = 0; i < 18; ++i) {
        float sine = 0.0f, cosine = 0.0f;
        weaponlib::SinCosF(static_cast<float>(i) * 0.34906584f, sine, cosine);
        const V3 p = Add(Add(Add(muzzle, Scale(dir, 0.5f)), Scale(side, 0.35f * sine)), V3{0, 0, 0.35f * cosine});
        EmitVardelParticle(kVardelWind, 3, p, Scale(dir, 10.0f + 0.3f * static_cast<float>(i)), 0.48f, 0.16f, 1.15f,
                           VardelKindColour(kVardelWind));
    }
}

void VardelIceRay(const VardelEntityRef& attackerRef, const V3& muzzle, const V3& dir, std::uint32_t time,
                  const V3& cameraOrigin, const V3& cameraDirection) {
    void* attacker = ResolveVardelEntityRef(attackerRef);
    if (attacker == nullptr) return;
    VardelCandidateList<VardelRayCandidate> list;
    VardelScanContext c;
    c.attacker = attacker;
    c.time = time;
    c.cameraOrigin = cameraOrigin;
    c.cameraDirection = cameraDirection;
    c.ray = &list;
    if (!Scan(VardelEntityPosition(attacker), 20.0f, &FilterVardelRayCandidate, c, list)) {
        return CapacityFailure(kVardelIce, time);
    }
    std::sort(list.begin(), list.end(), [](const VardelRayCandidate& a, const VardelRayCandidate& b) {
        return NearerFirst(a.distance, a.target, b.distance, b.target);
    });
    std::uint32_t peds = 0;
    for (const VardelRayCandidate& candidate : list) {
        const bool ped = candidate.target.kind == kVardelTargetPed;
        // At most three peds freeze per shot; as in the wind cone, other targets further out still
        // get their turn.
        if (ped && peds >= 3) continue;
        if (ResolveVardelEntityRef(candidate.target) == nullptr) continue;
        // A refused reaction uses up no place, so the next ped in line can take it.
        if (!EnqueueVardelReaction(kVardelIce, candidate.target, attackerRef, dir, time, 1.0f)) continue;
        if (ped) ++peds;
        // Resolved once more because the reaction just enqueued may have removed the target; its
        // flash needs a live bounding centre.
        if (void* entity = ResolveVardelEntityRef(candidate.target)) {
            AddVardelFlash(kVardelIce, muzzle, VardelGameTable().boundCentre(entity), time, 180, 0.065f);
        }
    }
    V3 end = Add(muzzle, Scale(dir, kConeRange));
    // The main beam is traced on its own, from the muzzle and regardless of the targets found. The
    // attacker is resolved anew, as the pointer from the start may be out of date by now.
    const VardelLineHit hit = VardelGameTable().lineTest(muzzle, end, true, ResolveVardelEntityRef(attackerRef));
    if (hit.hit) {
        // The beam is cut at the hit point, and the burst and sound belong to that impact; a beam
        // that meets nothing runs its full range without them.
        end = hit.point;
        SpawnVardelBurst(kVardelIce, end, dir, false);
        PlayVardelSound3D(kVardelIce, "impact.wav", end, 0.75f);
    }
    AddVardelFlash(kVardelIce, muzzle, end, time, 180, 0.09f);
}

}  // namespace ombrix

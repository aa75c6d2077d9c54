/*
 * Decides whether a vertex clip may drive a geometry. The two Note functions tally matches, one
 * atomic per call, into records their caller keeps; JudgeDeformTarget then tests the gathered
 * facts against the clip and returns the first refusal, or None when all hold. Nothing here writes
 * to the geometry.
 */
#include "weaponlib/motion/DeformBinding.h"

#include <cmath>
#include <cstring>

namespace weaponlib {

namespace {

constexpr float kIdentityTolerance = 0.0001f;
constexpr double kSphereMargin = 0.002;

bool IsIdentityModelling(const float (&m)[12]) {
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        const float difference = m[i] - kIdentity[i];
        // A NaN compares false with the tolerance, so without the finite test it would pass as
        // identity.
        if (!std::isfinite(difference) || std::fabs(difference) > kIdentityTolerance) return false;
    }
    return true;
}

bool IsUsableSphere(const game::RwSphere& s) {
    return std::isfinite(s.center.x) && std::isfinite(s.center.y) && std::isfinite(s.center.z) &&
           std::isfinite(s.radius) && s.radius > 0.0f;
}

bool ArePositionsInsideSphere(const LxvTrack& track, const game::RwSphere& s) {
    // The margin widens the radius before squaring: radius 0.5 accepts distances up to 0.502,
    // compared as 0.252004 without a square root.
    const double limit = static_cast<double>(s.radius) + kSphereMargin;
    const double limitSquared = limit * limit;
    for (const LxvVertex& v : track.vertices) {
        const double dx = static_cast<double>(v.px) - s.center.x;
        const double dy = static_cast<double>(v.py) - s.center.y;
        const double dz = static_cast<double>(v.pz) - s.center.z;
        if (dx * dx + dy * dy + dz * dz > limitSquared) return false;
    }
    return true;
}

}  // namespace

void NoteNamedFrameAtomic(NamedFrameAtomicSearch& search, game::RpAtomic* atomic, const char* atomicFrameName) {
    if (search.frameName == nullptr || atomicFrameName == nullptr || atomicFrameName[0] == '\0') return;
    if (std::strcmp(atomicFrameName, search.frameName) != 0) return;
    // Holds the latest match, so it identifies the atomic only while matches is 1; the judgment
    // refuses other counts.
    search.found = atomic;
    ++search.matches;
}

void NoteGeometryUser(GeometryUserSearch& search, const game::RpGeometry* atomicGeometry) {
    // A null search geometry counts nothing; otherwise atomics without geometry would match it.
    if (search.geometry != nullptr && atomicGeometry == search.geometry) ++search.users;
}

// The order of the tests decides which reason is reported. A clump part without geometry has a
// default vertexCount of 0, so testing the count first could report VertexCount instead of
// NoGeometry.
DeformBindRefusal JudgeDeformTarget(const DeformTargetFacts& facts, const LxvTrack& track) {
    if (facts.namedAtomics != 1) return DeformBindRefusal::NamedAtomic;
    if (!facts.parentIsRoot) return DeformBindRefusal::NotChildOfRoot;
    if (!IsIdentityModelling(facts.modelling)) return DeformBindRefusal::ModellingNotIdentity;
    if (!facts.hasGeometry) return DeformBindRefusal::NoGeometry;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (facts.vertexCount < 0 || static_cast<std::uint32_t>(facts.vertexCount) != track.vertexCount) {
        return DeformBindRefusal::VertexCount;
    }
    if (facts.morphTargetCount != 1) return DeformBindRefusal::MorphTargets;
    if ((facts.geometryFlags & game::rpGEOMETRYNORMALS) == 0) return DeformBindRefusal::NoNormals;
    if ((facts.geometryFlags & game::rpGEOMETRYNATIVE) != 0) return DeformBindRefusal::NativeGeometry;
    if (facts.geometryUsers != 1) return DeformBindRefusal::SharedGeometry;
    if (!facts.hasPositions || !facts.hasNormals) return DeformBindRefusal::MissingArrays;
    // Must come before the position test: a NaN radius makes the limit NaN, and each distance
    // would then pass.
    if (!IsUsableSphere(facts.boundingSphere)) return DeformBindRefusal::BoundingSphere;
    if (!ArePositionsInsideSphere(track, facts.boundingSphere)) return DeformBindRefusal::VertexOutsideSphere;
    return DeformBindRefusal::None;
}

}  // namespace weaponlib

/*
 * Converts skin vertices once into bone-space positions with weights, then finds the lowest world
 * z from the node matrices alone. Atomics are first classified, the taken ones are rebuilt into
 * the victim's vertex list, and the freshness check compares that list's origin and age with the
 * present state. An empty list stands for no snapshot, so a failed rebuild clears it. The rebuild
 * enforces the weight order that the lowest-z search relies on.
 */
#include "ombrix/engine/vardel/ground/VardelSkinSnapshot.h"

#include <cmath>
#include <new>

namespace ombrix {

VardelBoneMatrix VardelBoneMatrixFrom(const float* rw) {
    VardelBoneMatrix b;
    // Each source row has four floats and the fourth is dropped, so the position in rw[12..14]
    // lands in m[9..11].
    for (int axis = 0; axis < 4; ++axis)
        for (int c = 0; c < 3; ++c) b.m[axis * 3 + c] = rw[axis * 4 + c];
    return b;
}

void TransformVardelPoint(const VardelBoneMatrix& b, const float p[3], float out[3]) {
    const float* m = b.m;
    for (int c = 0; c < 3; ++c) out[c] = m[c] * p[0] + m[3 + c] * p[1] + m[6 + c] * p[2] + m[9 + c];
}

bool BuildVardelSkinVertex(const float position[3], const float weights[4], const std::uint8_t bones[4],
                           std::uint32_t boneCount, const VardelBoneMatrix* skinToBone, VardelSkinVertex& out) {
    out = VardelSkinVertex{};
    float sum = 0.0f;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        if (!std::isfinite(w) || w < 0.0f || w > 1.0f) return false;
        if (w == 0.0f) {
            ended = true;
            continue;
        }
        // The lowest-z search stops at the first zero weight, so a later influence would be lost:
        // {0.6, 0.4, 0, 0} passes and {0.6, 0, 0.4, 0} is refused.
        if (ended) return false;
        if (bones[i] >= boneCount) return false;
        float p[3];
        // Moving the point into the bone's space here leaves one matrix per influence to apply at
        // each render.
        TransformVardelPoint(skinToBone[bones[i]], position, p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
        for (int c = 0; c < 3; ++c) out.positions[i][c] = p[c];
        out.weights[i] = w;
        out.bones[i] = bones[i];
        sum += w;
    }
    // Four zero weights pass the loop but sum to 0, so they are refused here.
    return std::fabs(sum - 1.0f) <= kVardelSkinWeightTolerance;
}

bool LowestVardelSkinZ(const VardelSkinVertex* vertices, std::size_t count, const VardelBoneMatrix* nodes,
                       std::uint32_t nodeCount, float& minZ) {
    float lowest = INFINITY;
    for (std::size_t v = 0; v < count; ++v) {
        const VardelSkinVertex& s = vertices[v];
        float z = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float w = s.weights[i];
            if (!(w > 0.0f)) break;
            if (s.bones[i] >= nodeCount) return false;
            const float* m = nodes[s.bones[i]].m;
            const float* p = s.positions[i];
            // Only the z terms of the transform are computed; x and y do not matter for the
            // height.
            z += w * (m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11]);
        }
        // A NaN would fail the comparison below and be passed over silently, hence the explicit
        // test.
        if (!std::isfinite(z)) return false;
        if (z < lowest) lowest = z;
    }
    // minZ is written only on success, so the caller's value survives every false return.
    if (count == 0) return false;
    minZ = lowest;
    return true;
}

VardelSkinAtomicUse ClassifyVardelSkinAtomic(const VardelSkinAtomicFacts& a, std::uint32_t atomicsTaken,
                                             std::uint32_t verticesTaken) {
    if (!a.drawn || !a.skinned) return VardelSkinAtomicUse::Skip;
    const bool usable = a.vertexCount >= 1 && a.vertexCount <= static_cast<std::int32_t>(kVardelSkinMaxVertices) &&
                        a.morphTargets == 1 && !a.nativeFormat && a.onPedHierarchy && a.hasPositions;
    // Tested before the limits, so an unusable atomic is skipped even when the snapshot is full
    // and does not make it fail.
    if (!usable) return VardelSkinAtomicUse::Skip;
    if (atomicsTaken >= kVardelSkinMaxAtomics ||
        verticesTaken + static_cast<std::uint32_t>(a.vertexCount) > kVardelSkinMaxVertices) {
        return VardelSkinAtomicUse::Overflow;
    }
    return VardelSkinAtomicUse::Take;
}

bool RebuildVardelSkinVertices(VardelVictim& r, const VardelSkinSource* sources, std::uint32_t count,
                               std::uint32_t nodeCount) noexcept {
    r.skinVertices.clear();
    if (count == 0 || count > kVardelSkinMaxAtomics) return false;
    std::uint32_t total = 0;
    for (std::uint32_t a = 0; a < count; ++a) {
        // Bounding each count first keeps the sum at 16 * 8192 = 131072 or less, so total cannot
        // wrap.
        if (sources[a].vertexCount == 0 || sources[a].vertexCount > kVardelSkinMaxVertices) return false;
        total += sources[a].vertexCount;
    }
    if (total > kVardelSkinMaxVertices) return false;
    // The function is noexcept, so a bad_alloc that got out would end the program.
    try {
        r.skinVertices.resize(total);
    } catch (const std::bad_alloc&) {
        r.skinVertices.clear();
        return false;
    }
    VardelBoneMatrix work[kVardelSkinMaxBones];
    std::uint32_t out = 0;
    for (std::uint32_t a = 0; a < count; ++a) {
        const VardelSkinSource& src = sources[a];
        if (src.boneCount == 0 || src.boneCount > kVardelSkinMaxBones || src.boneCount > nodeCount ||
            src.positions == nullptr || src.weights == nullptr || src.indices == nullptr || src.skinToBone == nullptr) {
            r.skinVertices.clear();
            return false;
        }
        for (auto& m : work) m = VardelBoneMatrix{};
        // The bone count was checked against the size of work above; each source matrix takes 16
        // floats.
        for (std::uint32_t b = 0; b < src.boneCount; ++b) work[b] = VardelBoneMatrixFrom(src.skinToBone + 16 * b);
        // out runs on across the atomics and ends at total, since both loops add up the same
        // vertex counts.
        for (std::uint32_t v = 0; v < src.vertexCount; ++v) {
            if (!BuildVardelSkinVertex(src.positions[v], src.weights[v], src.indices[v], src.boneCount, work,
                                       r.skinVertices[out++])) {
                r.skinVertices.clear();
                return false;
            }
        }
    }
    return true;
}

bool IsVardelSkinSnapshotFresh(const VardelVictim& r, const VardelSkinSnapshotKey& now, std::uint32_t t) {
    if (r.skinVertices.empty() || r.skinClump != now.clump || r.skinHierarchy != now.hierarchy ||
        r.skinNodeCount != now.nodeCount || r.skinAtomicCount != now.atomicCount ||
        r.skinVertices.size() != now.vertexCount)
        return false;
    // The atomic counts already match, so entries pair by index and a mere change of order also
    // makes the snapshot stale.
    for (std::uint32_t i = 0; i < now.atomicCount; ++i) {
        const VardelSkinAtomic& a = r.skinAtomics[i];
        const VardelSkinAtomic& b = now.atomics[i];
        if (a.geometry != b.geometry || a.skin != b.skin || a.vertices != b.vertices || a.vertexCount != b.vertexCount)
            return false;
    }
    // Unsigned subtraction survives a clock wrap: a snapshot at 0xFFFFFF00 seen at 0x64 is 356 ms
    // old and still fresh.
    return t - r.snapshotTime < kVardelSkinSnapshotLifeMs;
}

}  // namespace ombrix

#pragma once

// The struck ped's skin taken apart once (bone-space positions and weights per vertex) so that
// every render can find its lowest point from the current bone matrices alone.

#include <cstddef>
#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelSkinMaxBones = 128;
inline constexpr std::uint32_t kVardelSkinMaxAtomics = 16;
inline constexpr std::uint32_t kVardelSkinMaxVertices = 8192;
inline constexpr std::uint32_t kVardelSkinSnapshotLifeMs = 500;
inline constexpr float kVardelSkinWeightTolerance = 0.001f;

// The 3 x 4 part of a RenderWare matrix: right, up, at, position.
struct VardelBoneMatrix {
    float m[12] = {};
};

// Takes the 3 x 4 part of a 16-float RenderWare matrix.
VardelBoneMatrix VardelBoneMatrixFrom(const float* rwMatrix);
// The point p under the matrix.
void TransformVardelPoint(const VardelBoneMatrix& m, const float p[3], float out[3]);

// One vertex of the skin: every influence up to the first zero weight must be a finite weight in
// 0..1 on a bone below boneCount whose position is finite; no nonzero weight may follow a zero one
// and the weights must sum to 1 within 0.001. False leaves out unspecified.
bool BuildVardelSkinVertex(const float position[3], const float weights[4], const std::uint8_t bones[4],
                           std::uint32_t boneCount, const VardelBoneMatrix* skinToBone, VardelSkinVertex& out);

// The lowest world z of the vertices under the current node matrices; false when an influence
// names a bone at or above nodeCount or a z is not finite (nothing is corrected this render).
bool LowestVardelSkinZ(const VardelSkinVertex* vertices, std::size_t count, const VardelBoneMatrix* nodes,
                       std::uint32_t nodeCount, float& minZ);

// One skinned atomic as the game's skin getters give it: vertex positions, per-vertex weights and
// bone indices, and the skin-to-bone matrices (16 floats per bone).
struct VardelSkinSource {
    const float (*positions)[3] = nullptr;
    std::uint32_t vertexCount = 0;
    const float (*weights)[4] = nullptr;
    const std::uint8_t (*indices)[4] = nullptr;
    std::uint32_t boneCount = 0;
    const float* skinToBone = nullptr;
};

// One atomic of the ped's clump as the game describes it.
struct VardelSkinAtomicFacts {
    bool drawn = false;    // its render flag
    bool skinned = false;  // its geometry has a skin
    std::int32_t vertexCount = 0;
    std::int32_t morphTargets = 0;
    bool nativeFormat = false;
    bool onPedHierarchy = false;  // the atomic's hierarchy is the ped's
    bool hasPositions = false;
};
enum class VardelSkinAtomicUse { Skip, Take, Overflow };
// What the snapshot makes of the atomic after atomicsTaken atomics of verticesTaken vertices:
// a usable skin is taken unless it would pass 16 atomics or 8192 vertices in all (the snapshot
// fails); anything else is left out.
VardelSkinAtomicUse ClassifyVardelSkinAtomic(const VardelSkinAtomicFacts& atomic, std::uint32_t atomicsTaken,
                                             std::uint32_t verticesTaken);

// Rebuilds the record's vertices from up to 16 atomics of at most 8192 vertices in all; each skin
// needs 1..128 bones (no more than the hierarchy's nodes) and its arrays. Any failure, an
// allocation's included, empties the snapshot and returns false; nothing is thrown.
bool RebuildVardelSkinVertices(VardelVictim& record, const VardelSkinSource* sources, std::uint32_t count,
                               std::uint32_t nodeCount) noexcept;

// What the cached snapshot was taken from; it is used again while all of it is unchanged, it holds
// vertices and it is younger than 500 ms.
struct VardelSkinSnapshotKey {
    const void* clump = nullptr;
    const void* hierarchy = nullptr;
    std::uint32_t nodeCount = 0;
    const VardelSkinAtomic* atomics = nullptr;
    std::uint32_t atomicCount = 0;
    std::uint32_t vertexCount = 0;
};
bool IsVardelSkinSnapshotFresh(const VardelVictim& record, const VardelSkinSnapshotKey& now, std::uint32_t t);

}  // namespace ombrix

#pragma once

// A skinned clump's bone hierarchy (RenderWare's HAnim plugin as the game links it): the layouts
// the carry pose reads and the game's lookups of a clump's hierarchy.

#include <cstddef>
#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct RpHAnimNodeInfo {
    std::int32_t nodeId;  // the bone id
    std::int32_t nodeIndex;
    std::int32_t flags;
    RwFrame* frame;
};

struct RpHAnimHierarchy {
    std::int32_t flags;
    std::int32_t numNodes;
    RwMatrix* matrixArray;
    void* matrixArrayUnaligned;
    RpHAnimNodeInfo* nodeInfo;
};

// RpHAnimHierarchy's fields by offset, for code that reads them through the field helpers.
namespace hierarchy {
inline constexpr std::uint32_t kFlags = 0x00;      // int32
inline constexpr std::uint32_t kNodeCount = 0x04;  // int32
inline constexpr std::uint32_t kMatrices = 0x08;   // RwMatrix*
inline constexpr std::uint32_t kNodeInfo = 0x10;   // RpHAnimNodeInfo*
}  // namespace hierarchy

// Hierarchy flags under which the matrices are not the plain per-node array the pose expects.
inline constexpr std::int32_t kHierarchyFlagsNotPoseable = 0x4003;

// Matrix flag bits that claim an identity or orthonormal matrix; cleared on every matrix the pose
// changes so that nothing takes a shortcut over it.
inline constexpr std::uint32_t kMatrixFlagInternalIdentity = 0x20000;
inline constexpr std::uint32_t kMatrixFlagsIdentityOrNormal = 0x20001;

inline constexpr std::uint32_t kGetAnimHierarchyFromSkinClump = 0x734A40;  // cdecl clump
inline constexpr std::uint32_t kGetAnimHierarchyFromClump = 0x734B10;      // cdecl clump

#if defined(__i386__)
static_assert(sizeof(RpHAnimNodeInfo) == 0x10);
static_assert(offsetof(RpHAnimHierarchy, numNodes) == 0x04);
static_assert(offsetof(RpHAnimHierarchy, matrixArray) == 0x08);
static_assert(offsetof(RpHAnimHierarchy, nodeInfo) == 0x10);
#endif

// The skin hierarchy of a clump (through its first skinned atomic).
inline RpHAnimHierarchy* GetAnimHierarchyFromSkinClump(RpClump* clump) {
    return At<RpHAnimHierarchy*(GAME_CDECL*)(RpClump*)>(kGetAnimHierarchyFromSkinClump)(clump);
}
// The hierarchy attached to the clump's frames.
inline RpHAnimHierarchy* GetAnimHierarchyFromClump(RpClump* clump) {
    return At<RpHAnimHierarchy*(GAME_CDECL*)(RpClump*)>(kGetAnimHierarchyFromClump)(clump);
}

// The skin renderer's cached hierarchy: while it names a hierarchy, the renderer may reuse bone
// matrices it computed before, so it is cleared whenever those matrices are changed or put back.
inline RpHAnimHierarchy** SkinMatrixCacheHierarchy() {
    return reinterpret_cast<RpHAnimHierarchy**>(static_cast<std::uintptr_t>(0xC978D4));
}

}  // namespace game

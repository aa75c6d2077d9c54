#pragma once

// RenderWare's skin plug-in getters and the game's ground query, as the ground correction reads a
// struck ped's skin (1.0 US).

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/RenderWare.h"
#include "game/SkinHierarchy.h"

namespace game {

struct RpSkin;

inline constexpr std::uint32_t kRpSkinGeometryGetSkin = 0x7C7550;
inline constexpr std::uint32_t kRpSkinAtomicGetHAnimHierarchy = 0x7C7540;
inline constexpr std::uint32_t kRpSkinGetNumBones = 0x7C77E0;
inline constexpr std::uint32_t kRpSkinGetVertexBoneWeights = 0x7C77F0;
inline constexpr std::uint32_t kRpSkinGetVertexBoneIndices = 0x7C7800;
inline constexpr std::uint32_t kRpSkinGetSkinToBoneMatrices = 0x7C7810;
inline constexpr std::uint32_t kFindGroundZFor3DCoord = 0x5696C0;


inline RpSkin* RpSkinGeometryGetSkin(RpGeometry* geometry) {
    return At<RpSkin*(GAME_CDECL*)(RpGeometry*)>(kRpSkinGeometryGetSkin)(geometry);
}
inline RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic) {
    return At<RpHAnimHierarchy*(GAME_CDECL*)(const RpAtomic*)>(kRpSkinAtomicGetHAnimHierarchy)(atomic);
}
inline std::uint32_t RpSkinGetNumBones(RpSkin* skin) { return At<std::uint32_t(GAME_CDECL*)(RpSkin*)>(kRpSkinGetNumBones)(skin); }
// Four weights per vertex.
inline const float* RpSkinGetVertexBoneWeights(RpSkin* skin) {
    return At<const float*(GAME_CDECL*)(RpSkin*)>(kRpSkinGetVertexBoneWeights)(skin);
}
// Four bone indices (bytes) per vertex.
inline const std::uint8_t* RpSkinGetVertexBoneIndices(RpSkin* skin) {
    return At<const std::uint8_t*(GAME_CDECL*)(RpSkin*)>(kRpSkinGetVertexBoneIndices)(skin);
}
inline const RwMatrix* RpSkinGetSkinToBoneMatrices(RpSkin* skin) {
    return At<const RwMatrix*(GAME_CDECL*)(RpSkin*)>(kRpSkinGetSkinToBoneMatrices)(skin);
}

// The highest ground under (x, y) below z, with whether any was found.
inline float FindGroundZFor3DCoord(float x, float y, float z, std::uint8_t* found, void** entity) {
    return At<float(GAME_CDECL*)(float, float, float, std::uint8_t*, void**)>(kFindGroundZFor3DCoord)(x, y, z, found, entity);
}

}  // namespace game

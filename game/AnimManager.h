#pragma once

// The game's animation manager (CAnimManager): its tables of animation blocks and animation
// hierarchies, the block reference counts, loading an IFP file from a stream, and blending a
// hierarchy into a clump.

#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "game/CallingConventions.h"
#include "game/RenderWare.h"

namespace game {

struct CAnimBlock;
struct CAnimBlendHierarchy;

namespace anim_manager {
inline constexpr std::uint32_t kBlockTable = 0xB5D4A0;        // CAnimBlock[]
inline constexpr std::uint32_t kBlockSize = 32;
inline constexpr std::uint32_t kBlocksInUse = 0xB4EA30;       // int32
inline constexpr std::uint32_t kHierarchyTable = 0xB4EA40;    // CAnimBlendHierarchy[]
inline constexpr std::uint32_t kHierarchySize = 24;
inline constexpr std::uint32_t kAnimationsInUse = 0xB4EA2C;   // int32
// The capacity of the two tables.
inline constexpr std::int32_t kMaxBlocks = 180;
inline constexpr std::int32_t kMaxAnimations = 2500;
}  // namespace anim_manager

namespace anim_block {
inline constexpr std::uint32_t kLoaded = 0x10;          // uint8
inline constexpr std::uint32_t kReferences = 0x12;      // int16
inline constexpr std::uint32_t kFirstAnimation = 0x14;  // int32, index in the hierarchy table
inline constexpr std::uint32_t kAnimationCount = 0x18;  // int32
}  // namespace anim_block

inline CAnimBlock* AnimBlockAt(std::int32_t index) {
    return reinterpret_cast<CAnimBlock*>(static_cast<std::uintptr_t>(anim_manager::kBlockTable) +
                                         static_cast<std::uintptr_t>(index) * anim_manager::kBlockSize);
}
inline CAnimBlendHierarchy* AnimHierarchyAt(std::int32_t index) {
    return reinterpret_cast<CAnimBlendHierarchy*>(static_cast<std::uintptr_t>(anim_manager::kHierarchyTable) +
                                                  static_cast<std::uintptr_t>(index) * anim_manager::kHierarchySize);
}
inline std::int32_t AnimBlocksInUse() {
    return *reinterpret_cast<const std::int32_t*>(static_cast<std::uintptr_t>(anim_manager::kBlocksInUse));
}
inline std::int32_t AnimationsInUse() {
    return *reinterpret_cast<const std::int32_t*>(static_cast<std::uintptr_t>(anim_manager::kAnimationsInUse));
}

// Block search by name (case-insensitive in the game); null when there is none.
inline CAnimBlock* GetAnimationBlock(const char* name) {
    return At<CAnimBlock*(GAME_CDECL*)(const char*)>(0x4D3940)(name);
}
inline std::int32_t GetAnimationBlockIndex(const char* name) {
    return At<std::int32_t(GAME_CDECL*)(const char*)>(0x4D3990)(name);
}
inline void AddAnimBlockRef(std::int32_t blockIndex) {
    At<void(GAME_CDECL*)(std::int32_t)>(0x4D3FB0)(blockIndex);
}
inline void RemoveAnimBlockRef(std::int32_t blockIndex) {
    At<void(GAME_CDECL*)(std::int32_t)>(0x4D3FF0)(blockIndex);
}
// An animation of a block by name.
inline CAnimBlendHierarchy* GetAnimation(const char* name, const CAnimBlock* block) {
    return At<CAnimBlendHierarchy*(GAME_CDECL*)(const char*, const CAnimBlock*)>(0x4D42F0)(name, block);
}
// Reads a whole IFP file from the stream into the tables.
inline void LoadAnimFile(RwStream* stream, bool compress, const char (*uncompressed)[32]) {
    At<void(GAME_CDECL*)(RwStream*, bool, const char(*)[32])>(0x4D47F0)(stream, compress, uncompressed);
}
inline CAnimBlendAssociation* BlendAnimation(RpClump* clump, CAnimBlendHierarchy* hierarchy, std::int32_t flags,
                                             float blendDelta) {
    return At<CAnimBlendAssociation*(GAME_CDECL*)(RpClump*, CAnimBlendHierarchy*, std::int32_t, float)>(0x4D4410)(
        clump, hierarchy, flags, blendDelta);
}

}  // namespace game

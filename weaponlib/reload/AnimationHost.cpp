/*
 * Compares an owner's remembered block and animation with the game's current tables.
 */
#include "weaponlib/reload/AnimationHost.h"

namespace weaponlib {

bool HoldsOwnAnimationBlock(const AnimationHost& host, const char* blockName, const game::CAnimBlock* block,
                            const game::CAnimBlendHierarchy* hierarchy, std::int32_t blockIndex,
                            std::int32_t animIndex) {
    if (block == nullptr || hierarchy == nullptr) return false;
    // Both indices are range-checked before any table lookup; with 5 blocks in use, index 5 is
    // refused.
    if (blockIndex < 0 || blockIndex >= host.blocksInUse()) return false;
    if (animIndex < 0 || animIndex >= host.animationsInUse()) return false;
    // The name and the index must each lead to the same block, so a replaced entry fails.
    if (host.findBlock(blockName) != block) return false;
    if (host.blockAt(blockIndex) != block) return false;
    const AnimBlockState state = host.readBlock(block);
    if (state.firstAnimation != animIndex || state.animationCount != 1) return false;
    return host.hierarchyAt(animIndex) == hierarchy;
}

}  // namespace weaponlib

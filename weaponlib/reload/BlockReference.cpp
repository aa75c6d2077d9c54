/*
 * Applies the give-back rule to the game's live tables and clears the holder's flag.
 */
#include "weaponlib/reload/BlockReference.h"

namespace weaponlib {

void LetGoOfBlockReference(const AnimationHost& host, const game::CAnimBlock* block, std::int32_t blockIndex,
                           std::uint8_t& referenceTaken) {
    if (referenceTaken && block != nullptr) {
        // The defaults refuse, so an entry that no longer matches is never read.
        HeldBlockView view;
        view.sameTableEntry = blockIndex >= 0 && blockIndex < host.blocksInUse() && host.blockAt(blockIndex) == block;
        if (view.sameTableEntry) {
            const AnimBlockState state = host.readBlock(block);
            view.loaded = state.loaded;
            view.references = state.references;
        }
        if (ReferenceGoesBack(view)) host.removeBlockReference(blockIndex);
    }
    // Cleared on each path, so a second call cannot return the reference twice.
    referenceTaken = 0;
}

}  // namespace weaponlib

#pragma once

// The one rule for a reference that one of our loaders took on a game animation block: whenever the
// loader lets go of the block (a load that forgets it, the restarts' release, an unload), the
// reference goes back while the game still has that block at the index it was taken on, loaded and
// counting references. A block the game unloaded or replaced took its references with it.

#include <cstdint>

#include "weaponlib/reload/AnimationHost.h"

namespace weaponlib {

// What the game's tables show of a block a reference was taken on.
struct HeldBlockView {
    bool sameTableEntry = false;  // the index is in use and holds the block
    bool loaded = false;
    std::int16_t references = 0;
};

constexpr bool ReferenceGoesBack(const HeldBlockView& view) {
    return view.sameTableEntry && view.loaded && view.references > 0;
}

// Gives back the reference when the rule says so; the holder's flag is clear afterwards either way.
void LetGoOfBlockReference(const AnimationHost& host, const game::CAnimBlock* block, std::int32_t blockIndex,
                           std::uint8_t& referenceTaken);

}  // namespace weaponlib

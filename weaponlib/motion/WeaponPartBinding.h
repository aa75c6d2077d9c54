#pragma once

// How the parts of an LXR clip bind to a clump: every part name to exactly one frame, a direct
// child of the root frame, and (in the full build) to exactly one atomic on that frame. The walks
// over the clump are RenderWare callbacks; the records they fill and the judgments over them live
// here so that they hold the same on every build.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/RenderWare.h"

namespace weaponlib {

// The record of FindFrameByNameCallback: one part name searched among every frame below the root.
struct FrameNameSearch {
    const char* name = nullptr;
    game::RwFrame* found = nullptr;
    std::uint32_t matches = 0;
};

// The record of FrameAtomicCallback: the atomics attached to one part frame.
struct FrameAtomicSearch {
    const game::RwFrame* frame = nullptr;
    game::RpAtomic* found = nullptr;
    std::uint32_t matches = 0;
};

// Counts a frame whose game name (null or empty when it has none) equals the searched name byte for byte.
void NoteFrameName(FrameNameSearch& search, game::RwFrame* frame, const char* frameName);

// Counts an atomic whose frame is the searched frame.
void NoteFrameAtomic(FrameAtomicSearch& search, game::RpAtomic* atomic, const game::RwFrame* atomicFrame);

enum class PartBindRefusal {
    None,
    AtomicCount,     // the clump's atomics do not match the part names one for one
    NoFrame,         // no frame carries the part's name
    DuplicateFrame,  // several frames carry it
    NotChildOfRoot,  // the part frame is not a direct child of the root frame
    NoAtomic,        // no atomic hangs on the part frame
    SharedFrame,     // several atomics hang on it
};

PartBindRefusal JudgeAtomicCount(std::int32_t atomicCount, std::size_t partCount);
PartBindRefusal JudgePartFrame(const FrameNameSearch& search, const game::RwFrame* parentOfFound,
                               const game::RwFrame* root);
PartBindRefusal JudgePartAtomic(const FrameAtomicSearch& search);

// The walks over one clump that binding needs: RenderWare's own on the game side, a fake clump in tests.
struct ClumpWalker {
    void* context = nullptr;
    game::RwFrame* root = nullptr;
    std::int32_t atomicCount = 0;
    void (*findFrames)(void* context, FrameNameSearch& search) = nullptr;     // every frame below root
    void (*findAtomics)(void* context, FrameAtomicSearch& search) = nullptr;  // every atomic of the clump
    game::RwFrame* (*parentOf)(void* context, const game::RwFrame* frame) = nullptr;
};

struct PartBindings {
    std::vector<game::RwFrame*> frames;    // in part-name order
    std::vector<game::RpAtomic*> atomics;  // in part-name order; empty unless atomics are bound
};

// Binds every part name in order; out is filled only when every part bound.
PartBindRefusal BindWeaponParts(const std::vector<std::string>& partNames, bool bindAtomics, const ClumpWalker& walker,
                                PartBindings& out);

}  // namespace weaponlib

/*
 * Turns part names into frame and atomic pointers by running the walker's callbacks once per name
 * and judging what they counted. The Note functions add matches to a search record, the Judge
 * functions turn its count into a refusal, and the binding loop stops at the first refusal.
 */
#include "weaponlib/motion/WeaponPartBinding.h"

#include <cstring>
#include <utility>

namespace weaponlib {

void NoteFrameName(FrameNameSearch& search, game::RwFrame* frame, const char* frameName) {
    if (search.name == nullptr || frameName == nullptr || frameName[0] == '\0') return;
    if (std::strcmp(frameName, search.name) != 0) return;
    // A later match overwrites an earlier one, so found means something only when matches is
    // exactly 1.
    search.found = frame;
    ++search.matches;
}

void NoteFrameAtomic(FrameAtomicSearch& search, game::RpAtomic* atomic, const game::RwFrame* atomicFrame) {
    if (search.frame == nullptr || atomicFrame != search.frame) return;
    search.found = atomic;
    ++search.matches;
}

PartBindRefusal JudgeAtomicCount(std::int32_t atomicCount, std::size_t partCount) {
    // The sign is tested before the cast, since -1 as size_t would be a huge count. This check
    // applies even when atomics are not bound.
    if (atomicCount < 0 || static_cast<std::size_t>(atomicCount) != partCount) return PartBindRefusal::AtomicCount;
    return PartBindRefusal::None;
}

PartBindRefusal JudgePartFrame(const FrameNameSearch& search, const game::RwFrame* parentOfFound,
                               const game::RwFrame* root) {
    if (search.matches == 0 || search.found == nullptr) return PartBindRefusal::NoFrame;
    if (search.matches > 1) return PartBindRefusal::DuplicateFrame;
    if (root == nullptr || parentOfFound != root) return PartBindRefusal::NotChildOfRoot;
    return PartBindRefusal::None;
}

PartBindRefusal JudgePartAtomic(const FrameAtomicSearch& search) {
    if (search.matches == 0 || search.found == nullptr) return PartBindRefusal::NoAtomic;
    if (search.matches > 1) return PartBindRefusal::SharedFrame;
    return PartBindRefusal::None;
}

PartBindRefusal BindWeaponParts(const std::vector<std::string>& partNames, bool bindAtomics, const ClumpWalker& walker,
                                PartBindings& out) {
    if (const PartBindRefusal count = JudgeAtomicCount(walker.atomicCount, partNames.size());
        count != PartBindRefusal::None) {
        return count;
    }
    PartBindings bindings;
    bindings.frames.reserve(partNames.size());
    if (bindAtomics) bindings.atomics.reserve(partNames.size());
    for (const std::string& name : partNames) {
        // A fresh record for each name; a reused one would carry the previous match count over and
        // report a duplicate.
        FrameNameSearch frameSearch;
        frameSearch.name = name.c_str();
        walker.findFrames(walker.context, frameSearch);
        // The parent is asked for only when a frame was found; the judge refuses an empty search
        // before it looks at the parent.
        const game::RwFrame* parent = frameSearch.found ? walker.parentOf(walker.context, frameSearch.found) : nullptr;
        if (const PartBindRefusal frame = JudgePartFrame(frameSearch, parent, walker.root);
            frame != PartBindRefusal::None) {
            return frame;
        }
        if (bindAtomics) {
            FrameAtomicSearch atomicSearch;
            atomicSearch.frame = frameSearch.found;
            walker.findAtomics(walker.context, atomicSearch);
            if (const PartBindRefusal atomic = JudgePartAtomic(atomicSearch); atomic != PartBindRefusal::None) {
                return atomic;
            }
            bindings.atomics.push_back(atomicSearch.found);
        }
        // Pushed once the atomic has passed too, so index i means the same part in both lists.
        bindings.frames.push_back(frameSearch.found);
    }
    // Results are built in a local and moved out at the end, so a refusal halfway leaves the
    // caller's out as it was.
    out = std::move(bindings);
    return PartBindRefusal::None;
}

}  // namespace weaponlib

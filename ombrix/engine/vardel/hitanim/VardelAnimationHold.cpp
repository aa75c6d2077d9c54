/*
 * Walks a clump's animation associations through the access table to freeze them, push them under
 * the hit animation or put them back. Original values live in the victim's saved slots, claimed
 * the first time an association is touched. A slot's pointer is used only after the association is
 * found on the clump again, because the game may have destroyed it meanwhile. Values are read,
 * changed by the slot helpers and written back as a set.
 */
#include "ombrix/engine/vardel/hitanim/VardelAnimationHold.h"

namespace ombrix {

namespace {

constexpr std::uint16_t kFlagPlaying = 0x0001;
constexpr std::uint16_t kFlagOwnedElsewhere = 0x8000;  // left alone by the hold

VardelSavedAnimation* SlotFor(VardelVictim& v, const VardelAssociationAccess& access,
                              game::CAnimBlendAssociation* a) {
    game::CAnimBlendHierarchy* h = access.hierarchy(a);
    const std::int32_t id = access.read(a).animationId;
    const std::int32_t i = FindVardelSavedSlot(v.savedAnimations, a, h, id);
    // No slot means the original values cannot be kept, so the callers leave such an association
    // untouched.
    if (i < 0) return nullptr;
    ClaimVardelSavedSlot(v.savedAnimations[i], a, h, id);
    return &v.savedAnimations[i];
}

}  // namespace

bool IsVardelAssociationOnClump(const VardelAssociationAccess& access, game::RpClump* clump,
                                const game::CAnimBlendAssociation* association) {
    // Compares addresses only and never reads through association, so a pointer to one already
    // destroyed can be tested.
    for (game::CAnimBlendAssociation* a = access.first(clump); a != nullptr; a = access.next(a))
        if (a == association) return true;
    return false;
}

void FreeVardelSlotsOffClump(VardelVictim& v, const VardelAssociationAccess& access, game::RpClump* clump) {
    for (VardelSavedAnimation& s : v.savedAnimations)
        if (s.association != nullptr && !IsVardelAssociationOnClump(access, clump, s.association))
            s = VardelSavedAnimation{};
}

void PushDownVardelAssociations(VardelVictim& v, const VardelAssociationAccess& access, game::RpClump* clump,
                                const game::CAnimBlendAssociation* hit) {
    for (game::CAnimBlendAssociation* a = access.first(clump); a != nullptr; a = access.next(a)) {
        if (a == hit || (access.flags(a) & kFlagOwnedElsewhere)) continue;
        VardelSavedAnimation* slot = SlotFor(v, access, a);
        if (slot == nullptr) continue;
        VardelAssociationValues values = access.read(a);
        PushDownVardelAnimation(*slot, values);
        access.write(a, values);
    }
}

void HoldVardelAssociations(VardelVictim& v, const VardelAssociationAccess& access, game::RpClump* clump,
                            const game::CAnimBlendAssociation* hit, bool restore, bool pedDead) {
    // Stale slots are freed before the freeze below, which may need them for new associations.
    for (VardelSavedAnimation& s : v.savedAnimations) {
        if (s.association == nullptr) continue;
        if (!IsVardelAssociationOnClump(access, clump, s.association)) {
            s = VardelSavedAnimation{};
        } else if (restore) {
            // Copied out first, because the restore frees the slot while the write still needs the
            // pointer.
            game::CAnimBlendAssociation* a = s.association;
            VardelAssociationValues values = access.read(a);
            RestoreVardelAnimation(s, values, pedDead);
            access.write(a, values);
        }
    }
    // Going on would freeze the animations that were just put back.
    if (restore) return;
    for (game::CAnimBlendAssociation* a = access.first(clump); a != nullptr; a = access.next(a)) {
        const std::uint16_t flags = access.flags(a);
        // Unlike the push-down, the freeze passes over associations that are not playing.
        if (a == hit || !(flags & kFlagPlaying) || (flags & kFlagOwnedElsewhere)) continue;
        VardelSavedAnimation* slot = SlotFor(v, access, a);
        if (slot == nullptr) continue;
        VardelAssociationValues values = access.read(a);
        HoldVardelAnimation(*slot, values);
        access.write(a, values);
    }
}

}  // namespace ombrix

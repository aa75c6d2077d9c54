/*
 * Keeps a victim's other animations out of the way of the hit animation and puts them back later.
 * A slot is found, then claimed, and holding or pushing down saves the old values in it before
 * overwriting them. The values are worked on as a copy, so nothing reaches an association until
 * the caller writes it there.
 */
#include "ombrix/engine/vardel/hitanim/VardelSavedAnimations.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

std::int32_t FindVardelSavedSlot(VardelSavedAnimation (&slots)[64], const game::CAnimBlendAssociation* association,
                                 const game::CAnimBlendHierarchy* hierarchy, std::int32_t animationId) {
    std::int32_t firstFree = -1;
    for (std::int32_t i = 0; i < 64; ++i) {
        const VardelSavedAnimation& s = slots[i];
        if (s.association == nullptr) {
            // The search goes on past a free slot, since the matching one may sit behind it after
            // an earlier restore.
            if (firstFree < 0) firstFree = i;
        } else if (s.association == association && s.hierarchy == hierarchy && s.animationId == animationId) {
            return i;
        }
    }
    return firstFree;
}

void ClaimVardelSavedSlot(VardelSavedAnimation& slot, game::CAnimBlendAssociation* association,
                          game::CAnimBlendHierarchy* hierarchy, std::int32_t animationId) {
    if (slot.association == association && slot.hierarchy == hierarchy && slot.animationId == animationId) return;
    // Clears the saved flags too; otherwise the new association would get back the values of the
    // old one.
    slot = VardelSavedAnimation{};
    slot.association = association;
    slot.hierarchy = hierarchy;
    slot.animationId = animationId;
}

namespace {

void SaveBlendOnce(VardelSavedAnimation& slot, const VardelAssociationValues& a) {
    if (slot.blendSaved) return;
    slot.savedBlendAmount = a.blendAmount;
    slot.savedBlendDelta = a.blendDelta;
    slot.blendSaved = 1;
}

}  // namespace

void HoldVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a) {
    SaveBlendOnce(slot, a);
    if (std::isfinite(a.speed) && a.speed >= 0.0f && a.speed <= 20.0f) {
        // After the first hold frozenSpeed is 0, so a speed still at 0 is not saved over the real
        // one. If the speed has been set to 1.2 meanwhile, 1.2 becomes the value to restore.
        if (!slot.speedSaved || std::fabs(a.speed - slot.frozenSpeed) > 0.0001f) {
            slot.savedSpeed = a.speed;
            slot.speedSaved = 1;
        }
        slot.frozenSpeed = 0.0f;
        a.speed = 0.0f;
    }
    a.blendDelta = 0.0f;
}

void PushDownVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a) {
    SaveBlendOnce(slot, a);
    a.blendAmount = kVardelPushedDownBlend;
    a.blendDelta = 0.0f;
}

float VardelDeadPedBlendDelta(std::uint16_t word0E, std::int32_t id) {
    const bool lying = (id >= 15 && id <= 27 && id != 21) || id == 36 || id == 39;
    return word0E == 0 && lying ? 4.0f : -4.0f;
}

void RestoreVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a, bool pedDead) {
    if (slot.speedSaved && std::isfinite(a.speed) && std::fabs(a.speed - slot.frozenSpeed) <= 0.0001f)
        a.speed = slot.savedSpeed;
    if (slot.blendSaved) {
        if (pedDead) {
            // An amount of 0 is raised to 0.0001; a higher one stays, and the delta does the
            // fading.
            a.blendAmount = std::max(a.blendAmount, kVardelPushedDownBlend);
            a.blendDelta = VardelDeadPedBlendDelta(a.word0E, a.animationId);
        } else {
            a.blendAmount = slot.savedBlendAmount;
            a.blendDelta = slot.savedBlendDelta;
        }
    }
    slot = VardelSavedAnimation{};
}

}  // namespace ombrix

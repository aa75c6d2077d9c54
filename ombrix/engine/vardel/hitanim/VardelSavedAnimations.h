#pragma once

// The bookkeeping of a victim's other animations while the hit animation owns the ped: which slot
// remembers an association, what is saved once, and what goes back afterwards.

#include <cstdint>

#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr std::uint32_t kVardelSavedAnimationCount = 64;
inline constexpr float kVardelPushedDownBlend = 0.0001f;

// The values of one association that the hold changes.
struct VardelAssociationValues {
    float speed = 0.0f;
    float blendAmount = 0.0f;
    float blendDelta = 0.0f;
    std::uint16_t word0E = 0;
    std::int32_t animationId = 0;
};

// The slot that remembers this association (same association, hierarchy and id), else the first
// free one, else -1: with all 64 taken the association is left alone.
std::int32_t FindVardelSavedSlot(VardelSavedAnimation (&slots)[64], const game::CAnimBlendAssociation* association,
                                 const game::CAnimBlendHierarchy* hierarchy, std::int32_t animationId);
// Claims the slot for the association (keeps what it saved when it already held it).
void ClaimVardelSavedSlot(VardelSavedAnimation& slot, game::CAnimBlendAssociation* association,
                          game::CAnimBlendHierarchy* hierarchy, std::int32_t animationId);

// Freezes: blend saved once; a sane speed (0..20) saved unless already saved and unchanged, then 0;
// blend delta 0.
void HoldVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a);
// Pushed under the hit animation: blend saved once, then amount 0.0001 and delta 0.
void PushDownVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a);
// Puts back the speed (unless someone changed it meanwhile) and the blend (a dead ped fades its
// lying and dying animations in and the rest out); the slot is freed.
void RestoreVardelAnimation(VardelSavedAnimation& slot, VardelAssociationValues& a, bool pedDead);
// The blend delta a dead ped's association is given back.
float VardelDeadPedBlendDelta(std::uint16_t word0E, std::int32_t animationId);

}  // namespace ombrix

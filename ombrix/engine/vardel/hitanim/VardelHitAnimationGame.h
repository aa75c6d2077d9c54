#pragma once

// What the hit animation needs of the game's animation system: a clump's association list with
// the held values, blending a hierarchy in, the finish callback, the pose time and the flags. The
// 32-bit glue fills it; host tests fill it with a fake clump. Without a table no full-body
// animation plays (peds still take their damage).

#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "ombrix/engine/vardel/hitanim/VardelAnimationHold.h"

namespace ombrix {

struct VardelHitAnimationGame {
    VardelAssociationAccess list;
    // 0x4D4410 with the flags and blend delta.
    game::CAnimBlendAssociation* (*blend)(game::RpClump* clump, game::CAnimBlendHierarchy* hierarchy,
                                          std::int32_t flags, float blendDelta);
    void (*setFinishCallback)(game::CAnimBlendAssociation* association, game::AnimationFinishCallback callback,
                              void* data);  // 0x4CEBC0
    void (*finishCallback)(const game::CAnimBlendAssociation* association, game::AnimationFinishCallback& callback,
                           void*& data);
    void (*setCurrentTime)(game::CAnimBlendAssociation* association, float seconds);  // 0x4CEA80
    void (*setFlags)(game::CAnimBlendAssociation* association, std::uint16_t flags);
};

const VardelHitAnimationGame* VardelHitAnimationGameTable();
void SetVardelHitAnimationGame(const VardelHitAnimationGame* table);

// The association's finish callback: the record forgets the association that ended. Runs inside
// the game's animation code.
void GAME_CDECL OnVardelHitAssociationFinished(game::CAnimBlendAssociation* association, void* record) noexcept;

}  // namespace ombrix

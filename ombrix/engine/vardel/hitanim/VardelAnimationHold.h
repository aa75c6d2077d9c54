#pragma once

// The holding of a struck ped's other animations over its clump's association list: freezing them
// when the reaction begins, pushing them under the hit animation every frame, and putting them
// back at the end (a dead ped's lying animations fade in, the rest out).

#include <cstdint>

#include "game/AnimBlendAssociation.h"
#include "game/RenderWare.h"
#include "ombrix/engine/vardel/hitanim/VardelSavedAnimations.h"

namespace ombrix {

// The association list of a clump and the values the hold reads and writes.
struct VardelAssociationAccess {
    game::CAnimBlendAssociation* (*first)(game::RpClump* clump);
    game::CAnimBlendAssociation* (*next)(game::CAnimBlendAssociation* association);
    game::CAnimBlendHierarchy* (*hierarchy)(const game::CAnimBlendAssociation* association);
    std::uint16_t (*flags)(const game::CAnimBlendAssociation* association);
    VardelAssociationValues (*read)(const game::CAnimBlendAssociation* association);
    // Writes speed, blend amount and blend delta.
    void (*write)(game::CAnimBlendAssociation* association, const VardelAssociationValues& values);
};

bool IsVardelAssociationOnClump(const VardelAssociationAccess& access, game::RpClump* clump,
                                const game::CAnimBlendAssociation* association);
// Frees the slots whose association left the clump.
void FreeVardelSlotsOffClump(VardelVictim& victim, const VardelAssociationAccess& access, game::RpClump* clump);
// Every association but the hit one with bit 15 of its flags clear goes under the hit animation;
// one that finds no slot (all 64 taken) is left as the game has it.
void PushDownVardelAssociations(VardelVictim& victim, const VardelAssociationAccess& access, game::RpClump* clump,
                                const game::CAnimBlendAssociation* hit);
// restore = false freezes the playing ones (bit 0 set, bit 15 clear) but the hit one; true puts
// every saved one that is still on the clump back and frees its slot.
void HoldVardelAssociations(VardelVictim& victim, const VardelAssociationAccess& access, game::RpClump* clump,
                            const game::CAnimBlendAssociation* hit, bool restore, bool pedDead);

}  // namespace ombrix

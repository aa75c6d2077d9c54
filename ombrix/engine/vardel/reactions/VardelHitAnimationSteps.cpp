#include "ombrix/engine/vardel/reactions/VardelReactions.h"

// Placeholders until the hit animations arrive: nothing starts, nothing is held, no association
// is ours.

namespace ombrix {

void StartVardelHitAnimation(VardelVictim&, std::uint32_t) {}
void UpdateVardelHitAnimation(VardelVictim&, std::uint32_t) {}
game::CAnimBlendAssociation* FindVardelHitAssociation(const VardelVictim&) { return nullptr; }
void HoldVardelVictimAnimations(VardelVictim&, bool) {}

}  // namespace ombrix

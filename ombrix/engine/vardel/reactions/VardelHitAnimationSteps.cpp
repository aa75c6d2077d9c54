#include "ombrix/engine/vardel/reactions/VardelReactions.h"

// Placeholders until the hit animations and the electric disable arrive: nothing starts, nothing
// is held, no association is ours, no vehicle is disabled.

namespace ombrix {

void StartVardelHitAnimation(VardelVictim&, std::uint32_t) {}
void UpdateVardelHitAnimation(VardelVictim&, std::uint32_t) {}
game::CAnimBlendAssociation* FindVardelHitAssociation(const VardelVictim&) { return nullptr; }
void HoldVardelVictimAnimations(VardelVictim&, bool) {}
void ElectricDisableVehicle(const VardelEntityRef&, std::uint32_t) {}
void UpdateDisabledVehicles(std::uint32_t) {}
void VardelSystem::ResetDisabledVehicles(bool) {}

}  // namespace ombrix

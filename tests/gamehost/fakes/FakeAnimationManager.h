#pragma once

// The game's animation manager at its real addresses: the block and hierarchy tables with their
// counts (game/AnimManager.h), block lookups and references, loading an IFP file from a memory
// stream, blending a hierarchy into a clump and the clump's list of associations laid out as the
// game's (game/AnimBlendAssociation.h). AdvanceAnimations plays the associations as the game's
// frame would: blend amounts move by their deltas, and one that blended out with its
// remove-when-blended-out flag is removed after its finish callback ran.

#include <cstdint>
#include <string>
#include <vector>

#include "game/AnimBlendAssociation.h"
#include "game/RenderWare.h"

namespace gamehost {

void InstallFakeAnimationManager();

// The game's own blocks, loaded before any module: "ped" and "shotgun".
inline constexpr std::int32_t kStockBlocks = 2;

std::int32_t BlockIndex(const std::string& name);  // -1 when none
std::int16_t BlockReferences(std::int32_t index);
bool BlockLoaded(std::int32_t index);

std::vector<game::CAnimBlendAssociation*> Associations(game::RpClump* clump);
std::string AssociationAnimation(game::CAnimBlendAssociation* association);
float AssociationBlendAmount(game::CAnimBlendAssociation* association);
float AssociationBlendDelta(game::CAnimBlendAssociation* association);
std::uint16_t AssociationFlags(game::CAnimBlendAssociation* association);

// Moves every association on by seconds of game time.
void AdvanceAnimations(float seconds);

inline constexpr std::uint32_t kLoadAnimFile = 0x4D47F0;
inline constexpr std::uint32_t kBlendAnimation = 0x4D4410;
inline constexpr std::uint32_t kAddAnimBlockRef = 0x4D3FB0;
inline constexpr std::uint32_t kRemoveAnimBlockRef = 0x4D3FF0;

}  // namespace gamehost

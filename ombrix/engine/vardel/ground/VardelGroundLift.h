#pragma once

// The lift itself around one ped's render: its bone matrices saved into the ground save block and
// raised, then put back byte for byte; and the judgements around it (is there a floor, which
// trace line).

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/vardel/state/VardelSystem.h"

namespace ombrix {

inline constexpr float kVardelFloorSearchLift = 0.5f;  // the ground query starts this far above the ped
inline constexpr float kVardelFloorMaxGap = 1.65f;
inline constexpr std::uint32_t kVardelGroundTraceMs = 250;

// Saves the node count's matrices (at most 128) into the block and raises each one's z by offset,
// clearing flag 0x20000 of each; false (nothing changed) for a node count outside 1..128.
bool LiftVardelBoneMatrices(VardelGroundSave& block, game::RwMatrix* matrices, std::uint32_t nodeCount,
                            float offset);
// Copies the saved matrices back.
void PutBackVardelBoneMatrices(const VardelGroundSave& block, game::RwMatrix* matrices);

// A floor under the ped: found, finite, the ped not moving vertically and not airborne, and the
// ped within 1.65 of it.
bool VardelHasFloor(bool found, float ground, float zSpeed, bool contact, float pedZ);

// The reason of the "ground" line, or null when none is due: one per 250 ms, and every frame
// during the hand-off support when the time moved on.
const char* VardelGroundTraceReason(bool hasFloor, bool useHandoff, std::uint32_t t, std::uint32_t lastTrace,
                                    bool firstTrace);

}  // namespace ombrix

/*
 * Raises a ped's bone matrices in place for a render and later restores them from a copy. The save
 * block joins both halves: the lift stores the matrices and their count, and the put-back copies
 * exactly that many, so it belongs after a lift that returned true. The other two functions are
 * stateless judgements on floor contact and on tracing.
 */
#include "ombrix/engine/vardel/ground/VardelGroundLift.h"

#include <cmath>
#include <cstring>

#include "game/SkinHierarchy.h"
#include "ombrix/engine/vardel/state/VardelMath.h"

namespace ombrix {

static_assert(sizeof(game::RwMatrix) == sizeof(VardelGroundSave::saved[0]));

bool LiftVardelBoneMatrices(VardelGroundSave& block, game::RwMatrix* matrices, std::uint32_t nodeCount,
                            float offset) {
    if (matrices == nullptr || nodeCount == 0 || nodeCount > 128) return false;
    // Saved before the first change, because the put-back restores whole matrices, flags included.
    std::memcpy(block.saved, matrices, sizeof(game::RwMatrix) * nodeCount);
    block.matrices = matrices;
    block.nodeCount = nodeCount;
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        matrices[i].pos.z += offset;
        // With the identity flag left set, RenderWare may skip the matrix in a multiply and lose
        // the new z.
        matrices[i].flags &= ~game::kMatrixFlagInternalIdentity;
    }
    return true;
}

void PutBackVardelBoneMatrices(const VardelGroundSave& block, game::RwMatrix* matrices) {
    if (matrices == nullptr || block.nodeCount == 0 || block.nodeCount > 128) return;
    std::memcpy(matrices, block.saved, sizeof(game::RwMatrix) * block.nodeCount);
}

bool VardelHasFloor(bool found, float ground, float zSpeed, bool contact, float pedZ) {
    // A NaN zSpeed or pedZ fails its comparison and so counts as no floor.
    return found && std::isfinite(ground) && std::fabs(zSpeed) < 0.025f && contact &&
           std::fabs(pedZ - ground) < kVardelFloorMaxGap;
}

const char* VardelGroundTraceReason(bool hasFloor, bool useHandoff, std::uint32_t t, std::uint32_t lastTrace,
                                    bool firstTrace) {
    const bool due = firstTrace || TimeDiff(t, lastTrace) >= static_cast<std::int32_t>(kVardelGroundTraceMs) ||
                     (useHandoff && t != lastTrace);
    if (!due) return nullptr;
    if (!hasFloor) return "airborne-or-no-floor";
    return useHandoff ? "native-handoff-support" : "skin-residual";
}

}  // namespace ombrix

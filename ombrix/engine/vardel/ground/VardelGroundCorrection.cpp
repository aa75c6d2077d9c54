/*
 * Shifts a struck ped's bones vertically to fit its lowest skin vertex to the floor, and puts them
 * back afterwards. Applying finds the ped's victim record, refreshes its copy of the skin, poses
 * that copy to get the lowest point, works out an offset and moves the bone matrices in place. The
 * originals wait in a single save block shared by the whole system, so one ped can be shifted at a
 * time and each successful apply needs its restore before the next. A reset empties the block.
 */
#include <cmath>

#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"
#include "ombrix/engine/vardel/ground/VardelGroundLift.h"
#include "ombrix/engine/vardel/ground/VardelGroundOffset.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationGame.h"
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationRules.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/trace/VardelTrace.h"

namespace ombrix {

namespace {

// Null until the table is set. Applying checks this first, which is why the snapshot helper can
// use it unchecked.
const VardelGroundGame* table = nullptr;
// Stands in for the elapsed time on a victim's first correction, when there is no earlier one to
// measure from.
constexpr std::uint32_t kDefaultFrameMs = 16;

VardelVictim* StruckRecordOf(void* ped) {
    // The cheap tests come first; resolving the reference last confirms that the stored pointer
    // still means this ped and not a newcomer at the same address.
    for (VardelVictim& v : Vardels().victims)
        if (v.header.active && v.target.kind == kVardelTargetPed && v.target.entity == ped && v.handoffStarted &&
            ResolveVardelEntityRef(v.target) == ped)
            return &v;
    return nullptr;
}

// Returns true when the victim's vertex copy fits the current skin, either because it is still
// fresh or because it was rebuilt. The static arrays are overwritten by each call, so it must not
// run on two threads at once.
bool TakeSnapshot(VardelVictim& v, game::RpClump* clump, game::RpHAnimHierarchy* h, std::uint32_t t) {
    static VardelSkinAtomic atomics[kVardelSkinMaxAtomics];
    static VardelSkinSource sources[kVardelSkinMaxAtomics];
    const std::uint32_t count = table->collectSkins(clump, h, atomics, sources);
    if (count == 0 || count > kVardelSkinMaxAtomics) return false;
    std::uint32_t vertices = 0;
    for (std::uint32_t i = 0; i < count; ++i) vertices += atomics[i].vertexCount;
    const auto nodes = static_cast<std::uint32_t>(h->numNodes);
    if (IsVardelSkinSnapshotFresh(v, {clump, h, nodes, atomics, count, vertices}, t)) return true;
    // The fields below are updated only after a successful rebuild, so a failed one is not
    // recorded as a new snapshot.
    if (!RebuildVardelSkinVertices(v, sources, count, nodes)) return false;
    v.skinClump = clump;
    v.skinHierarchy = h;
    v.skinNodeCount = nodes;
    v.skinAtomicCount = count;
    for (std::uint32_t i = 0; i < count; ++i) v.skinAtomics[i] = atomics[i];
    v.snapshotTime = t;
    return true;
}

}  // namespace

const VardelGroundGame* VardelGroundGameTable() { return table; }
void SetVardelGroundGame(const VardelGroundGame* t) { table = t; }

bool ApplyVardelGroundOffset(void* ped) {
    VardelSystem& s = Vardels();
    // A second lift before the restore would overwrite the saved matrices, so it is refused.
    if (table == nullptr || s.groundSave.applied || !s.enabled) return false;
    const VardelEntityRef ref = MakeVardelEntityRef(ped);
    if (ref.kind != kVardelTargetPed || ResolveVardelEntityRef(ref) != ped) return false;
    game::RpClump* clump = VardelGameTable().clump(ped);
    if (clump == nullptr) return false;
    VardelVictim* record = StruckRecordOf(ped);
    if (record == nullptr) return false;
    VardelVictim& v = *record;
    game::CAnimBlendAssociation* hit = FindVardelHitAssociation(v);
    // Once the hit animation is gone, work goes on only while an earlier offset still matters:
    // -0.002 continues, 0.00005 stops.
    if (hit == nullptr && !(v.groundValid && std::fabs(v.groundOffset) >= 0.0001f)) return false;

    game::RpHAnimHierarchy* h = VardelGameTable().skinHierarchy(clump);
    if (!IsPoseableVardelHierarchy(h)) return false;
    // A ped marked for a bone update still has its old pose, so the update runs now, before the
    // matrices are read.
    if (game::ByteAt(ped, game::ped::kRenderFlags471) & game::ped::kRenderFlagUpdateBones) table->updateSkin(ped);
    const std::uint32_t t = table->now();
    if (!TakeSnapshot(v, clump, h, t)) return false;

    static VardelBoneMatrix work[kVardelSkinMaxBones];
    // The scratch array outlives the call; clearing it keeps bones of a previously posed ped out
    // of the entries past this node count.
    for (auto& m : work) m = VardelBoneMatrix{};
    const auto nodes = static_cast<std::uint32_t>(h->numNodes);
    for (std::uint32_t i = 0; i < nodes; ++i) work[i] = VardelBoneMatrixFrom(&h->matrixArray[i].right.x);
    float minZ = 0.0f;
    if (!LowestVardelSkinZ(v.skinVertices.data(), v.skinVertices.size(), work, nodes, minZ)) return false;

    const V3 position = VardelEntityPosition(ped);
    float ground = 0.0f;
    // The search starts above the ped's position, so a floor slightly higher than that point can
    // still be found.
    const bool found = table->groundHeight(Add(position, V3{0, 0, kVardelFloorSearchLift}), ground);
    const float zSpeed = MoveSpeed(ped).z;
    const bool contact =
        IsVardelVictimGrounded(0.0f, game::ByteAt(ped, game::ped::kStateFlags46C),
                               game::ByteAt(ped, game::entity::kFlags1C), game::ByteAt(ped, game::ped::kStateFlags46D));
    const bool hasFloor = VardelHasFloor(found, ground, zSpeed, contact, position.z);
    float w = 0.0f;
    if (hit != nullptr && VardelHitAnimationGameTable() != nullptr)
        w = Clamp(VardelHitAnimationGameTable()->list.read(hit).blendAmount, 0.0f, 1.0f);
    const bool useHandoff = v.handedToGame && hit != nullptr && w > 0.0f;
    const float dt = v.groundValid ? static_cast<float>(TimeDiff(t, v.lastGroundTime)) : kDefaultFrameMs;
    const float offset = ComputeVardelGroundOffset(hasFloor, useHandoff, v.groundOffset, v.lastMinZ, minZ, ground, w, dt);
    // Read before groundValid is set below, or the first trace would go unnoticed.
    const bool firstTrace = !v.groundValid;
    v.lastGroundTime = t;
    v.groundOffset = offset;
    v.lastMinZ = minZ;
    v.lastGroundZ = ground;
    // The results are kept even when the offset proves too small to apply, so the next call
    // continues from them.
    v.groundValid = 1;

    if (const char* reason = VardelGroundTraceReason(hasFloor, useHandoff, t, v.lastGroundTraceTime, firstTrace)) {
        v.lastGroundTraceTime = t;
        // The last two numbers are the gap to the floor before and after the shift: lowest point
        // 9.75, ground 10 and offset 0.25 give -0.25 and 0.
        WriteVardelTrace("ground", v.header.kind, t, v.target.handle, reason, V3{minZ, ground, offset},
                         V3{w, static_cast<float>(v.skinVertices.size()), 0.0f}, minZ - ground,
                         offset + minZ - ground);
    }
    // Written as a negated test so that an offset that is not a number is rejected too.
    if (!(std::fabs(offset) >= 0.00001f)) return false;

    VardelGroundSave& block = s.groundSave;
    if (!LiftVardelBoneMatrices(block, h->matrixArray, nodes, offset)) return false;
    block.ped = ref;
    block.clump = clump;
    block.hierarchy = h;
    // The bit is saved before it is cleared below. Clearing it keeps the game from recomputing the
    // bones and losing the shift before the ped is drawn.
    block.savedPedFlag = game::ByteAt(ped, game::ped::kRenderFlags471) & game::ped::kRenderFlagUpdateBones;
    table->forgetHierarchy(h);
    game::ByteAt(ped, game::ped::kRenderFlags471) &= static_cast<std::uint8_t>(~game::ped::kRenderFlagUpdateBones);
    block.applied = 1;
    return true;
}

void RestoreVardelGroundOffset(void* ped) {
    VardelGroundSave& block = Vardels().groundSave;
    // A call for a ped other than the shifted one does nothing, so it may follow a refused apply.
    if (!block.applied || block.ped.entity != ped) return;
    if (table != nullptr && ResolveVardelEntityRef(block.ped) == ped) {
        game::RpClump* clump = VardelGameTable().clump(ped);
        auto* h = static_cast<game::RpHAnimHierarchy*>(block.hierarchy);
        // The matrices are written back only if the clump, hierarchy, matrix array and node count
        // are still the saved ones; otherwise the bones would land in memory of another model or
        // in none at all.
        if (clump == block.clump && clump != nullptr && VardelGameTable().skinHierarchy(clump) == h &&
            h->matrixArray == block.matrices && static_cast<std::uint32_t>(h->numNodes) == block.nodeCount) {
            PutBackVardelBoneMatrices(block, h->matrixArray);
            // Puts back just the update bit and keeps the other bits as they are now.
            game::ByteAt(ped, game::ped::kRenderFlags471) =
                static_cast<std::uint8_t>((game::ByteAt(ped, game::ped::kRenderFlags471) & ~game::ped::kRenderFlagUpdateBones) | block.savedPedFlag);
        }
    }
    // Runs even when the write-back was skipped, and the block is emptied after it, so the next
    // ped can be shifted.
    if (table != nullptr) table->forgetHierarchy(static_cast<const game::RpHAnimHierarchy*>(block.hierarchy));
    block = VardelGroundSave{};
}

void ResetVardelGroundSave(VardelGroundSave& block, bool restore) {
    if (!block.applied) return;
    // Bones are put back only for the system's own block and a ped that still resolves. In the
    // other cases the saved matrices are dropped unused.
    if (restore && &block == &Vardels().groundSave) {
        if (void* ped = ResolveVardelEntityRef(block.ped)) RestoreVardelGroundOffset(ped);
    }
    // A restore that ran has already emptied the block, which leaves nothing more to do.
    if (!block.applied) return;
    if (table != nullptr) table->forgetHierarchy(static_cast<const game::RpHAnimHierarchy*>(block.hierarchy));
    block = VardelGroundSave{};
}

}  // namespace ombrix

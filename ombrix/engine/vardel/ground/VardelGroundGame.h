#pragma once

// What the ground correction needs of the game beyond the elemental weapons' table: the clock,
// the clump's skinned atomics, the ground height, the skin update before a render and the game's
// pointer to the hierarchy it last updated. The 32-bit glue fills it; host tests fill it with a
// fake. Without a table nothing is lifted.

#include <cstdint>

#include "game/RenderWare.h"
#include "game/SkinHierarchy.h"
#include "ombrix/engine/vardel/ground/VardelSkinSnapshot.h"

namespace ombrix {

struct VardelGroundGame {
    std::uint32_t (*now)();  // 0xB7CB84
    // The clump's drawable skinned atomics on this hierarchy (RpClumpForAllAtomics and the skin
    // getters); their count, 0 when the snapshot cannot be taken (none, too many, or unusable).
    std::uint32_t (*collectSkins)(game::RpClump* clump, const game::RpHAnimHierarchy* hierarchy,
                                  VardelSkinAtomic (&atomics)[kVardelSkinMaxAtomics],
                                  VardelSkinSource (&sources)[kVardelSkinMaxAtomics]);
    bool (*groundHeight)(const game::RwV3d& at, float& z);  // 0x5696C0
    void (*updateSkin)(void* ped);                           // 0x532B20
    // Clears the game's pointer at 0xC978D4 when it holds this hierarchy.
    void (*forgetHierarchy)(const game::RpHAnimHierarchy* hierarchy);
};

const VardelGroundGame* VardelGroundGameTable();
void SetVardelGroundGame(const VardelGroundGame* table);

// Before the game renders the ped: lifts its skin above the floor when it is struck; true when
// its bone matrices were changed (the restore must follow the render).
bool ApplyVardelGroundOffset(void* ped);
// After the render: puts the matrices back and empties the block.
void RestoreVardelGroundOffset(void* ped);
// The system's reset: with restore the saved ped gets its matrices back when it still exists; the
// block is emptied in every case, so that a ped that vanished cannot keep the lift stuck.
void ResetVardelGroundSave(VardelGroundSave& block, bool restore);

}  // namespace ombrix

#pragma once

// RenderWare's skin plug-in and the game's hierarchy lookups as the stand-in answers them: a clump
// has a skin hierarchy only when a scenario gave it a skinned body; then both lookups name the
// body's hierarchy, and its atomic carries a skin whose vertices each follow one bone with the
// whole weight. A stray atomic beside it has a skin on a hierarchy of its own. Anything else has
// no skin and no hierarchy, as before.

#include <array>
#include <cstdint>
#include <vector>

#include "game/RenderWare.h"
#include "game/SkinHierarchy.h"

namespace gamehost {

void InstallFakeSkin();

inline constexpr std::uint32_t kSkinBones = 2;

// A drawn skinned body of two bones under the clump: each vertex is in bone space of its bone,
// whose node matrix places it in the world. Lives as long as the process.
struct SkinnedBody {
    game::RpClump* clump = nullptr;
    game::RpHAnimHierarchy hierarchy{};
    alignas(16) std::array<game::RwMatrix, kSkinBones> matrices{};
    std::array<game::RpHAnimNodeInfo, kSkinBones> nodes{};
    game::RpAtomic atomic{};
    game::RpGeometry geometry{};
    game::RpMorphTarget target{};
    std::vector<game::RwV3d> vertices;
    std::vector<std::array<float, 4>> weights;
    std::vector<std::array<std::uint8_t, 4>> bones;
    std::array<game::RwMatrix, kSkinBones> skinToBone{};
};

// A body for a clump of at least 0x40 bytes: its bones stand at the given world positions and
// its vertices hang on the given bones; the clump's atomics become the body's one atomic.
SkinnedBody& AddSkinnedBody(game::RpClump* clump, const std::array<game::RwV3d, kSkinBones>& bonePositions,
                            const std::vector<std::pair<game::RwV3d, std::uint8_t>>& vertices);

// A second drawn skinned atomic on the body's clump, ahead of the body's own, whose skin follows a
// hierarchy of its own rather than the clump's: one that the ground correction cannot use. Its
// bones and vertices are given as for the body. Lives as long as the process.
SkinnedBody& AddStraySkinnedAtomic(SkinnedBody& body, const std::array<game::RwV3d, kSkinBones>& bonePositions,
                                   const std::vector<std::pair<game::RwV3d, std::uint8_t>>& vertices);

// The player character's skeleton as the carry pose finds it on a clump: a hierarchy of the pose's
// 32 upper-body bones, parents first, each bone a tenth of a unit along its parent's x, without a
// skin. Lives as long as the process.
void AddCarrySkeleton(game::RpClump* clump);

// The node matrices of the clump's body as bytes, followed by those of its stray atomics' own
// hierarchies (empty without a body).
std::vector<std::uint8_t> SkinMatrixBytes(game::RpClump* clump);

}  // namespace gamehost

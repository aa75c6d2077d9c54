#include <cstdint>

#include "game/GameState.h"
#include "game/Ped.h"
#include "game/SkinGetters.h"
#include "game/SkinHierarchy.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"

namespace ombrix {

namespace {

struct Collection {
    const game::RpHAnimHierarchy* hierarchy;
    VardelSkinAtomic* atomics;
    VardelSkinSource* sources;
    std::uint32_t count;
    std::uint32_t vertices;
    bool failed;
};

// One atomic of the clump: drawn, skinned on the ped's hierarchy, plain vertices within the limits.
game::RpAtomic* GAME_CDECL CollectAtomic(game::RpAtomic* atomic, void* data) noexcept {
    auto& c = *static_cast<Collection*>(data);
    if (c.failed || !(atomic->object.flags & game::rpATOMICRENDER)) return atomic;
    game::RpGeometry* g = atomic->geometry;
    game::RpSkin* skin = g != nullptr ? game::RpSkinGeometryGetSkin(g) : nullptr;
    if (skin == nullptr) return atomic;
    const bool usable = g->numVertices >= 1 && g->numVertices <= static_cast<std::int32_t>(kVardelSkinMaxVertices) &&
                        g->numMorphTargets == 1 && !(g->flags & game::rpGEOMETRYNATIVE) &&
                        game::RpSkinAtomicGetHAnimHierarchy(atomic) == c.hierarchy && g->morphTarget != nullptr &&
                        g->morphTarget[0].verts != nullptr;
    const auto n = static_cast<std::uint32_t>(g->numVertices);
    if (!usable || c.count == kVardelSkinMaxAtomics || c.vertices + n > kVardelSkinMaxVertices) {
        c.failed = true;
        return atomic;
    }
    const std::uint32_t bones = game::RpSkinGetNumBones(skin);
    c.atomics[c.count] = {g, skin, g->morphTarget[0].verts, n};
    c.sources[c.count] = {reinterpret_cast<const float(*)[3]>(g->morphTarget[0].verts), n,
                          reinterpret_cast<const float(*)[4]>(game::RpSkinGetVertexBoneWeights(skin)),
                          reinterpret_cast<const std::uint8_t(*)[4]>(game::RpSkinGetVertexBoneIndices(skin)), bones,
                          reinterpret_cast<const float*>(game::RpSkinGetSkinToBoneMatrices(skin))};
    ++c.count;
    c.vertices += n;
    return atomic;
}

const VardelGroundGame kGroundGame = {
    [] { return game::GameClockMs(); },
    [](game::RpClump* clump, const game::RpHAnimHierarchy* h, VardelSkinAtomic (&atomics)[kVardelSkinMaxAtomics],
       VardelSkinSource (&sources)[kVardelSkinMaxAtomics]) -> std::uint32_t {
        Collection c{h, atomics, sources, 0, 0, false};
        game::RpClumpForAllAtomics(clump, &CollectAtomic, &c);
        return c.failed ? 0 : c.count;
    },
    [](const game::RwV3d& at, float& z) {
        std::uint8_t found = 0;
        void* entity = nullptr;
        z = game::FindGroundZFor3DCoord(at.x, at.y, at.z, &found, &entity);
        return found != 0;
    },
    [](void* ped) { game::UpdateRpHAnim(static_cast<game::CPed*>(ped)); },
    [](const game::RpHAnimHierarchy* h) {
        game::RpHAnimHierarchy** cached = game::SkinMatrixCacheHierarchy();
        if (*cached == h) *cached = nullptr;
    },
};

}  // namespace

void InstallVardelGroundGame() { SetVardelGroundGame(&kGroundGame); }

}  // namespace ombrix

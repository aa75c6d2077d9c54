/*
 * Gives the ground correction its clock, ground query, bone update and access to a clump's skins.
 * The collecting entry walks the clump's atomics with a callback that appends each usable skin to
 * the caller's fixed arrays, sharing its progress through a record on the stack. A single overflow
 * spoils the whole walk: the result is then zero, which the correction takes as no snapshot.
 */
#include <cstdint>

#include "game/GameState.h"
#include "game/Ped.h"
#include "game/SkinGetters.h"
#include "game/SkinHierarchy.h"
#include "ombrix/engine/vardel/glue/VardelGlue.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"

namespace ombrix {

namespace {

// Travels through the walk's untyped data pointer. The count is also the next free index in both
// arrays, and the vertex total lets the classifier judge each new atomic against what is already
// taken.
struct Collection {
    const game::RpHAnimHierarchy* hierarchy;
    VardelSkinAtomic* atomics;
    VardelSkinSource* sources;
    std::uint32_t count;
    std::uint32_t vertices;
    bool failed;
};

// One atomic of the clump, judged by the snapshot's rules; a usable one is collected.
game::RpAtomic* GAME_CDECL CollectAtomic(game::RpAtomic* atomic, void* data) noexcept {
    auto& c = *static_cast<Collection*>(data);
    // A null return would end RenderWare's walk; returning the atomic lets it run on, with the
    // rest passed over.
    if (c.failed) return atomic;
    game::RpGeometry* g = atomic->geometry;
    game::RpSkin* skin = g != nullptr ? game::RpSkinGeometryGetSkin(g) : nullptr;
    VardelSkinAtomicFacts facts;
    facts.drawn = (atomic->object.flags & game::rpATOMICRENDER) != 0;
    facts.skinned = skin != nullptr;
    // A skin is asked only of an existing geometry, so a skinned atomic proves that g is not null.
    if (facts.drawn && facts.skinned) {
        facts.vertexCount = g->numVertices;
        facts.morphTargets = g->numMorphTargets;
        facts.nativeFormat = (g->flags & game::rpGEOMETRYNATIVE) != 0;
        facts.onPedHierarchy = game::RpSkinAtomicGetHAnimHierarchy(atomic) == c.hierarchy;
        facts.hasPositions = g->morphTarget != nullptr && g->morphTarget[0].verts != nullptr;
    }
    const VardelSkinAtomicUse use = ClassifyVardelSkinAtomic(facts, c.count, c.vertices);
    if (use == VardelSkinAtomicUse::Overflow) c.failed = true;
    if (use != VardelSkinAtomicUse::Take) return atomic;
    const auto n = static_cast<std::uint32_t>(g->numVertices);
    const std::uint32_t bones = game::RpSkinGetNumBones(skin);
    // Both records at one index describe the same atomic: this one serves to recognise the skin
    // later, the next to rebuild its vertices. They point into the geometry and skin, and nothing
    // is copied.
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
        // With three atomics taken and the fourth overflowing, the answer is 0 and not 3, so a
        // partial skin is not posed.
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
        // Clearing the cached owner keeps the plug-in from reusing skin matrices made before the
        // bones were moved; another hierarchy's entry is left alone.
        if (*cached == h) *cached = nullptr;
    },
};

}  // namespace

void InstallVardelGroundGame() { SetVardelGroundGame(&kGroundGame); }

}  // namespace ombrix

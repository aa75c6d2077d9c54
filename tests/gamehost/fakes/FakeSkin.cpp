/*
 * Answers the skin and hierarchy lookups from two process-long lists, one of skinned bodies and
 * one of carry skeletons. A scenario adds entries, and each lookup walks a list comparing the
 * pointer it was given with an entry's clump, atomic, geometry or own address. What comes back
 * points into the entry, so scenario and game code work on the same matrices. Pointers that match
 * nothing get null, or zero bones.
 */
#include "tests/gamehost/fakes/FakeSkin.h"

#include <deque>
#include <map>

#include "game/SkinGetters.h"
#include "tests/fixtures/LxhWriter.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/image/FakeRoutine.h"

namespace gamehost {

namespace {

std::deque<SkinnedBody>& Bodies() {
    // A deque keeps its elements in place when more are added at the end. Skin handles, atomics
    // and the pointers inside each body rely on that; a vector would move the bodies as it grew.
    static std::deque<SkinnedBody> bodies;
    return bodies;
}

// The body whose hierarchy is the clump's; a stray atomic's body has no clump of its own.
SkinnedBody* BodyOf(const game::RpClump* clump) {
    // Stray bodies keep a null clump, so without this check a search for null would find one of
    // them.
    if (clump == nullptr) return nullptr;
    for (SkinnedBody& b : Bodies())
        if (b.clump == clump) return &b;
    return nullptr;
}

constexpr std::size_t kCarryBones = 32;

struct CarrySkeleton {
    game::RpClump* clump = nullptr;
    game::RpHAnimHierarchy hierarchy{};
    alignas(16) std::array<game::RwMatrix, kCarryBones> matrices{};
    std::array<game::RpHAnimNodeInfo, kCarryBones> nodes{};
};

std::deque<CarrySkeleton>& Skeletons() {
    static std::deque<CarrySkeleton> skeletons;
    return skeletons;
}
// The skin handle of a body is the body itself.
SkinnedBody* BodyOfSkin(game::RpSkin* skin) {
    // The handle is only compared until it matches, so an unknown one is never read through.
    for (SkinnedBody& b : Bodies())
        if (reinterpret_cast<game::RpSkin*>(&b) == skin) return &b;
    return nullptr;
}

// Skinned bodies are searched first, so a clump that has both a body and a carry skeleton answers
// with the body's hierarchy.
game::RpHAnimHierarchy* GAME_CDECL HierarchyOfClump(game::RpClump* clump) {
    if (SkinnedBody* b = BodyOf(clump)) return &b->hierarchy;
    for (CarrySkeleton& k : Skeletons())
        if (k.clump == clump) return &k.hierarchy;
    return nullptr;
}
game::RpSkin* GAME_CDECL GeometrySkin(game::RpGeometry* geometry) {
    for (SkinnedBody& b : Bodies())
        if (&b.geometry == geometry) return reinterpret_cast<game::RpSkin*>(&b);
    return nullptr;
}
game::RpHAnimHierarchy* GAME_CDECL AtomicHierarchy(const game::RpAtomic* atomic) {
    for (SkinnedBody& b : Bodies())
        if (&b.atomic == atomic) return &b.hierarchy;
    return nullptr;
}
std::uint32_t GAME_CDECL NumBones(game::RpSkin* skin) { return BodyOfSkin(skin) != nullptr ? kSkinBones : 0; }
const float* GAME_CDECL BoneWeights(game::RpSkin* skin) {
    SkinnedBody* b = BodyOfSkin(skin);
    // The four-float arrays lie back to back, so the caller can read them as one flat run: vertex
    // 2 starts at float 8. The body needs at least one vertex, since element 0 is taken.
    return b != nullptr ? b->weights[0].data() : nullptr;
}
const std::uint8_t* GAME_CDECL BoneIndices(game::RpSkin* skin) {
    SkinnedBody* b = BodyOfSkin(skin);
    return b != nullptr ? b->bones[0].data() : nullptr;
}
const game::RwMatrix* GAME_CDECL SkinToBone(game::RpSkin* skin) {
    SkinnedBody* b = BodyOfSkin(skin);
    return b != nullptr ? b->skinToBone.data() : nullptr;
}

game::RwMatrix Translation(const game::RwV3d& at) {
    game::RwMatrix m{};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = at;
    m.flags = game::kMatrixFlagsIdentityOrNormal;
    return m;
}

}  // namespace

void InstallFakeSkin() {
    PlaceRoutine(game::kGetAnimHierarchyFromSkinClump, &HierarchyOfClump);
    PlaceRoutine(game::kGetAnimHierarchyFromClump, &HierarchyOfClump);
    PlaceRoutine(game::kRpSkinGeometryGetSkin, &GeometrySkin);
    PlaceRoutine(game::kRpSkinAtomicGetHAnimHierarchy, &AtomicHierarchy);
    PlaceRoutine(game::kRpSkinGetNumBones, &NumBones);
    PlaceRoutine(game::kRpSkinGetVertexBoneWeights, &BoneWeights);
    PlaceRoutine(game::kRpSkinGetVertexBoneIndices, &BoneIndices);
    PlaceRoutine(game::kRpSkinGetSkinToBoneMatrices, &SkinToBone);
}

namespace {

// A body of its own hierarchy whose atomic lies on the clump; the clump's atomics are not set.
SkinnedBody& MakeBody(game::RpClump* clump, const std::array<game::RwV3d, kSkinBones>& bonePositions,
                      const std::vector<std::pair<game::RwV3d, std::uint8_t>>& vertices) {
    // The body is filled in where it will stay, because the pointers set below lead into the body
    // itself; a copy would still point at the original.
    SkinnedBody& b = Bodies().emplace_back();
    for (std::uint32_t i = 0; i < kSkinBones; ++i) {
        b.matrices[i] = Translation(bonePositions[i]);
        // With an identity here, only the bone's matrix moves a vertex: on a bone at (1, 2, 3),
        // the vertex (0.5, 0, 0) stands at (1.5, 2, 3).
        b.skinToBone[i] = Translation({0, 0, 0});
        b.nodes[i] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), 0, nullptr};
    }
    b.hierarchy.numNodes = kSkinBones;
    b.hierarchy.matrixArray = b.matrices.data();
    b.hierarchy.nodeInfo = b.nodes.data();
    for (const auto& [position, bone] : vertices) {
        b.vertices.push_back(position);
        // The whole weight is in the first slot, so the zeros in the other three bone indices have
        // no effect.
        b.weights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
        b.bones.push_back({bone, 0, 0, 0});
    }
    // Taken only after the loop, since adding vertices can move the vector's storage.
    b.target.verts = b.vertices.data();
    b.geometry.numVertices = static_cast<std::int32_t>(b.vertices.size());
    b.geometry.numMorphTargets = 1;
    b.geometry.morphTarget = &b.target;
    b.atomic.object.flags = game::rpATOMICRENDER;
    b.atomic.geometry = &b.geometry;
    // Only the atomic names the clump here. The body's own clump stays null unless AddSkinnedBody
    // sets it, which keeps a stray out of BodyOf.
    b.atomic.clump = clump;
    return b;
}

}  // namespace

SkinnedBody& AddSkinnedBody(game::RpClump* clump, const std::array<game::RwV3d, kSkinBones>& bonePositions,
                            const std::vector<std::pair<game::RwV3d, std::uint8_t>>& vertices) {
    SkinnedBody& b = MakeBody(clump, bonePositions, vertices);
    b.clump = clump;
    AddGameClump(clump, {&b.atomic});
    return b;
}

SkinnedBody& AddStraySkinnedAtomic(SkinnedBody& body, const std::array<game::RwV3d, kSkinBones>& bonePositions,
                                   const std::vector<std::pair<game::RwV3d, std::uint8_t>>& vertices) {
    SkinnedBody& stray = MakeBody(body.clump, bonePositions, vertices);
    // Hands over the full list again with the stray first, so a walk over the clump meets it
    // before the body's atomic. The body must already have its clump.
    AddGameClump(body.clump, {&stray.atomic, &body.atomic});
    return stray;
}

void AddCarrySkeleton(game::RpClump* clump) {
    CarrySkeleton& k = Skeletons().emplace_back();
    k.clump = clump;
    const std::vector<fixtures::LxhBone> bones = fixtures::CarrySkeletonBones();
    for (std::size_t b = 0; b < kCarryBones; ++b) {
        // The root stands here and each child is 0.1 further along x, so a child of the root is at
        // 1.1 and its own child at 1.2.
        game::RwV3d at{1.0f, 2.0f, 1.0f};
        // Only earlier bones are searched, because a parent's matrix must be set before its child
        // reads it. A bone whose parent is not among them keeps the start position.
        for (std::size_t p = 0; p < b; ++p) {
            if (static_cast<std::int32_t>(bones[p].id) == bones[b].parentId) at = {k.matrices[p].pos.x + 0.1f,
                                                                                    k.matrices[p].pos.y,
                                                                                    k.matrices[p].pos.z};
        }
        k.matrices[b] = Translation(at);
        k.nodes[b] = {static_cast<std::int32_t>(bones[b].id), static_cast<std::int32_t>(b), 0, nullptr};
    }
    k.hierarchy.numNodes = static_cast<std::int32_t>(kCarryBones);
    k.hierarchy.matrixArray = k.matrices.data();
    k.hierarchy.nodeInfo = k.nodes.data();
}

std::vector<std::uint8_t> SkinMatrixBytes(game::RpClump* clump) {
    const SkinnedBody* body = BodyOf(clump);
    if (body == nullptr) return {};
    std::vector<std::uint8_t> all;
    auto append = [&all](const SkinnedBody& b) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.matrices.data());
        all.insert(all.end(), bytes, bytes + sizeof b.matrices);
    };
    append(*body);
    // Strays are found through their atomic's clump, as their own clump is null; the body itself
    // is skipped because its matrices are already in.
    for (const SkinnedBody& b : Bodies())
        if (&b != body && b.atomic.clump == clump) append(b);
    return all;
}

}  // namespace gamehost

/*
 * Checks the arithmetic behind the ground correction, from skin data to the final offset. Usable
 * atomics are chosen, their vertices are stored once in bone space, and the lowest z is then found
 * from the current bone matrices without rebuilding. That height feeds ComputeVardelGroundOffset,
 * which turns the gap to the floor into a lift or a pull. The vertex snapshot is reused while its
 * key matches and it is under 500 ms old, and a failed rebuild must leave it empty instead of half
 * filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ombrix/engine/vardel/ground/VardelGroundOffset.h"
#include "ombrix/engine/vardel/ground/VardelSkinSnapshot.h"

using ombrix::ComputeVardelGroundOffset;

namespace {

struct OffsetCase {
    const char* name;
    bool hasFloor;
    bool useHandoff;
    float previousOffset;
    float previousMinZ;
    float minZ;
    float ground;
    float w;
    float dt;
    float expected;
};

}  // namespace

TEST(VardelGroundOffsetTest, Table) {
    const float decay20 = std::exp(-0.5f);  // what is left after one 20 ms frame
    const OffsetCase cases[] = {
        {"sunk 0.2 is lifted 0.208 at once", true, false, 0.0f, -0.2f, -0.2f, 0.0f, 1.0f, 16.0f, 0.208f},
        {"no floor drops any lift", false, false, 0.2f, -0.2f, -0.2f, 0.0f, 1.0f, 16.0f, 0.0f},
        {"no floor after the hand-off too", false, true, 0.2f, -0.2f, -0.2f, 0.0f, 1.0f, 16.0f, 0.0f},
        {"animation gone: 39% of the lift goes in 20 ms", true, false, 0.208f, -0.2f, -0.2f, 0.0f, 0.0f, 20.0f,
         0.208f * decay20},
        {"hand-off closes the gap exactly", true, true, 0.0f, 0.0f, -1.4f, 0.0f, 0.5f, 16.0f, 1.408f},
        {"hand-off gap beyond 1.5 is not floor", true, true, 0.3f, 0.0f, -1.6f, 0.0f, 0.5f, 16.0f, 0.0f},
        {"hand-off pulls a hovering skin down at once", true, true, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 16.0f, -0.992f},
        {"hand-off without weight is nothing", true, true, 0.4f, 0.0f, -0.4f, 0.0f, 0.0f, 16.0f, 0.0f},
        {"hovering 0.2 is pulled toward -0.1 at weight 0.5", true, false, 0.0f, 0.0f, 0.208f, 0.0f, 0.5f, 20.0f,
         -0.1f * (1.0f - decay20)},
        {"a gap deeper than 0.3 is not lifted", true, false, 0.0f, 0.0f, -0.5f, 0.0f, 1.0f, 16.0f, 0.0f},
        {"a rising skin gives back its rise (dt 0)", true, false, 0.2f, -0.2f, -0.1f, 0.0f, 0.0f, 0.0f, 0.1f},
        {"a tiny leftover snaps to 0", true, false, 0.00015f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f},
        {"dt is capped at 100 ms", true, false, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 5000.0f, 0.2f * std::exp(-2.5f)},
        {"a non-finite minZ lets the lift decay", true, false, 0.2f, 0.0f, NAN, 0.0f, 1.0f, 20.0f, 0.2f * decay20},
        {"a non-finite previous offset gives 0", true, false, NAN, 0.0f, -0.1f, 0.0f, 1.0f, 20.0f, 0.0f},
    };
    for (const OffsetCase& c : cases) {
        EXPECT_NEAR(c.expected, ComputeVardelGroundOffset(c.hasFloor, c.useHandoff, c.previousOffset,
                                                          c.previousMinZ, c.minZ, c.ground, c.w, c.dt),
                    1e-5f)
            << c.name;
    }
}

TEST(VardelGroundOffsetTest, NoFloorFloorsNothingEvenWhenDeepBelow) {
    // Falling through the air: whatever the skin and the last lift, nothing is lifted.
    for (float minZ : {-0.01f, -0.29f, -5.0f})
        EXPECT_EQ(0.0f, ComputeVardelGroundOffset(false, false, 0.1f, minZ, minZ, 0.0f, 1.0f, 16.0f));
}

namespace {

// These matrices pack twelve floats without padding, so the diagonal is at 0, 4 and 8 and the
// position at 9 to 11. The skin-to-bone arrays further down use sixteen floats, with the diagonal
// at 0, 5 and 10 and z at 14.
ombrix::VardelBoneMatrix Translation(float x, float y, float z) {
    ombrix::VardelBoneMatrix b;
    b.m[0] = b.m[4] = b.m[8] = 1.0f;
    b.m[9] = x;
    b.m[10] = y;
    b.m[11] = z;
    return b;
}

}  // namespace

// A vertex's weights form a list that ends at the first zero. Several refused cases still add up
// to 1, such as 0.5, 0, 0.5 and 1.5, -0.5, so the order and range checks have to catch them and
// not the sum.
TEST(VardelSkinSnapshotTest, VertexWeightRules) {
    const ombrix::VardelBoneMatrix bones[3] = {Translation(0, 0, 1), Translation(0, 0, 2), Translation(0, 0, 3)};
    const float p[3] = {1.0f, 2.0f, 0.5f};
    struct Case {
        const char* name;
        float weights[4];
        std::uint8_t bones[4];
        bool ok;
    } cases[] = {
        {"one bone", {1, 0, 0, 0}, {1, 0, 0, 0}, true},
        {"three bones", {0.5f, 0.25f, 0.25f, 0}, {0, 1, 2, 0}, true},
        {"zero then nonzero", {0.5f, 0, 0.5f, 0}, {0, 1, 2, 0}, false},
        {"first weight zero", {0, 1, 0, 0}, {0, 1, 0, 0}, false},
        {"sum off by 0.0015", {0.5f, 0.4985f, 0, 0}, {0, 1, 0, 0}, false},
        {"sum off by 0.0005", {0.5f, 0.4995f, 0, 0}, {0, 1, 0, 0}, true},
        {"bad bone index", {0.5f, 0.5f, 0, 0}, {0, 3, 0, 0}, false},
        {"bone index after the list ends is ignored", {1, 0, 0, 0}, {0, 200, 200, 200}, true},
        {"weight above 1", {1.5f, -0.5f, 0, 0}, {0, 1, 0, 0}, false},
        {"weight not finite", {NAN, 1, 0, 0}, {0, 1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ombrix::VardelSkinVertex v;
        EXPECT_EQ(c.ok, ombrix::BuildVardelSkinVertex(p, c.weights, c.bones, 3, bones, v)) << c.name;
    }

    ombrix::VardelSkinVertex v;
    const float w[4] = {0.5f, 0.5f, 0, 0};
    const std::uint8_t b[4] = {0, 2, 0, 0};
    ASSERT_TRUE(ombrix::BuildVardelSkinVertex(p, w, b, 3, bones, v));
    // The position is stored once per bone, already moved by that bone's matrix: 0.5 + 1 = 1.5 for
    // bone 0 and 0.5 + 3 = 3.5 for bone 2.
    EXPECT_FLOAT_EQ(1.5f, v.positions[0][2]);
    EXPECT_FLOAT_EQ(3.5f, v.positions[1][2]);
    EXPECT_EQ(2, v.bones[1]);
    EXPECT_EQ(0.0f, v.weights[2]);
}

TEST(VardelSkinSnapshotTest, LowestZUsesCurrentMatricesAndRefusesBadBones) {
    const ombrix::VardelBoneMatrix skinToBone[2] = {Translation(0, 0, 0), Translation(0, 0, 0)};
    std::vector<ombrix::VardelSkinVertex> vertices(2);
    const float p0[3] = {0, 0, 1.0f}, p1[3] = {0, 0, -0.5f};
    const float half[4] = {0.5f, 0.5f, 0, 0};
    const float one[4] = {1, 0, 0, 0};
    const std::uint8_t b01[4] = {0, 1, 0, 0};
    ASSERT_TRUE(ombrix::BuildVardelSkinVertex(p0, half, b01, 2, skinToBone, vertices[0]));
    ASSERT_TRUE(ombrix::BuildVardelSkinVertex(p1, one, b01, 2, skinToBone, vertices[1]));

    // Bone 0 raised by 2, bone 1 lowered by 2.
    ombrix::VardelBoneMatrix nodes[2] = {Translation(0, 0, 2), Translation(0, 0, -2)};
    float minZ = 0;
    ASSERT_TRUE(ombrix::LowestVardelSkinZ(vertices.data(), vertices.size(), nodes, 2, minZ));
    // vertex 0: 0.5 x (1 + 2) + 0.5 x (1 - 2) = 1.0, below vertex 1 at -0.5 + 2 = 1.5
    EXPECT_FLOAT_EQ(1.0f, minZ);
    // Only the node changes and the stored vertices stay. Vertex 0 now lies at 0.5 x (1 - 3) + 0.5
    // x (1 - 2) = -1.5, so vertex 1 becomes the lowest.
    nodes[0] = Translation(0, 0, -3);
    ASSERT_TRUE(ombrix::LowestVardelSkinZ(vertices.data(), vertices.size(), nodes, 2, minZ));
    EXPECT_FLOAT_EQ(-3.5f, minZ);  // vertex 1 on bone 0: -0.5 - 3

    // Vertex 0 also hangs on bone 1, which a list of one node doesn't contain.
    EXPECT_FALSE(ombrix::LowestVardelSkinZ(vertices.data(), vertices.size(), nodes, 1, minZ));
    // A non-finite matrix must fail the whole search, since a height computed from it would go
    // straight into the offset.
    nodes[1].m[11] = INFINITY;
    EXPECT_FALSE(ombrix::LowestVardelSkinZ(vertices.data(), vertices.size(), nodes, 2, minZ));
}

TEST(VardelSkinSnapshotTest, CachedSnapshotKeptOnlyWhileUnchangedAndYoung) {
    ombrix::VardelVictim r;
    int clump, hierarchy;
    // The addresses of two local integers serve as identities to compare; there is no clump or
    // hierarchy behind them.
    r.skinClump = reinterpret_cast<game::RpClump*>(&clump);
    r.skinHierarchy = &hierarchy;
    r.skinNodeCount = 32;
    r.skinAtomicCount = 1;
    r.skinAtomics[0].vertexCount = 3;
    r.skinVertices.resize(3);
    r.snapshotTime = 1000;
    // The key points at this array instead of copying it, so the edits to atomics[0] below change
    // what the key describes.
    ombrix::VardelSkinAtomic atomics[1] = {r.skinAtomics[0]};
    ombrix::VardelSkinSnapshotKey key{r.skinClump, &hierarchy, 32, atomics, 1, 3};

    // The age is 1499 - 1000 = 499 ms here and 500 ms in the next check, which is already too old.
    EXPECT_TRUE(ombrix::IsVardelSkinSnapshotFresh(r, key, 1499));
    EXPECT_FALSE(ombrix::IsVardelSkinSnapshotFresh(r, key, 1500));
    auto changed = key;
    changed.nodeCount = 31;
    EXPECT_FALSE(ombrix::IsVardelSkinSnapshotFresh(r, changed, 1100));
    // The key's total still says 3 vertices, so the mismatch has to be found by comparing the
    // atomics one by one.
    atomics[0].vertexCount = 4;
    EXPECT_FALSE(ombrix::IsVardelSkinSnapshotFresh(r, key, 1100));
    atomics[0].vertexCount = 3;
    // Record and key now agree on zero vertices, yet an empty snapshot must not count as fresh, or
    // a failed rebuild would be kept.
    r.skinVertices.clear();
    key.vertexCount = 0;
    EXPECT_FALSE(ombrix::IsVardelSkinSnapshotFresh(r, key, 1100));
}

TEST(VardelSkinSnapshotTest, RebuildTakesEveryAtomicOrNothing) {
    std::vector<float> skinToBone(16 * 2, 0.0f);
    for (int b = 0; b < 2; ++b) {
        skinToBone[16 * b + 0] = skinToBone[16 * b + 5] = skinToBone[16 * b + 10] = 1.0f;
        skinToBone[16 * b + 14] = static_cast<float>(b);  // bone b lies b higher
    }
    const float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float weights[3][4] = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
    const std::uint8_t indices[3][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    const ombrix::VardelSkinSource good{positions, 3, weights, indices, 2, skinToBone.data()};

    auto r = std::make_unique<ombrix::VardelVictim>();
    const ombrix::VardelSkinSource two[2] = {good, good};
    // The same source taken twice gives 3 + 3 = 6 vertices, appended in source order.
    ASSERT_TRUE(ombrix::RebuildVardelSkinVertices(*r, two, 2, 32));
    ASSERT_EQ(6u, r->skinVertices.size());
    EXPECT_FLOAT_EQ(1.0f, r->skinVertices[2].positions[0][2]);  // through bone 1's matrix

    struct Case {
        const char* name;
        ombrix::VardelSkinSource source;
        std::uint32_t nodeCount;
    } cases[] = {
        {"more bones than the hierarchy has nodes", good, 1},
        {"no weights", {positions, 3, nullptr, indices, 2, skinToBone.data()}, 32},
        {"no bones", {positions, 3, weights, indices, 0, skinToBone.data()}, 32},
        {"more than 8192 vertices", {positions, 8193, weights, indices, 2, skinToBone.data()}, 32},
    };
    for (const Case& c : cases) {
        // The good source goes first, so a failure in the second has to throw away vertices that
        // could already have been collected.
        const ombrix::VardelSkinSource withGood[2] = {good, c.source};
        EXPECT_FALSE(ombrix::RebuildVardelSkinVertices(*r, withGood, 2, c.nodeCount)) << c.name;
        EXPECT_TRUE(r->skinVertices.empty()) << c.name;
    }
    // A vertex that breaks the weight rules discards the whole snapshot.
    const std::uint8_t badIndices[3][4] = {{0, 0, 0, 0}, {0, 2, 0, 0}, {1, 0, 0, 0}};
    const ombrix::VardelSkinSource bad{positions, 3, weights, badIndices, 2, skinToBone.data()};
    EXPECT_FALSE(ombrix::RebuildVardelSkinVertices(*r, &bad, 1, 32));
    EXPECT_TRUE(r->skinVertices.empty());
    // Seventeen sources hold only 51 vertices, so it is the limit of sixteen atomics that refuses
    // them.
    const std::vector<ombrix::VardelSkinSource> seventeen(17, good);
    EXPECT_FALSE(ombrix::RebuildVardelSkinVertices(*r, seventeen.data(), 17, 32));
}

TEST(VardelSkinSnapshotTest, AnUnusableAtomicIsLeftOutAndOnlyTheTotalsFailTheSnapshot) {
    using Use = ombrix::VardelSkinAtomicUse;
    const ombrix::VardelSkinAtomicFacts usable{true, true, 100, 1, false, true, true};
    struct Case {
        const char* name;
        ombrix::VardelSkinAtomicFacts atomic;
        std::uint32_t atomicsTaken, verticesTaken;
        Use use;
    };
    // Copies the usable facts and spoils one of them, so that each skipped case has a single
    // cause.
    auto with = [&](auto change) {
        ombrix::VardelSkinAtomicFacts a = usable;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"usable", usable, 0, 0, Use::Take},
        {"not drawn", with([](auto& a) { a.drawn = false; }), 0, 0, Use::Skip},
        {"no skin", with([](auto& a) { a.skinned = false; }), 0, 0, Use::Skip},
        {"no vertices", with([](auto& a) { a.vertexCount = 0; }), 0, 0, Use::Skip},
        {"more than 8192 vertices", with([](auto& a) { a.vertexCount = 8193; }), 0, 0, Use::Skip},
        {"two morph targets", with([](auto& a) { a.morphTargets = 2; }), 0, 0, Use::Skip},
        {"native format", with([](auto& a) { a.nativeFormat = true; }), 0, 0, Use::Skip},
        {"another hierarchy", with([](auto& a) { a.onPedHierarchy = false; }), 0, 0, Use::Skip},
        {"no positions", with([](auto& a) { a.hasPositions = false; }), 0, 0, Use::Skip},
        {"the seventeenth", usable, 16, 1600, Use::Overflow},
        {"past 8192 in all", usable, 3, 8100, Use::Overflow},
        {"exactly 8192 in all", usable, 3, 8092, Use::Take},
        {"unusable after sixteen", with([](auto& a) { a.nativeFormat = true; }), 16, 1600, Use::Skip},
    };
    // An atomic's own faults are judged before the totals: the last case is skipped even with
    // sixteen taken, where a usable one overflows. With 100 vertices each, 8092 + 100 = 8192 still
    // fits and 8100 + 100 = 8200 does not.
    for (const Case& c : cases) {
        EXPECT_EQ(ombrix::ClassifyVardelSkinAtomic(c.atomic, c.atomicsTaken, c.verticesTaken), c.use) << c.name;
    }
}

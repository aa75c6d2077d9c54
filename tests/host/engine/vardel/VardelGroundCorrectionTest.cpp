/*
 * Lifts a struck ped's bone matrices before a render and puts them back after it, against a faked
 * clock, skin and floor. The callbacks in kGround capture nothing, so they reach the running
 * test's Skin through the global pointer that SetUp sets. SetUp also leaves one victim with a lift
 * in progress, which the apply call lets decay or drops. A lift occupies the one save block in
 * Vardels() until a restore or a reset empties it, and until then a further apply is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "game/FieldAccess.h"
#include "ombrix/engine/vardel/ground/VardelGroundGame.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "ombrix/engine/vardel/state/VardelFields.h"
#include "tests/fixtures/FakeVardelGame.h"

using namespace ombrix;

namespace {

// One ped's skin: two bones, one atomic of three vertices on bone 0, the lowest 0.2 under the
// floor at z = 0.
struct Skin {
    game::RwMatrix matrices[2];
    game::RpHAnimNodeInfo nodes[2] = {};
    game::RpHAnimHierarchy hierarchy{0, 2, matrices, nullptr, nodes};
    float skinToBone[32] = {};
    float positions[3][3] = {{0, 0, -0.2f}, {0, 0, 1.0f}, {0, 0, 1.7f}};
    float weights[3][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    std::uint8_t indices[3][4] = {};
    std::uint32_t now = 5000;
    bool floorFound = true;
    int forgets = 0;

    Skin() {
        for (int b = 0; b < 2; ++b) {
            std::memset(&matrices[b], 0, sizeof(matrices[b]));
            matrices[b].right = {1, 0, 0};
            matrices[b].up = {0, 1, 0};
            matrices[b].at = {0, 0, 1};
            // Bit 0x20000 is set so that the lift has something to clear; together with the
            // padding value below it shows whether the restore brings back whole matrices or just
            // positions.
            matrices[b].flags = 0x20003;
            matrices[b].pad3 = 0xABCD;
            skinToBone[16 * b] = skinToBone[16 * b + 5] = skinToBone[16 * b + 10] = 1.0f;
        }
    }
};
Skin* skin = nullptr;

const VardelGroundGame kGround = {
    [] { return skin->now; },
    [](game::RpClump*, const game::RpHAnimHierarchy*, VardelSkinAtomic (&atomics)[kVardelSkinMaxAtomics],
       VardelSkinSource (&sources)[kVardelSkinMaxAtomics]) -> std::uint32_t {
        atomics[0] = {skin, skin, skin->positions, 3};
        sources[0] = {skin->positions, 3, skin->weights, skin->indices, 2, skin->skinToBone};
        return 1;
    },
    [](const game::RwV3d&, float& z) {
        // The height is written even when the floor is reported missing, so a caller that looked
        // at z alone would still see a floor at 0.
        z = 0.0f;
        return skin->floorFound;
    },
    [](void*) {},
    [](const game::RpHAnimHierarchy*) { ++skin->forgets; },
};

class VardelGroundCorrectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        skin = &s;
        table = g.Table();
        // The copied table differs from the fake's own in this one entry, which hands out the
        // hierarchy over the test's matrices.
        table.skinHierarchy = [](game::RpClump*) { return &skin->hierarchy; };
        SetVardelGame(&table);
        SetVardelGroundGame(&kGround);
        Vardels().enabled = 1;
        ped = g.AddPed({0, 0, 0});
        game::ByteAt(ped, game::ped::kStateFlags46C) = 0x01;
        VardelVictim& v = Vardels().victims[0];
        v.header.active = 1;
        v.target = MakeVardelEntityRef(ped);
        v.handoffStarted = 1;
        // Lifted last frame, the animation gone since: the lift is let go smoothly.
        v.groundValid = 1;
        // A skin 0.2 under the floor needs 0.2 + 0.008 = 0.208. The last lowest point equals the
        // present one, so no rise is taken off and the decay alone changes the lift.
        v.groundOffset = 0.208f;
        v.lastMinZ = -0.2f;
        v.lastGroundTime = s.now - 20;
        v.lastGroundTraceTime = s.now - 10;
    }
    void TearDown() override {
        // The reset comes first because letting go of a lift calls back into kGround, which reads
        // skin. The game pointer then returns to the fake's own table, as the member table is
        // destroyed before g.
        Vardels().Reset(false);
        SetVardelGroundGame(nullptr);
        SetVardelGame(&g.Table());
        skin = nullptr;
    }
    fixtures::FakeVardelGame g;
    VardelGame table{};
    Skin s;
    void* ped = nullptr;
};

}  // namespace

TEST_F(VardelGroundCorrectionTest, LiftsAroundTheRenderAndPutsTheMatricesBackByteForByte) {
    game::RwMatrix before[2];
    std::memcpy(before, s.matrices, sizeof(before));
    ASSERT_TRUE(ApplyVardelGroundOffset(ped));
    // The last correction was 20 ms ago and the decay constant is 40 ms, so exp(-20/40) leaves
    // 0.208 x 0.607 = about 0.126.
    const float expected = 0.208f * std::exp(-0.5f);
    EXPECT_NEAR(expected, s.matrices[0].pos.z, 1e-5f);
    EXPECT_NEAR(expected, s.matrices[1].pos.z, 1e-5f);
    EXPECT_EQ(0x3u, s.matrices[0].flags);
    EXPECT_NEAR(expected, Vardels().victims[0].groundOffset, 1e-5f);
    EXPECT_FALSE(ApplyVardelGroundOffset(ped));  // one ped at a time

    RestoreVardelGroundOffset(ped);
    EXPECT_EQ(0, std::memcmp(before, s.matrices, sizeof(before)));
    EXPECT_EQ(0, Vardels().groundSave.applied);
    EXPECT_EQ(2, s.forgets);
}

TEST_F(VardelGroundCorrectionTest, NoFloorLetsTheLiftGoAtOnce) {
    s.floorFound = false;
    EXPECT_FALSE(ApplyVardelGroundOffset(ped));
    // The stored offset has to be cleared too, or the next frame would decay from a lift that was
    // already dropped.
    EXPECT_EQ(0.0f, Vardels().victims[0].groundOffset);
    EXPECT_EQ(0, Vardels().groundSave.applied);
}

TEST_F(VardelGroundCorrectionTest, AResetEmptiesTheBlockEvenWhenThePedIsGone) {
    ASSERT_TRUE(ApplyVardelGroundOffset(ped));
    // With the ped removed first, the reset can't rely on the entity to find the lifted hierarchy.
    g.Remove(ped);
    Vardels().Reset(true);
    EXPECT_EQ(0, Vardels().groundSave.applied);
    EXPECT_EQ(2, s.forgets);  // the game's pointer to the lifted hierarchy is let go too
    // The next struck ped can be lifted again.
    void* next = g.AddPed({0, 0, 0});
    game::ByteAt(next, game::ped::kStateFlags46C) = 0x01;
    VardelVictim& v = Vardels().victims[1];
    v.header.active = 1;
    v.target = MakeVardelEntityRef(next);
    v.handoffStarted = 1;
    v.groundValid = 1;
    v.groundOffset = 0.1f;
    v.lastMinZ = 0.0f;  // the vanished ped's matrices stay raised: no rise to give back
    v.lastGroundTime = s.now - 20;
    EXPECT_TRUE(ApplyVardelGroundOffset(next));
    RestoreVardelGroundOffset(next);
}

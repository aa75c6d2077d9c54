/*
 * Checks the begin and end pairs that wrap the draw of a held entity. Begin saves the matrices,
 * writes moved and shrunk ones in their place and returns whether it did so; after true, the
 * matching End must follow to put them back. The saved copy and its active flag live in the shared
 * scene state, so a second Begin is refused until End has run. Tests set `lastUpdateMs` by hand to
 * choose the moment of the draw without running an update.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/FieldAccess.h"
#include "ombrix/engine/quelloth/render/HeldRender.h"
#include "tests/fixtures/QuellothScene.h"

// The dying ped's bones for the moment of its draw: moved and shrunk towards the portal, then put
// back byte for byte; skeletons the override cannot serve are drawn as they are. And the atomic
// entry of the held-entity draw.

namespace {

using fixtures::QuellothScene;

// Put into each bone's flags so that the draw can be seen to clear it: 0x20003 becomes 0x3, and
// End brings it back.
constexpr std::uint32_t kBit17 = 0x20000;

// A pulled ped that has taken its blow, its 32 bone matrices each different, drawn 775 ms after
// its capture: a straight line 77.5 % of the way, scale 1 - 0.975 x smoothstep(0.5) = 0.5125.
struct DyingPed {
    QuellothScene scene;
    void* ped = nullptr;
    void* hierarchy = nullptr;
    game::RwMatrix* bones = nullptr;

    DyingPed() {
        ped = scene.game.AddPed(5, {3.0f, 0.0f, 0.8f});
        // The ped has to survive the blow and stay captured, as the tests look its capture up
        // afterwards.
        scene.game.damageKills = false;
        scene.OpenAt(1000);
        hierarchy = scene.game.SkinHierarchy(game::PointerAt<void>(ped, 0x18));
        // Points into the live skeleton, so the tests see what Begin and End write. In the
        // hierarchy, the flags are at 0, the node count at 4 and the matrices at 8.
        bones = game::PointerAt<game::RwMatrix>(hierarchy, 8);
        for (int i = 0; i < 32; ++i) {
            game::RwMatrix& m = bones[i];
            m.right = {1.0f + i, 0.5f, 0.25f};
            m.up = {0.1f, 2.0f + i, 0.3f};
            m.at = {0.2f, 0.4f, 3.0f + i};
            m.pos = {3.0f + 0.1f * i, 0.2f, 0.8f + 0.05f * i};
            m.flags = kBit17 | 0x3;
        }
        ombrix::QuellothCapture* capture = scene.CaptureOf(ped);
        // Moves the clock alone. A real update could push the ped or change its capture.
        scene.State().lastUpdateMs = capture->captureMs + 775;
    }
    // Returns a copy, so a snapshot survives later writes. It reads the original array even after
    // a test has pointed the hierarchy elsewhere.
    std::vector<game::RwMatrix> Bones(int count = 32) const { return {bones, bones + count}; }
};

TEST(QuellothHeldPedDrawing, BonesMoveAndShrinkForTheDrawAndComeBackExactly) {
    DyingPed d;
    const ombrix::QuellothCapture* capture = d.scene.CaptureOf(d.ped);
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->damageDone, 1);
    // Marks the bones as stale, so Begin has to refresh them before saving and clear the bit.
    game::ByteAt(d.ped, 0x471) |= 0x40;
    *d.scene.game.SkinMatrixCache() = d.hierarchy;
    const std::vector<game::RwMatrix> before = d.Bones();
    const game::RwV3d centre = d.scene.game.BoundCentre(d.ped);
    const game::RwV3d& from = capture->capturePosition;
    const game::RwV3d& to = d.scene.Portal().position;
    // The point 77.5 % of the way from where the ped was captured to the portal.
    const game::RwV3d drawn{from.x + (to.x - from.x) * 0.775f, from.y + (to.y - from.y) * 0.775f,
                            from.z + (to.z - from.z) * 0.775f};
    constexpr float kScale = 0.5125f;

    ASSERT_TRUE(ombrix::BeginHeldPedRender(d.ped));
    EXPECT_EQ(d.scene.game.boneUpdates, 1) << "the stale bones are brought up to date first";
    EXPECT_EQ(game::ByteAt(d.ped, 0x471) & 0x40, 0);
    // A cache still naming this hierarchy could let the draw reuse skin matrices computed from the
    // bones before they moved.
    EXPECT_EQ(*d.scene.game.SkinMatrixCache(), nullptr);
    for (int i = 0; i < 32; ++i) {
        const game::RwMatrix& m = d.bones[i];
        const game::RwMatrix& b = before[static_cast<std::size_t>(i)];
        EXPECT_NEAR(m.right.x, b.right.x * kScale, 1e-4f) << i;
        EXPECT_NEAR(m.up.y, b.up.y * kScale, 1e-4f) << i;
        EXPECT_NEAR(m.at.z, b.at.z * kScale, 1e-4f) << i;
        EXPECT_NEAR(m.at.y, b.at.y * kScale, 1e-4f) << i;
        // Bones shrink around the ped's bound centre, which itself lands on `drawn`. A bone 1 unit
        // from the centre ends up 0.5125 from that point.
        EXPECT_NEAR(m.pos.x, (b.pos.x - centre.x) * kScale + drawn.x, 1e-4f) << i;
        EXPECT_NEAR(m.pos.y, (b.pos.y - centre.y) * kScale + drawn.y, 1e-4f) << i;
        EXPECT_NEAR(m.pos.z, (b.pos.z - centre.z) * kScale + drawn.z, 1e-4f) << i;
        EXPECT_EQ(m.flags, 0x3u) << i;
    }
    // A second Begin would save the shrunk bones as the originals, and End would then leave the
    // ped small.
    EXPECT_FALSE(ombrix::BeginHeldPedRender(d.ped)) << "a nested draw is left alone";

    *d.scene.game.SkinMatrixCache() = d.hierarchy;
    // The cache was filled again just above, so the null found below is the work of End and not
    // left over from Begin.
    ombrix::EndHeldPedRender(d.ped);
    EXPECT_EQ(std::memcmp(d.bones, before.data(), sizeof(game::RwMatrix) * before.size()), 0);
    EXPECT_NE(game::ByteAt(d.ped, 0x471) & 0x40, 0) << "the bone flag as it was";
    EXPECT_EQ(*d.scene.game.SkinMatrixCache(), nullptr);
    EXPECT_EQ(d.scene.State().boneOverride.active, 0);
}

TEST(QuellothHeldPedDrawing, AChangedSkeletonIsNotWrittenBack) {
    DyingPed d;
    ASSERT_TRUE(ombrix::BeginHeldPedRender(d.ped));
    const std::vector<game::RwMatrix> moved = d.Bones();
    // The saved copy holds 32 matrices and the hierarchy now claims 31, so writing back could
    // damage a skeleton that is no longer the same. End drops the override all the same, or no
    // later draw could begin.
    game::FieldAt<std::int32_t>(d.hierarchy, 4) = 31;  // the game rebuilt it meanwhile
    ombrix::EndHeldPedRender(d.ped);
    EXPECT_EQ(std::memcmp(d.bones, moved.data(), sizeof(game::RwMatrix) * moved.size()), 0);
    EXPECT_EQ(d.scene.State().boneOverride.active, 0);
}

TEST(QuellothHeldPedDrawing, SkeletonsItCannotServeAreDrawnUnchanged) {
    struct Case {
        const char* what;
        void (*change)(DyingPed&);
        bool begins;
    };
    const Case cases[] = {
        {"as built", [](DyingPed&) {}, true},
        {"128 nodes",
         [](DyingPed& d) {
             // The largest skeleton that is served; one node more is refused. The matrix block
             // grows with the count, so that Begin has real memory to read and write.
             game::FieldAt<std::int32_t>(d.hierarchy, 4) = 128;
             game::SetPointerAt(d.hierarchy, 8, d.scene.game.Allocate(128 * sizeof(game::RwMatrix)));
         },
         true},
        {"129 nodes",
         [](DyingPed& d) {
             game::FieldAt<std::int32_t>(d.hierarchy, 4) = 129;
             game::SetPointerAt(d.hierarchy, 8, d.scene.game.Allocate(129 * sizeof(game::RwMatrix)));
         },
         false},
        {"no nodes", [](DyingPed& d) { game::FieldAt<std::int32_t>(d.hierarchy, 4) = 0; }, false},
        {"no matrices", [](DyingPed& d) { game::SetPointerAt(d.hierarchy, 8, nullptr); }, false},
        {"no node information", [](DyingPed& d) { game::SetPointerAt(d.hierarchy, 0x10, nullptr); }, false},
        {"a sub-hierarchy", [](DyingPed& d) { game::FieldAt<std::int32_t>(d.hierarchy, 0) = 0x1; }, false},
        {"without matrices", [](DyingPed& d) { game::FieldAt<std::int32_t>(d.hierarchy, 0) = 0x2; }, false},
        {"local-space matrices", [](DyingPed& d) { game::FieldAt<std::int32_t>(d.hierarchy, 0) = 0x4000; }, false},
        {"another flag", [](DyingPed& d) { game::FieldAt<std::int32_t>(d.hierarchy, 0) = 0x8; }, true},
        {"the clump's own lookup disagrees",
         [](DyingPed& d) { d.scene.game.secondHierarchyLookup = d.scene.game.Allocate(0x20); }, false},
        {"no clump", [](DyingPed& d) { game::SetPointerAt(d.ped, 0x18, nullptr); }, false},
        {"the weapon idle", [](DyingPed& d) { d.scene.State().enabled = 0; }, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scene, so neither a changed field nor an override carries over.
        DyingPed d;
        c.change(d);
        const std::vector<game::RwMatrix> before = d.Bones();
        const bool began = ombrix::BeginHeldPedRender(d.ped);
        EXPECT_EQ(began, c.begins) << c.what;
        if (began) {
            // Ends the override while `d` still owns the skeleton it refers to.
            ombrix::EndHeldPedRender(d.ped);
        } else if (game::PointerAt<void>(d.hierarchy, 8) == d.bones) {
            // Compared just where the hierarchy still uses the original array. Cases that swapped
            // or removed it, such as 129 nodes, have nothing to compare here.
            EXPECT_EQ(std::memcmp(d.bones, before.data(), sizeof(game::RwMatrix) * before.size()), 0) << c.what;
        }
    }
}

TEST(QuellothHeldAtomicDrawing, AnAtomicOfAHeldEntityOrOfItsClump) {
    QuellothScene scene;
    void* vehicle = scene.game.AddVehicle(2, {3, 0, 0.8f});
    void* object = scene.game.AddObject(3, {2.5f, 0.5f, 0.8f});
    scene.OpenAt(1000);
    ASSERT_NE(scene.CaptureOf(vehicle), nullptr);
    ASSERT_NE(scene.CaptureOf(object), nullptr);
    // Set directly, well after the opening at 1000, so the entities should be drawn visibly
    // smaller without an update that might swallow them.
    scene.State().lastUpdateMs = 2200;
    void* clump = game::PointerAt<void>(vehicle, 0x18);
    void* frame = game::PointerAt<void>(clump, 4);
    // The vehicle is shrunk through its clump's frame, at offset 4 of the clump, whose matrix
    // starts at 0x10.
    const game::RwMatrix before = game::FieldValue<game::RwMatrix>(frame, 0x10);

    // A bare block with the two fields the lookup needs: the type byte and, at 0x3C, the owning
    // clump. It reaches the vehicle through that clump and not by its own address.
    auto* wheel = static_cast<std::uint8_t*>(scene.game.Allocate(0x40));
    wheel[0] = 1;
    game::SetPointerAt(wheel, 0x3C, clump);
    ASSERT_TRUE(ombrix::BeginHeldAtomicRender(wheel)) << "an atomic of the held vehicle's clump";
    EXPECT_LT(game::FieldValue<game::RwMatrix>(frame, 0x10).right.x, 1.0f);
    EXPECT_FALSE(ombrix::BeginHeldAtomicRender(wheel)) << "one override at a time";
    // Takes no argument, because the shared state remembers which frame was changed.
    ombrix::EndHeldEntityRender();
    EXPECT_EQ(std::memcmp(&before, &game::FieldAt<game::RwMatrix>(frame, 0x10), sizeof before), 0);

    // An object's pointer at 0x18 is the atomic itself, where a vehicle's is a clump, so this
    // takes the other way of matching.
    void* objectAtomic = game::PointerAt<void>(object, 0x18);
    ASSERT_TRUE(ombrix::BeginHeldAtomicRender(objectAtomic)) << "the held object's own atomic";
    ombrix::EndHeldEntityRender();

    auto* stranger = static_cast<std::uint8_t*>(scene.game.Allocate(0x40));
    stranger[0] = 1;
    // Built like the wheel, but its clump belongs to no held entity.
    game::SetPointerAt(stranger, 0x3C, scene.game.Allocate(0x40));
    EXPECT_FALSE(ombrix::BeginHeldAtomicRender(stranger));
    EXPECT_FALSE(ombrix::BeginHeldAtomicRender(nullptr));
    // Refused calls must leave no override behind, or the next held entity could not be drawn
    // shrunk.
    EXPECT_EQ(scene.State().frameOverride.active, 0);
}

}  // namespace

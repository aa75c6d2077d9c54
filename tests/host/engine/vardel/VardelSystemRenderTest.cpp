/*
 * Runs Render and RenderVictims against a table of fake calls and checks what comes out. Render
 * drops the old camera snapshot, draws flashes and particles, adds the lights, tints frozen peds
 * and, when a vehicle is frozen, stores the view for that frame. RenderVictims draws the vehicle
 * overlay from that snapshot, so it must follow Render within the same frame. The fake calls reach
 * the test's recorder through a global pointer, which the fixture sets before each test and clears
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "game/Ped.h"
#include "ombrix/engine/vardel/effects/VardelEffects.h"
#include "ombrix/engine/vardel/render/VardelRender.h"
#include "ombrix/engine/vardel/render/VardelRenderGame.h"
#include "ombrix/engine/vardel/state/VardelEntity.h"
#include "tests/fixtures/FakeVardelGame.h"
#include "tests/fixtures/OneTriangleAtomic.h"

// The elemental weapons' two draws over a recording render table: what reaches RenderWare's
// states, immediate mode, the lights and the overlay's device.

using namespace ombrix;

namespace {

struct Draw {
    std::vector<game::RwIm3DVertex> vertices;
    std::uintptr_t raster;
    std::uintptr_t destBlend;
};

struct Recorder {
    std::uintptr_t states[32];
    std::vector<Draw> draws;
    std::vector<std::pair<V3, float>> lights;  // position, red
    bool menu = false;
    bool hasCamera = true;
    bool transformsRead = true;
    std::uint32_t frame = 7;
    // Looked up by clump pointer, which in the fake game is the entity's own address. A clump
    // without an entry draws nothing.
    std::map<const void*, std::vector<game::RpAtomic*>> clumps;
    std::vector<std::string> overlayCalls;
    bool captureWorks = true;
    std::vector<std::uint32_t> overlayBatches;
    std::vector<std::uint32_t> overlayColours;
    std::vector<int> overlayFirstX;  // which atomic: its triangle's first x, rounded
    std::int32_t clumpAlpha = 255;
    game::RwMatrix frameMatrix{};
    std::uintptr_t placed[11];
    // Both limits are squared, to be compared with squared distances without taking a root: 60
    // becomes 3600.
    float detail34 = 150.0f * 150.0f;
    float detail12 = 60.0f * 60.0f;

    Recorder() {
        // Each state starts with its own number, so one left changed, or restored with another's
        // value, is noticed.
        for (std::uintptr_t i = 0; i < 32; ++i) states[i] = 100 + i;
        for (int i = 0; i < 11; ++i) placed[i] = game::kAtomicRenderCallbacks[i].address;
        frameMatrix.right = {1, 0, 0};
        frameMatrix.up = {0, 1, 0};
        frameMatrix.at = {0, 0, 1};
    }
};
Recorder* rec = nullptr;
int deviceToken = 0, blockToken = 0;

const RenderStateAccess kStates{
    [](std::int32_t state, std::uint32_t& value) {
        value = static_cast<std::uint32_t>(rec->states[state]);
        return true;
    },
    [](std::int32_t state, std::uintptr_t value) { rec->states[state] = value; },
};

const VardelOverlayDevice kOverlay{
    []() -> void* { return &deviceToken; },
    [](void*) -> void* {
        rec->overlayCalls.push_back("create");
        return &blockToken;
    },
    [](void*) {
        rec->overlayCalls.push_back("capture");
        return rec->captureWorks;
    },
    [](void*) { rec->overlayCalls.push_back("apply"); },
    [](void*) { rec->overlayCalls.push_back("release"); },
    [](void*, const float* view, const float*) {
        // Logs the first matrix element too. The table fills the view with 3, so "states 3" proves
        // that the snapshot's matrix arrived.
        rec->overlayCalls.push_back("states " + std::to_string(static_cast<int>(view[0])));
    },
};

const VardelRenderGame kTable{
    &kStates,
    [] { return rec->menu; },
    [] { return rec->frame; },
    [](V3& position, V3& right, V3& up) {
        // The camera is filled in even when the call reports failure, so only the result tells the
        // caller not to draw.
        position = {0, 0, 0};
        right = {1, 0, 0};
        up = {0, 0, 1};
        return rec->hasCamera;
    },
    [](float (&view)[16], float (&projection)[16]) {
        for (int i = 0; i < 16; ++i) view[i] = projection[i] = 3.0f;
        return rec->transformsRead;
    },
    [](game::RwIm3DVertex* v, std::uint32_t n) {
        // Texture and blend are noted at the moment of the draw, because they are put back before
        // Render returns.
        rec->draws.push_back({{v, v + n},
                              rec->states[game::rwRENDERSTATETEXTURERASTER],
                              rec->states[game::rwRENDERSTATEDESTBLEND]});
    },
    [](const V3& p, float, float red, float, float) { rec->lights.push_back({p, red}); },
    [](game::RpClump* clump, game::RpAtomicCallBack callback, void* data) {
        for (game::RpAtomic* a : rec->clumps[clump]) callback(a, data);
    },
    [](game::RpClump*) { return rec->clumpAlpha; },
    [](game::RwFrame*) -> const game::RwMatrix* { return &rec->frameMatrix; },
    [] { return rec->detail34; },
    [] { return rec->detail12; },
    nullptr,  // set per test: the recorder's placed callbacks
    &kOverlay,
    [](void* device, const VardelOverlayVertex* v, std::uint32_t triangles) {
        EXPECT_EQ(device, &deviceToken);
        rec->overlayBatches.push_back(triangles);
        rec->overlayColours.push_back(v[0].colour);
        rec->overlayFirstX.push_back(static_cast<int>(std::lround(v[0].x)));
    },
};

// A texture whose raster has a size.
struct FakeTexture {
    // Must stay the first member: the cast below makes this object pass for a texture, whose
    // raster pointer is at its start. It points into the object itself, so a copy would still
    // refer to the original's bytes.
    void* raster = bytes;
    std::uint8_t bytes[0x20] = {};
    FakeTexture(std::int32_t w, std::int32_t h) {
        std::memcpy(bytes + game::raster::kWidth, &w, 4);
        std::memcpy(bytes + game::raster::kHeight, &h, 4);
    }
    game::RwTexture* Texture() { return reinterpret_cast<game::RwTexture*>(this); }
};

class VardelSystemRender : public ::testing::Test {
protected:
    void SetUp() override {
        rec = &r;
        // A copy of the constant table, because it needs the address of this test's own recorder.
        table = kTable;
        table.placedCallbacks = &r.placed;
        SetVardelRenderGame(&table);
        Vardels().enabled = 1;
    }
    void TearDown() override {
        // The table is detached first, so that nothing goes through it once the recorder pointer
        // is null.
        SetVardelRenderGame(nullptr);
        rec = nullptr;
    }
    bool StatesAsTheyStarted() const {
        for (std::uintptr_t i = 0; i < 32; ++i)
            if (r.states[i] != 100 + i) return false;
        return true;
    }
    VardelVictim& Freeze(void* target, std::uint32_t targetKind, std::uint32_t t) {
        // Slot 0 is used each time, so a second call replaces the first victim. The target must
        // already exist in the fake game, since the reference is made from the live entity.
        VardelVictim& v = Vardels().victims[0];
        v.target = MakeVardelEntityRef(target);
        v.header.Start(kVardelIce, targetKind, t);
        return v;
    }

    fixtures::FakeVardelGame g;  // resets the system
    Recorder r;
    game::RwFrame frame{};  // any frame: the recorder's matrix answers for all
    VardelRenderGame table{};
};

}  // namespace

TEST_F(VardelSystemRender, FrameDrawsFlashParticleAndTenLightsAndPutsEveryStateBack) {
    FakeTexture trail(64, 64), hot(64, 64);
    Vardels().kinds[kVardelFire].textures[4] = trail.Texture();
    Vardels().kinds[kVardelIce].textures[2] = hot.Texture();
    AddVardelFlash(kVardelFire, {0, 10, 0}, {0, 20, 0}, 1000, 160, 0.05f);
    EmitVardelParticle(kVardelIce, 2, {0, 5, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, PackVardelColour(1, 2, 3, 200));
    EmitVardelParticle(kVardelIce, 3, {0, 5, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 0xFF000000u);  // no smoke texture
    for (std::uint32_t i = 0; i < 12; ++i) {
        VardelProjectile& p = Vardels().projectiles[i];
        p.active = 1;
        p.kind = kVardelLightning;
        p.position = {float(i), 0, 0};
    }

    // 80 ms into the flash's 160, so half its life is over.
    Vardels().Render(1080);
    EXPECT_TRUE(StatesAsTheyStarted());
    // The second particle's texture is not set and it is skipped, which leaves one flash and one
    // particle.
    ASSERT_EQ(2u, r.draws.size());
    // The flash: the trail texture, additive, half its fire alpha at half its life, R and B swapped
    // into the vertex colour.
    const Draw& flash = r.draws[0];
    // Two triangles from four corners, in the order 0, 1, 2, 0, 2, 3: vertex 3 repeats vertex 0
    // and vertex 4 repeats vertex 2.
    ASSERT_EQ(6u, flash.vertices.size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(trail.raster), flash.raster);
    EXPECT_EQ(game::rwBLENDONE, flash.destBlend);
    EXPECT_EQ(0x75FF6916u, flash.vertices[0].colour);
    EXPECT_EQ(flash.vertices[0].x, flash.vertices[3].x);
    EXPECT_EQ(flash.vertices[2].y, flash.vertices[4].y);
    // The ice particle: alpha blending, its cell pulled in by half a texel of 64.
    const Draw& particle = r.draws[1];
    EXPECT_EQ(game::rwBLENDINVSRCALPHA, particle.destBlend);
    EXPECT_NEAR(0.5f / 64, particle.vertices[0].u, 1e-6f);
    EXPECT_EQ(0xC8010203u, particle.vertices[0].colour);
    // Ten lights, slot order, the lightning colour.
    ASSERT_EQ(10u, r.lights.size());
    // Twelve projectiles are live and x equals the slot number, so the tenth light is slot 9, and
    // slots 10 and 11 get none.
    EXPECT_EQ(9.0f, r.lights[9].first.x);
    EXPECT_FLOAT_EQ(170.0f / 255.0f, r.lights[0].second);
    EXPECT_EQ(0u, Vardels().camera.valid) << "no frozen vehicle, no snapshot";
}

TEST_F(VardelSystemRender, NothingUnderTheMenuWithoutCameraOrWhenDisabled) {
    FakeTexture trail(64, 64);
    Vardels().kinds[kVardelFire].textures[4] = trail.Texture();
    AddVardelFlash(kVardelFire, {0, 10, 0}, {0, 20, 0}, 1000, 160, 0.05f);
    Vardels().camera.valid = 1;
    // Each row breaks one of three conditions: no menu, a camera, the system enabled. All three
    // must hold before anything is drawn.
    struct Case {
        bool menu, camera, enabled;
    } cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        r.menu = c.menu;
        r.hasCamera = c.camera;
        Vardels().enabled = c.enabled;
        Vardels().Render(1000);
        EXPECT_TRUE(r.draws.empty());
        EXPECT_TRUE(StatesAsTheyStarted());
        EXPECT_EQ(0u, Vardels().camera.valid) << "the snapshot is dropped first";
    }
}

TEST_F(VardelSystemRender, FrozenPedIsTintedThroughItsOwnRendererAndGivenBackItsColours) {
    void* ped = g.AddPed({0, 5, 0});
    game::ByteAt(ped, game::entity::kFlags1C) = game::entity::kFlagVisible;
    // The render callback is a plain function pointer and cannot capture, hence the static list.
    // It is cleared because it outlives one run of the test.
    static std::vector<std::pair<game::RwRGBA, std::uint32_t>> seen;  // first material, flags
    seen.clear();
    fixtures::OneTriangleAtomic a(0, &frame);
    a.atomic.renderCallBack = [](game::RpAtomic* atomic) {
        seen.push_back({static_cast<game::RpMaterial**>(atomic->geometry->matListMaterials)[0]->color,
                        atomic->geometry->flags});
        return atomic;
    };
    fixtures::OneTriangleAtomic hidden(0, &frame);
    hidden.atomic.renderCallBack = a.atomic.renderCallBack;
    // Without its render flag this atomic must be left out, although it belongs to the same clump.
    hidden.atomic.object.flags = 0;
    r.clumps[ped] = {&a.atomic, &hidden.atomic};
    Freeze(ped, kVardelTargetPed, 1000);

    Vardels().Render(1000 + 1025);
    ASSERT_EQ(1u, seen.size()) << "only the drawn atomic";
    EXPECT_EQ(120, seen[0].first.red);
    EXPECT_EQ(255, seen[0].first.blue);
    EXPECT_EQ(85, seen[0].first.alpha) << "half frozen: 35 + 50";
    // 0x40 is RenderWare's flag for modulating by material colour; without it the tint in the
    // materials would have no effect. The geometry's own 0x01 stays set.
    EXPECT_EQ(0x41u, seen[0].second);
    // Geometry and materials can be shared between instances of a model, so a tint left behind
    // would show on others that are not frozen.
    EXPECT_EQ(10, a.materials[0].color.red);
    EXPECT_EQ(128, a.materials[1].color.alpha);
    EXPECT_EQ(0x01u, a.geometry.flags);
    EXPECT_TRUE(StatesAsTheyStarted());

    // Hidden by the portal's drawing, or a ped flagged at +0x474: not tinted.
    game::ByteAt(ped, game::ped::kStateFlags474) = 0x02;
    Vardels().Render(1000 + 3000);
    EXPECT_EQ(1u, seen.size());
    // The tint starts at 35 and stops at 135 however long the freeze has lasted.
    EXPECT_EQ(35, VardelIceTintAlpha(1000, 1000));
    EXPECT_EQ(135, VardelIceTintAlpha(9000, 1000));
}

TEST_F(VardelSystemRender, FrozenVehicleOverlayUsesThisFramesSnapshotAndItsDetailClass) {
    void* car = g.AddVehicle({0, 20, 0});
    game::ByteAt(car, game::entity::kFlags1C) = game::entity::kFlagVisible;
    fixtures::OneTriangleAtomic near(game::kAtomicRenderCallbacks[3].address, &frame, 10);  // class 1: near only
    fixtures::OneTriangleAtomic far(game::kAtomicRenderCallbacks[0].address, &frame, 20);  // class 2: far only
    fixtures::OneTriangleAtomic any(0x1234, &frame, 30); // not the game's: always
    r.clumps[car] = {&near.atomic, &far.atomic, &any.atomic};
    r.clumpAlpha = 128;
    Freeze(car, kVardelTargetVehicle, 1000);

    // Render takes the snapshot in frame 7, and RenderVictims accepts it only while the frame
    // counter still says 7.
    Vardels().Render(1500);
    ASSERT_EQ(1u, Vardels().camera.valid);
    EXPECT_EQ(3.0f, Vardels().camera.view[0]);
    Vardels().RenderVictims(1500);
    EXPECT_EQ((std::vector<std::string>{"create", "capture", "states 3", "apply", "release"}), r.overlayCalls);
    // 400 squared units away: below the near distance's 3600, so the near atomic and the other.
    EXPECT_EQ((std::vector<std::uint32_t>{1, 1}), r.overlayBatches);
    // Each atomic goes out in a batch of its own, so there are two entries of one triangle and not
    // one of two. The x values 10 and 30 name the near atomic and the one with a foreign callback.
    EXPECT_EQ((std::vector<int>{10, 30}), r.overlayFirstX);
    // Opacity 128 x 50 / 255 = 25 in the top byte.
    EXPECT_EQ(0x1969BEFFu, r.overlayColours[0]);

    // Far away now: the low-detail atomic instead.
    g.SetPosition(car, {0, 70, 0});
    r.overlayFirstX.clear();
    Vardels().RenderVictims(1500);
    EXPECT_EQ((std::vector<int>{20, 30}), r.overlayFirstX);

    // A later frame without a new snapshot, or a capture that fails: nothing drawn, no block kept.
    r.overlayBatches.clear();
    r.overlayCalls.clear();
    // The snapshot belongs to frame 7, so not even a block is created. Going back to 7 below makes
    // the same snapshot usable again, and the failing capture is reached.
    r.frame = 8;
    Vardels().RenderVictims(1500);
    EXPECT_TRUE(r.overlayCalls.empty());
    r.frame = 7;
    r.captureWorks = false;
    Vardels().RenderVictims(1500);
    // A failed capture still releases the block but does not apply it, since it holds no state to
    // put back.
    EXPECT_EQ((std::vector<std::string>{"create", "capture", "release"}), r.overlayCalls);
    EXPECT_TRUE(r.overlayBatches.empty());
}

TEST(VardelOverlayOpacityTest, ClumpAlphaIsClampedThenScaled) {
    struct Case {
        std::int32_t clump;
        std::uint32_t ice;
        std::uint8_t opacity;
    } cases[] = {{255, 50, 50}, {128, 50, 25}, {-5, 50, 0}, {400, 50, 50}, {255, 0, 0}};
    // -5 becomes 0 and 400 becomes 255 before scaling. 128 x 50 / 255 is 25.1 and gives 25.
    for (const Case& c : cases) EXPECT_EQ(c.opacity, VardelOverlayOpacity(c.clump, c.ice)) << c.clump;
}

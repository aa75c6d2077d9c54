#include <gtest/gtest.h>
#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <cstring>

#include "game/AtomicRenderCallbacks.h"
#include "game/Camera.h"
#include "game/DamageEvent.h"
#include "game/EntityPools.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/WorldQueries.h"
#include "ombrix/engine/services/EngineSeams.h"
#include "ombrix/engine/vardel/reactions/VardelReactions.h"
#include "tests/fixtures/OneTriangleAtomic.h"
#include "tests/fixtures/VardelHitIfpWriter.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "tests/gamehost/fakes/FakeDirect3D.h"
#include "tests/gamehost/fakes/FakeRwDevice.h"
#include "tests/gamehost/fakes/FakeShotRoutines.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/VardelWorld.h"

// The elemental weapons in the stand-in game, through the engine's seams as the runtime and the
// engine's frame call them, with the trace variable set: what the shot and the frame leave in the
// trace file is what the game would have seen.

using namespace gamehost;

namespace {

constexpr std::uint32_t kFire = 0;
constexpr std::uint32_t kIce = 1;

// A frozen target's clump of two atomics with their render callbacks, each one triangle under the
// clump's frame at (0, 8, 1).
struct IcedClump {
    game::RpClump clump{};
    game::RwFrame frame{};
    fixtures::OneTriangleAtomic atomics[2];

    IcedClump(std::uintptr_t first, std::uintptr_t second) : atomics{{first, &frame}, {second, &frame}} {
        frame.ltm.right = {1, 0, 0};
        frame.ltm.up = {0, 1, 0};
        frame.ltm.at = {0, 0, 1};
        frame.ltm.pos = {0, 8, 1};
        clump.object.parent = &frame;
    }
};
IcedClump* iced = nullptr;
game::RpClump* __cdecl ForAllIcedAtomics(game::RpClump* clump, game::RpAtomicCallBack callback, void* data) {
    if (iced != nullptr && clump == &iced->clump)
        for (fixtures::OneTriangleAtomic& a : iced->atomics) callback(&a.atomic, data);
    return clump;
}
// What the game's renderer of a tinted atomic sees: its first material's colour and the geometry flags.
std::vector<std::pair<game::RwRGBA, std::uint32_t>> tintedRenders;
game::RpAtomic* __cdecl RecordTintedRender(game::RpAtomic* atomic) {
    tintedRenders.push_back(
        {static_cast<game::RpMaterial**>(atomic->geometry->matListMaterials)[0]->color, atomic->geometry->flags});
    return atomic;
}
game::RwMatrix* __cdecl FrameLtm(game::RwFrame* frame) { return &frame->ltm; }
std::int32_t __cdecl ClumpAlpha(game::RpClump*) { return 255; }

template <class T>
T& Field(void* e, std::uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<std::uint8_t*>(e) + offset);
}

class VardelScenario : public testing::Test {
protected:
    void Start(const std::wstring& name, const std::vector<std::uint8_t>& hitFile) {
        ASSERT_TRUE(StartStandInGame());
        game_ = std::make_unique<GameFolder>(name);
        trace_ = game_->Path() + L"\\vardel-trace.jsonl";
        ASSERT_TRUE(SetEnvironmentVariableW(L"OMBRIX_VARDEL_TRACE", trace_.c_str()));
        const std::filesystem::path assets = std::filesystem::path(game_->Path()) / L"OmbrixWeapons" / L"assets";
        std::filesystem::create_directories(assets);
        std::ofstream(assets / L"wvardelhit.ifp", std::ios::binary)
            .write(reinterpret_cast<const char*>(hitFile.data()), static_cast<std::streamsize>(hitFile.size()));
        assets_ = assets.wstring();
        engine_ = LoadLibraryW(STANDIN_DLL_DIR_WINDOWS L"\\EngineTestModule.dll");
        ASSERT_NE(engine_, nullptr);
        ASSERT_EQ(Export<EngineTestStart>("EngineTest_Start")(game_->Path().c_str()), 1);
        // The player as the pools know a ped: its class in the type byte.
        PedField<std::uint8_t>(PlayerPed(), 0x36) = 3;
        PlaceVardelWorld(world_);
    }

    void LoadAndBind(std::uint32_t kind) {
        ASSERT_EQ(Export<EngineTestVardelLoad>("EngineTest_VardelLoad")(assets_.c_str()), 1)
            << Export<EngineTestVardelLastError>("EngineTest_VardelLastError")();
        Export<EngineTestVardelBind>("EngineTest_VardelBind")(kind);
    }

    // A live ped in pool slot 2 at a position, with what eligibility asks of it.
    void* AddPed(const game::RwV3d& at) { return AddVardelPed(world_, 2, at); }

    // What a frame's drawing reaches: RenderWare's device, immediate mode, lights, and the camera
    // behind the player looking along +y.
    void PrepareDrawing() {
        InstallFakeShotRoutines();
        PlaceVardelWorld(world_);  // the elemental weapons' own event pool answers again
        InstallFakeRwDevice();
        auto* view = static_cast<game::RwMatrix*>(GameAlloc(sizeof(game::RwMatrix)));
        view->right = {1, 0, 0};
        view->up = {0, 0, 1};
        view->at = {0, 1, 0};
        view->pos = {0, -4, 2};
        GameValue<game::RwMatrix*>(game::kTheCamera + game::camera::kMatrix) = view;
    }

    void* AddCar(std::int8_t flagByte) { return AddVardelCar(world_, flagByte); }

    std::int32_t Owner() const { return static_cast<std::int32_t>(kPlayerPoolIndex) * 256 + 5; }

    // A shot at 100000 ms from the player's muzzle along +y, then a frame every 20 ms until untilMs.
    void FireAlongY(std::uint32_t kind, std::uint32_t untilMs) {
        const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0}, camera{0, -4, 2};
        ASSERT_EQ(Export<EngineTestVardelFire>("EngineTest_VardelFire")(kind, &muzzle, &direction, Owner(), 100000,
                                                                          &camera, &direction),
                  1);
        const auto update = Export<EngineTestVardelUpdate>("EngineTest_VardelUpdate");
        for (std::uint32_t t = 100000; t <= untilMs; t += 20) update(t, 0.02f);
    }

    VardelWorld world_;

    std::vector<std::string> Trace(const std::string& event) const {
        std::vector<std::string> lines;
        std::ifstream in(std::filesystem::path(trace_), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    std::string AllTrace() const {
        std::ifstream in(std::filesystem::path(trace_), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(engine_, name)));
    }

    std::unique_ptr<GameFolder> game_;
    std::wstring trace_;
    std::wstring assets_;
    HMODULE engine_ = nullptr;
};

TEST_F(VardelScenario, FireShotWithNothingInTheWayExpiresThreeProjectiles) {
    Start(L"vardel-fire-open", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    ASSERT_EQ(Export<EngineTestVardelLoad>("EngineTest_VardelLoad")(assets_.c_str()), 1)
        << Export<EngineTestVardelLastError>("EngineTest_VardelLastError")();
    Export<EngineTestVardelBind>("EngineTest_VardelBind")(kFire);

    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0}, camera{0, -4, 2}, look{0, 1, 0};
    const std::int32_t owner = static_cast<std::int32_t>(kPlayerPoolIndex) * 256 + 5;
    const auto fire = Export<EngineTestVardelFire>("EngineTest_VardelFire");
    const auto update = Export<EngineTestVardelUpdate>("EngineTest_VardelUpdate");
    ASSERT_EQ(fire(kFire, &muzzle, &direction, owner, 100000, &camera, &look), 1);
    ASSERT_EQ(Trace("shot").size(), 1u);
    ASSERT_EQ(Trace("acquisition-ray").size(), 1u);
    update(100000, 0.0f);
    EXPECT_TRUE(Trace("projectile-expired").empty());
    update(107000, 7.0f);
    const auto expired = Trace("projectile-expired");
    ASSERT_EQ(expired.size(), 3u);
    for (const std::string& line : expired) {
        EXPECT_NE(line.find("\"reason\":\"no-collision\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"before\":152.39"), std::string::npos) << line;
    }
    // The second and third left 50 and 100 ms later and flew as long, so each ended its own 5 s.
    EXPECT_NE(expired[0].find("\"q\":[0.000000,1.000000,0.000000]"), std::string::npos) << expired[0];
    EXPECT_NE(expired[1].find("\"q\":[-0.258819,0.965926,0.000000]"), std::string::npos) << expired[1];
}

TEST_F(VardelScenario, BrokenHitAnimationFileIsRefusedWithItsSentence) {
    std::vector<std::uint8_t> broken = fixtures::WriteVardelHitIfp();
    broken[fixtures::VardelFrameOffset({}, 0, 0, 1) + 23] = 0x40;  // the root moves 2 units sideways
    Start(L"vardel-broken-file", broken);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Export<EngineTestVardelLoad>("EngineTest_VardelLoad")(assets_.c_str()), 0);
    EXPECT_STREQ(Export<EngineTestVardelLastError>("EngineTest_VardelLastError")(),
                 "Invalid wvardelhit.ifp: expected complete grounded vardel reaction profiles.");
    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0};
    Export<EngineTestVardelBind>("EngineTest_VardelBind")(kFire);
    EXPECT_EQ(Export<EngineTestVardelFire>("EngineTest_VardelFire")(kFire, &muzzle, &direction, 261, 100000, &muzzle,
                                                                      &direction),
              0);
    EXPECT_TRUE(Trace("shot").empty());
}

TEST_F(VardelScenario, FireProjectileIntoAPedBurnsItOnItsSchedule) {
    Start(L"vardel-fire-ped", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    LoadAndBind(kFire);
    void* ped = AddPed({0, 6, 1});
    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0}, camera{0, -4, 2};
    const auto update = Export<EngineTestVardelUpdate>("EngineTest_VardelUpdate");
    ASSERT_EQ(Export<EngineTestVardelFire>("EngineTest_VardelFire")(kFire, &muzzle, &direction, Owner(), 100000,
                                                                      &camera, &direction),
              1);
    for (std::uint32_t t = 100000; t <= 100400; t += 20) update(t, 0.02f);
    const auto impacts = Trace("projectile-impact");
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].find("\"target\":-1"), std::string::npos) << impacts[0];
    ASSERT_EQ(world_.pedDamage.size(), 1u);
    EXPECT_EQ(world_.pedDamage[0].weaponType, 37u);
    EXPECT_FLOAT_EQ(world_.pedDamage[0].healthLoss, 205.0f);
    EXPECT_EQ(world_.pedDamage[0].takesAll, 1);
    const std::uint8_t response[4] = {0, 0, 1, 0};  // not lethal, then the three response bytes
    for (int i = 0; i < 4; ++i) EXPECT_EQ(world_.pedDamage[0].flags[i], response[i]) << i;
    const std::uint32_t hit = world_.pedDamage[0].time;
    for (std::uint32_t t = 100420; t <= hit + 2990; t += 20) update(t, 0.02f);
    ASSERT_EQ(world_.pedDamage.size(), 3u);  // two whole seconds of burning
    EXPECT_FLOAT_EQ(world_.pedDamage[1].healthLoss, 7.5f);
    EXPECT_EQ(world_.pedDamage[1].time, hit + 1000);
    EXPECT_FLOAT_EQ(Health(static_cast<game::CPed*>(ped)), 1000.0f - 205.0f - 15.0f);
    EXPECT_EQ(Trace("acquired").size(), 1u);
}

TEST_F(VardelScenario, IceShotAtAVehicleDamagesItAtItsHashedTimeAndNotBefore) {
    Start(L"vardel-ice-car", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    LoadAndBind(kIce);
    // A vehicle pool of two slots; the car in slot 1 with flag byte 3.
    AddCar(3);

    const game::RwV3d muzzle{0, 0, 1}, direction{0, 1, 0}, camera{0, -4, 2};
    const std::uint32_t shot = 100000;
    ASSERT_EQ(Export<EngineTestVardelFire>("EngineTest_VardelFire")(kIce, &muzzle, &direction, Owner(), shot, &camera,
                                                                      &direction),
              1);
    ASSERT_EQ(Trace("acquired").size(), 1u) << "the ray froze the car; " << AllTrace();
    const std::uint32_t due = ombrix::VardelIceDamageTime(shot, 1 * 256 + 3);
    const auto update = Export<EngineTestVardelUpdate>("EngineTest_VardelUpdate");
    update(due - 1, 0.016f);
    EXPECT_TRUE(world_.vehicleDamage.empty());
    update(due, 0.016f);
    ASSERT_EQ(world_.vehicleDamage.size(), 1u);
    EXPECT_FLOAT_EQ(world_.vehicleDamage[0], 280.0f);
    EXPECT_EQ(Trace("damage-car").size(), 1u);
}

TEST_F(VardelScenario, FrameAfterAFireShotDrawsItsFlashesAndLightsAndPutsEveryStateBack) {
    Start(L"vardel-fire-render", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    PrepareDrawing();
    LoadAndBind(kFire);

    FireAlongY(kFire, 100200);
    if (HasFatalFailure()) return;
    ClearCalls();
    RwDevice().renderStates.clear();
    ombrix::EngineSeams* seams = Export<EngineTestSeams>("EngineTest_Seams")();
    seams->renderVardels(100200);

    // Each flash is one quad through immediate mode with the game's flags.
    const std::vector<Call> transforms = CallsTo(kIm3DTransform);
    ASSERT_FALSE(transforms.empty());
    for (const Call& transform : transforms) {
        EXPECT_EQ(transform.args[1], 6u);
        EXPECT_EQ(transform.args[3], 0x19u);
    }
    EXPECT_EQ(CountCalls(kIm3DRender), transforms.size());
    EXPECT_EQ(CountCalls(kIm3DEnd), transforms.size());
    // The three projectiles in flight light their surroundings in the fire colour.
    const std::vector<Call> lights = CallsTo(kAddPointLight);
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[0].args[7], Word(2.3f));
    EXPECT_EQ(lights[0].args[8], Word(1.0f));
    // Every state the draw changed is back, and nothing of it is left for the victims' overlay.
    EXPECT_NE(std::find(RwDevice().renderStates.begin(), RwDevice().renderStates.end(), "set 8=0"),
              RwDevice().renderStates.end());
    for (std::int32_t state = 0; state < 32; ++state)
        EXPECT_EQ(RwDevice().states[state], 100u + static_cast<std::uint32_t>(state)) << state;
    seams->renderVardelVictims(100200);

    // Under the game's own menu nothing is drawn.
    ClearCalls();
    RwDevice().renderStates.clear();
    GameValue<std::uint8_t>(game::kFrontEndMenuActive) = 1;
    seams->renderVardels(100200);
    GameValue<std::uint8_t>(game::kFrontEndMenuActive) = 0;
    EXPECT_EQ(CountCalls(kIm3DTransform), 0u);
    EXPECT_TRUE(RwDevice().renderStates.empty());
}

TEST_F(VardelScenario, FrozenCarGetsTheIceOverlayThroughTheDeviceAndEveryStateBlockIsReleased) {
    Start(L"vardel-ice-overlay", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    PrepareDrawing();
    LoadAndBind(kIce);
    // One atomic drawn at every distance (the default renderer) and one only far away.
    IcedClump clump(0x7491C0, 0x7331E0);
    iced = &clump;
    PlaceRoutine(0x749B70, &ForAllIcedAtomics);
    PlaceRoutine(0x7F0990, &FrameLtm);
    PlaceRoutine(0x732B20, &ClumpAlpha);
    GameValue<float>(game::kDetailDistance12) = 10000.0f;  // the far atomic waits beyond 100 units
    void* car = AddCar(3);
    Field<std::uint8_t>(car, 0x1C) = 0x81;  // drawn
    Field<void*>(car, 0x18) = &clump.clump;
    FireAlongY(kIce, 100200);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Trace("acquired").size(), 1u) << AllTrace();

    ombrix::EngineSeams* seams = Export<EngineTestSeams>("EngineTest_Seams")();
    seams->renderVardels(100200);
    seams->renderVardelVictims(100200);
    Direct3DRecord& d3d = Direct3D();
    EXPECT_EQ(d3d.stateBlocksCreated, 1);
    EXPECT_EQ(d3d.stateBlocksApplied, 1);
    EXPECT_EQ(d3d.stateBlocksAlive, 0);
    EXPECT_EQ(d3d.fvf, static_cast<std::uint32_t>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(d3d.renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(d3d.renderStates[D3DRS_DESTBLEND], static_cast<std::uint32_t>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(d3d.renderStates[D3DRS_DEPTHBIAS], Word(-0.000002f));
    // One triangle of the near atomic, in the frozen tint at the full 50 of a car frozen 200 ms ago.
    EXPECT_EQ(d3d.drawnTriangles, std::vector<std::uint32_t>{1});
    ASSERT_EQ(d3d.firstColours.size(), 1u);
    EXPECT_EQ(d3d.firstColours[0], 0x3269BEFFu);

    // A block whose capture is refused is released at once and nothing is drawn.
    d3d.captureRefused = true;
    d3d.drawnTriangles.clear();
    seams->renderVardels(100220);
    seams->renderVardelVictims(100220);
    EXPECT_EQ(d3d.stateBlocksCreated, 2);
    EXPECT_EQ(d3d.stateBlocksApplied, 1);
    EXPECT_EQ(d3d.stateBlocksAlive, 0);
    EXPECT_TRUE(d3d.drawnTriangles.empty());
    iced = nullptr;
}

TEST_F(VardelScenario, FrozenPedIsTintedThroughItsOwnRendererAndGetsItsColoursBack) {
    Start(L"vardel-ice-ped", fixtures::WriteVardelHitIfp());
    if (HasFatalFailure()) return;
    PrepareDrawing();
    LoadAndBind(kIce);
    const auto record = reinterpret_cast<std::uintptr_t>(&RecordTintedRender);
    IcedClump clump(record, record);
    iced = &clump;
    PlaceRoutine(0x749B70, &ForAllIcedAtomics);
    void* ped = AddPed({0, 6, 1});
    PedField<std::uint8_t>(static_cast<game::CPed*>(ped), 0x1C) = 0x81;  // drawn
    PedField<void*>(static_cast<game::CPed*>(ped), game::ped::kClump) = &clump.clump;
    FireAlongY(kIce, 100200);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Trace("acquired").size(), 1u) << AllTrace();

    tintedRenders.clear();
    Export<EngineTestSeams>("EngineTest_Seams")()->renderVardels(100200);
    // Both atomics drawn by their own renderer in the ice colour, 200 ms into the freeze: 35 + 9.
    ASSERT_EQ(tintedRenders.size(), 2u);
    const game::RwRGBA tint = tintedRenders[0].first;
    EXPECT_EQ((std::vector<int>{tint.red, tint.green, tint.blue, tint.alpha}), (std::vector<int>{120, 205, 255, 44}));
    EXPECT_EQ(tintedRenders[0].second, 0x41u) << "material colours modulate while tinted";
    for (const fixtures::OneTriangleAtomic& a : clump.atomics) {
        EXPECT_EQ(a.materials[0].color.red, 10);
        EXPECT_EQ(a.materials[1].color.alpha, 128);
        EXPECT_EQ(a.geometry.flags, 0x01u);
    }
    for (std::int32_t state = 0; state < 32; ++state)
        EXPECT_EQ(RwDevice().states[state], 100u + static_cast<std::uint32_t>(state)) << state;
    iced = nullptr;
}

}  // namespace

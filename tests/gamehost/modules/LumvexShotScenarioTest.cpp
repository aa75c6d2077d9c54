#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/FieldAccess.h"
#include "game/Im3D.h"
#include "game/Ped.h"
#include "game/RenderWare.h"
#include "game/WorldQueries.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeRwDevice.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"
#include "tests/gamehost/scenario/WeaponModuleExports.h"
#include "tests/fixtures/LxrWriter.h"
#include "tests/fixtures/WaveFileWriter.h"
#include "tests/win32/dlls/FakeDirectSoundRecord.h"
#include "tests/win32/support/WholeFiles.h"

// Lumvex's shot end to end in the stand-in game: the fire routine's call becomes a projectile from
// CJ's hand, each frame tests the world along its way under the fakes of the game's line test,
// splash damage, coronas, point lights and RenderWare's immediate mode, and the ring effect's
// render states come back as they were, also when the transform fails. A reload clip of another
// length than the reload still loads, and the log says why CJ's reload presentation stays off.

using namespace gamehost;

namespace {

constexpr std::uint32_t kFireRoutine = 0x742300;
constexpr std::uint32_t kBonePosition = 0x5E01C0;
constexpr std::uint32_t kCameraAim = 0x514970;
constexpr std::uint32_t kLineTest = 0x56BA00;
constexpr std::uint32_t kSplash = 0x56B790;
constexpr std::uint32_t kCorona = 0x6FC580;
constexpr std::uint32_t kPointLight = 0x7000E0;
constexpr std::uint32_t kIm3DTransform = 0x7EF450;
constexpr std::uint32_t kIm3DRender = 0x7EF6B0;
constexpr std::uint32_t kIm3DEnd = 0x7EF520;
constexpr std::uint32_t kTheCamera = 0xB6F028;
constexpr std::uint32_t kLumvexSlot = 2;
constexpr std::uint32_t kReloadSoundFrames = 40;  // 16-bit mono: 80 bytes

const game::RwV3d kHand{10.0f, 20.0f, 30.0f};  // where the fake bone routine puts CJ's right hand

// What the fakes answer and what they saw.
struct World {
    bool lineHits = false;
    game::RwV3d hitPoint{};
    game::RwV3d hitNormal{};
    game::CEntity* hitEntity = nullptr;
    std::vector<game::CEntity*> ignoredDuringTests;
    bool transformSucceeds = true;
};
World world;

void GAME_THISCALL FakeBonePosition(game::CPed* ped, game::RwV3d* offsetInWorldOut, std::uint32_t bone, bool update) {
    RecordCall(kBonePosition, {Word(ped), bone, Word(update)});
    offsetInWorldOut->x += kHand.x;
    offsetInWorldOut->y += kHand.y;
    offsetInWorldOut->z += kHand.z;
}

// The aim point lies range units straight ahead (+y) of the source.
void GAME_THISCALL FakeCameraAim(void* camera, float range, game::RwV3d source, game::RwV3d* cameraOut,
                                 game::RwV3d* target) {
    RecordCall(kCameraAim, {Word(camera), Word(range)});
    *cameraOut = {source.x, source.y - 5.0f, source.z};
    *target = {source.x, source.y + range, source.z};
}

bool GAME_CDECL FakeLineTest(const game::RwV3d* from, const game::RwV3d* to, game::ColPoint* point,
                             game::CEntity** entity, bool buildings, bool vehicles, bool peds, bool objects,
                             bool dummies, bool seeThrough, bool cameraIgnore, bool shootThrough) {
    RecordCall(kLineTest, {Word(from->x), Word(from->y), Word(from->z), Word(to->x), Word(to->y), Word(to->z),
                           Word(buildings), Word(vehicles), Word(peds), Word(objects), Word(dummies),
                           Word(seeThrough), Word(cameraIgnore), Word(shootThrough)});
    world.ignoredDuringTests.push_back(game::IgnoreEntity());
    if (!world.lineHits) return false;
    point->point = world.hitPoint;
    point->normal = world.hitNormal;
    *entity = world.hitEntity;
    return true;
}

void GAME_CDECL FakeSplash(const game::RwV3d* point, float radius, float visible, game::CEntity* victim,
                           game::CEntity* creator, bool bombTimer, float damage) {
    RecordCall(kSplash, {Word(point->x), Word(point->y), Word(point->z), Word(radius), Word(visible), Word(victim),
                         Word(creator), Word(bombTimer), Word(damage)});
}

void GAME_CDECL FakeCorona(std::uint32_t id, game::CEntity* attached, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a, const game::RwV3d* position, float size, float farClip, void* texture,
                           std::uint8_t flare, bool reflection, bool obstacles, std::int32_t unused, float angle,
                           bool longDistance, float nearClip, std::uint8_t fadeState, float fadeSpeed, bool fromBelow,
                           bool reflectionDelay) {
    RecordCall(kCorona, {id, Word(attached), r, g, b, a, Word(position->x), Word(position->y), Word(position->z),
                         Word(size), Word(farClip), Word(texture), flare, Word(reflection), Word(obstacles),
                         Word(unused), Word(angle), Word(longDistance), Word(nearClip), fadeState, Word(fadeSpeed),
                         Word(fromBelow), Word(reflectionDelay)});
}

void GAME_CDECL FakePointLight(std::uint8_t type, game::RwV3d position, game::RwV3d direction, float radius, float r,
                               float g, float b, std::uint8_t fog, bool shadows, game::CEntity* affected) {
    RecordCall(kPointLight, {type, Word(position.x), Word(position.y), Word(position.z), Word(direction.x),
                             Word(direction.y), Word(direction.z), Word(radius), Word(r), Word(g), Word(b), fog,
                             Word(shadows), Word(affected)});
}

void* GAME_CDECL FakeTransform(game::RwIm3DVertex* vertices, std::uint32_t count, game::RwMatrix* ltm,
                               std::uint32_t flags) {
    RecordCall(kIm3DTransform, {Word(vertices), count, Word(ltm), flags});
    return world.transformSucceeds ? vertices : nullptr;
}
std::int32_t GAME_CDECL FakeRender(std::int32_t primitive) {
    RecordCall(kIm3DRender, {Word(primitive)});
    return 1;
}
std::int32_t GAME_CDECL FakeEnd() {
    RecordCall(kIm3DEnd, {});
    return 1;
}

void InstallShotWorld() {
    world = World{};
    PlaceRoutine(kBonePosition, &FakeBonePosition);
    PlaceRoutine(kCameraAim, &FakeCameraAim);
    PlaceRoutine(kLineTest, &FakeLineTest);
    PlaceRoutine(kSplash, &FakeSplash);
    PlaceRoutine(kCorona, &FakeCorona);
    PlaceRoutine(kPointLight, &FakePointLight);
    PlaceRoutine(kIm3DTransform, &FakeTransform);
    PlaceRoutine(kIm3DRender, &FakeRender);
    PlaceRoutine(kIm3DEnd, &FakeEnd);
    InstallFakeRwDevice();
    // The camera stands without a matrix at its placement's position.
    GameValue<void*>(kTheCamera + 0x14) = nullptr;
    GameValue<game::RwV3d>(kTheCamera + 0x04) = {0.0f, 0.0f, 0.0f};
}

std::uint32_t Fire(game::CPed* player, void* targetEntity, void* targetPoint) {
    using FireFn = std::uint32_t(GAME_THISCALL*)(void*, void*, void*, void*, void*, void*, void*);
    return reinterpret_cast<FireFn>(kFireRoutine)(&PedSlot(player, kLumvexSlot), player, nullptr, nullptr,
                                                  targetEntity, targetPoint, nullptr);
}

std::vector<std::uint32_t> CoronaIds() {
    std::vector<std::uint32_t> ids;
    for (const Call& c : CallsTo(kCorona)) ids.push_back(c.args[0]);
    return ids;
}

const std::vector<std::string> kSavedOrder{"1", "8", "6", "12", "10", "11", "20", "14", "9", "2"};

class LumvexShots : public testing::Test {
protected:
    // The game with Lumvex and its assets loaded (the reload clip of the given length), the weapon
    // equipped by its typed word.
    void Start(std::uint32_t reloadClipMs = kReloadClipMs, const AssetChanges& changes = {}) {
        ASSERT_TRUE(StartStandInGame());
        // A folder of its own per scenario: the scenarios may run side by side.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        game_ = std::make_unique<GameFolder>(L"lumvex-shots-" + std::wstring(name.begin(), name.end()));
        ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::Lumvex, changes));
        // The reload sound is longer than every other sound, so its buffers can be told apart.
        fixtures::WaveParameters reloadSound;
        reloadSound.frames = kReloadSoundFrames;
        ASSERT_TRUE(win32test::WriteWholeFile(game_->Path() + L"\\Lumvex\\assets\\reload.wav",
                                              fixtures::WriteWaveFile(reloadSound)));
        if (reloadClipMs != kReloadClipMs) {
            ASSERT_TRUE(win32test::WriteWholeFile(game_->Path() + L"\\Lumvex\\assets\\lumvex_reload.lxr",
                                       fixtures::WriteLxr(fixtures::MakeLxrClip(31, 2, reloadClipMs))));
        }
        lumvex_ = game_->Load(L"Lumvex.asi");
        ASSERT_NE(lumvex_, nullptr);
        ASSERT_TRUE(TakeOverSystemInput(lumvex_));
        PedSlot(PlayerPed(), kLumvexSlot) = game::WeaponSlot{22, 0, 17, 34, 0, {0, 0}};
        RunFrame();
        InstallShotWorld();
        TypeIntoCheatBuffer("LUMVEX");
        RunFrame();
        ASSERT_EQ(PedSlot(PlayerPed(), kLumvexSlot).type, 23u) << "equipped";
        ClearCalls();
    }

    std::vector<std::string> Log() const { return game_->LogLines(L"Lumvex\\Lumvex.log"); }

    void TearDown() override {
        if (!HasFailure() || !game_) return;
        for (const std::string& line : Log()) std::printf("  log: %s\n", line.c_str());
    }

    std::size_t LogCount(const std::string& line) const {
        const std::vector<std::string> lines = Log();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // The module's magazine and reserve as its state export tells them.
    std::pair<std::uint32_t, std::uint32_t> Ammo() const { return gamehost::ModuleAmmo(lumvex_); }
    // A finite reserve, reloading on: a completed reload is paid from the reserve.
    void UseFiniteReserve() {
        ASSERT_TRUE(gamehost::UseFiniteReserve(lumvex_));
        RunFrame();
    }

    std::unique_ptr<GameFolder> game_;
    HMODULE lumvex_ = nullptr;
};

// Plays of the reload sound ("reload.wav") on the fake sound device, told apart by its length.
std::uint32_t ReloadSoundPlays() {
    using GetRecord = const fakedsound::Record*(__cdecl*)();
    const auto getRecord = reinterpret_cast<GetRecord>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"dsound.dll"), "FakeDirectSoundGetRecord")));
    if (getRecord == nullptr) return 0;
    const fakedsound::Record& record = *getRecord();
    const auto isReloadSound = [&record](std::uint32_t id) {
        if (id == 0 || id > fakedsound::kMaxBuffers) return false;
        const fakedsound::BufferRecord& buffer = record.buffers[id - 1];
        const std::uint32_t source = buffer.original != 0 ? buffer.original : id;
        return record.buffers[source - 1].bytes == kReloadSoundFrames * 2;
    };
    std::uint32_t plays = 0;
    for (std::uint32_t i = 0; i < std::min(record.callCount, fakedsound::kMaxCalls); ++i) {
        if (record.calls[i].call == fakedsound::kPlay && isReloadSound(record.calls[i].buffer)) ++plays;
    }
    return plays;
}

}  // namespace

TEST_F(LumvexShots, ShotFliesStrikesSplashesAndGlowsEachFrame) {
    Start();
    game::CPed* player = PlayerPed();
    // Aimed by the camera: no target entity or point from the game.
    ASSERT_EQ(Fire(player, nullptr, nullptr), 1u);
    const std::vector<Call> bones = CallsTo(kBonePosition);
    ASSERT_EQ(bones.size(), 1u);
    EXPECT_EQ(bones[0].args[1], 25u) << "the right hand's bone";
    ASSERT_EQ(CountCalls(kCameraAim), 1u);
    EXPECT_FLOAT_EQ(FloatOf(CallsTo(kCameraAim)[0].args[1]), 180.0f);
    EXPECT_EQ(CoronaIds(), (std::vector<std::uint32_t>{0x4C580001}));
    const Call flash = CallsTo(kCorona)[0];
    EXPECT_EQ(flash.args[2], 64u);
    EXPECT_EQ(flash.args[3], 255u);
    EXPECT_EQ(flash.args[4], 105u);
    EXPECT_FLOAT_EQ(FloatOf(flash.args[9]), 0.35f);
    EXPECT_FLOAT_EQ(FloatOf(flash.args[10]), 220.0f);
    EXPECT_FLOAT_EQ(FloatOf(flash.args[18]), 0.15f);
    EXPECT_FLOAT_EQ(FloatOf(flash.args[20]), 255.0f);
    ASSERT_EQ(CountCalls(kPointLight), 1u);
    EXPECT_FLOAT_EQ(FloatOf(CallsTo(kPointLight)[0].args[7]), 4.0f);
    EXPECT_EQ(PedSlot(player, kLumvexSlot).clip, 19u) << "one round spent and mirrored into the slot";
    EXPECT_EQ(Fire(player, nullptr, nullptr), 0u) << "within the 330 ms interval";
    EXPECT_EQ(PedSlot(player, kLumvexSlot).clip, 19u);

    // A frame: one line test along 16 ms of flight with CJ skipped, one corona and one light, one
    // batch of four textured rings.
    auto* sentinel = reinterpret_cast<game::CEntity*>(0x1357);
    game::SetIgnoreEntity(sentinel);
    ClearCalls();
    RunFrame(16);
    const std::vector<Call> tests = CallsTo(kLineTest);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_FLOAT_EQ(FloatOf(tests[0].args[1]), kHand.y + 0.02f);
    EXPECT_NEAR(FloatOf(tests[0].args[4]) - FloatOf(tests[0].args[1]), 0.016f * 81.28f, 1e-4f);
    EXPECT_EQ(std::vector<std::uint32_t>(tests[0].args.begin() + 6, tests[0].args.end()),
              (std::vector<std::uint32_t>{1, 1, 1, 1, 1, 0, 0, 0}));
    ASSERT_EQ(world.ignoredDuringTests.size(), 1u);
    EXPECT_EQ(world.ignoredDuringTests[0], reinterpret_cast<game::CEntity*>(player));
    EXPECT_EQ(game::IgnoreEntity(), sentinel) << "the game's skipped entity is put back";
    EXPECT_EQ(CoronaIds(), (std::vector<std::uint32_t>{0x4C581000}));
    EXPECT_EQ(CountCalls(kPointLight), 1u);
    ASSERT_EQ(CountCalls(kIm3DTransform), 1u);
    EXPECT_EQ(CallsTo(kIm3DTransform)[0].args[1], 24u);
    EXPECT_EQ(CallsTo(kIm3DTransform)[0].args[3], 0x19u);
    EXPECT_EQ(CountCalls(kIm3DRender), 1u);
    EXPECT_EQ(CountCalls(kIm3DEnd), 1u);

    // The next frame strikes a wall: splash around the hit point, an impact in place of the projectile.
    game::CEntity* wall = static_cast<game::CEntity*>(GameAlloc(0x40));
    world.lineHits = true;
    world.hitPoint = {10.5f, 23.0f, 30.1f};
    world.hitNormal = {0.0f, -1.0f, 0.0f};
    world.hitEntity = wall;
    ClearCalls();
    RunFrame(16);
    const std::vector<Call> splashes = CallsTo(kSplash);
    ASSERT_EQ(splashes.size(), 1u);
    const std::vector<std::uint32_t> expected{Word(10.5f), Word(23.0f), Word(30.1f), Word(3.4f), Word(3.4f),
                                              Word(wall), Word(player), 0u, Word(0.45f)};
    EXPECT_EQ(splashes[0].args, expected);
    EXPECT_EQ(CoronaIds(), (std::vector<std::uint32_t>{0x4C582000}));
    EXPECT_EQ(CountCalls(kPointLight), 1u);
    EXPECT_EQ(CallsTo(kIm3DTransform).at(0).args[1], 18u) << "three impact rings";

    // The impact glows once every frame until it has faded, 0.6 s after the hit; then nothing is asked.
    world.lineHits = false;
    int framesShown = 1;
    for (int frame = 0; frame < 60; ++frame) {
        ClearCalls();
        RunFrame(16);
        const std::size_t coronas = CountCalls(kCorona);
        EXPECT_EQ(CountCalls(kPointLight), coronas);
        ASSERT_LE(coronas, 1u);
        if (coronas == 0) break;
        ++framesShown;
    }
    EXPECT_EQ(framesShown, 37) << "ages 0.016 to 0.592 s";
    ClearCalls();
    RunFrames(3);
    EXPECT_EQ(CountCalls(kLineTest), 0u);
    EXPECT_EQ(CountCalls(kCorona), 0u);
    EXPECT_EQ(CountCalls(kIm3DTransform), 0u);
}

// The game calls the fire routine on every frame the trigger is held: a shot refused by the shot
// interval, a running reload or an empty magazine asks the game for neither the hand's position
// nor the camera's aim, and the empty magazine still starts the reload.
TEST_F(LumvexShots, RefusedShotAsksForNeitherMuzzleNorAim) {
    Start();
    game::CPed* player = PlayerPed();
    ASSERT_EQ(Fire(player, nullptr, nullptr), 1u);
    ClearCalls();
    EXPECT_EQ(Fire(player, nullptr, nullptr), 0u) << "within the 330 ms interval";
    EXPECT_EQ(CountCalls(kBonePosition), 0u);
    EXPECT_EQ(CountCalls(kCameraAim), 0u);

    // The rest of the magazine, each shot past the interval of the one before; no frame runs, so
    // only the fire routine can start the reload.
    for (std::uint32_t shot = 1; shot < 20; ++shot) {
        AdvanceClock(400);
        ASSERT_EQ(Fire(player, nullptr, nullptr), 1u) << shot;
    }
    AdvanceClock(400);
    ASSERT_EQ(Ammo().first, 0u);
    const auto reloadsStarted = [this] {
        std::size_t n = 0;
        for (const std::string& line : Log()) n += line.starts_with("Reload started, magazine=0 ") ? 1 : 0;
        return n;
    };
    ClearCalls();
    EXPECT_EQ(Fire(player, nullptr, nullptr), 0u) << "the magazine is empty";
    EXPECT_EQ(reloadsStarted(), 1u);
    EXPECT_EQ(Fire(player, nullptr, nullptr), 0u) << "while reloading";
    EXPECT_EQ(reloadsStarted(), 1u);
    EXPECT_EQ(CountCalls(kBonePosition), 0u);
    EXPECT_EQ(CountCalls(kCameraAim), 0u);
}

TEST_F(LumvexShots, RenderStatesComeBackInSavedOrderWhenTheTransformFails) {
    Start();
    ASSERT_EQ(Fire(PlayerPed(), nullptr, nullptr), 1u);
    world.transformSucceeds = false;
    RwDevice().renderStates.clear();
    ClearCalls();
    RunFrame(16);
    ASSERT_EQ(CountCalls(kIm3DTransform), 1u);
    EXPECT_EQ(CountCalls(kIm3DRender), 0u);
    EXPECT_EQ(CountCalls(kIm3DEnd), 0u);
    ASSERT_EQ(RwDevice().renderStates.size(), 30u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(RwDevice().renderStates[i], "get " + kSavedOrder[i]);
        EXPECT_EQ(RwDevice().renderStates[20 + i], "set " + kSavedOrder[i] + "=" + std::to_string(100 + std::stoi(kSavedOrder[i])));
    }
    EXPECT_EQ(RwDevice().renderStates[11], "set 9=2");
    EXPECT_EQ(RwDevice().renderStates[17], "set 11=2") << "additive";
    for (std::int32_t s = 0; s < 32; ++s) EXPECT_EQ(RwDevice().states[s], 100u + static_cast<std::uintptr_t>(s)) << s;
}

TEST_F(LumvexShots, ReloadClipOfAnotherLengthSaysWhyThePresentationIsOff) {
    Start(2999);
    const std::vector<std::string> log = Log();
    const auto has = [&log](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("Animated reload weapon model ready; duration=2999ms. CJ reload presentation off: the clip must "
                    "last exactly 3000ms."));
    EXPECT_TRUE(has("CJ reload animation unavailable.")) << "CJ's reload animation is not even loaded";
    EXPECT_EQ(PedSlot(PlayerPed(), kLumvexSlot).type, 23u) << "the weapon is equipped all the same";
}

// R with 19 of 20 rounds: CJ's reload plays with its cues, ends "completed" after three seconds and
// the magazine is filled from the reserve; a second reload put away half way pays nothing.
TEST_F(LumvexShots, ReloadFillsTheMagazineFromTheReserveAndAHolsterPaysNothing) {
    Start();
    UseFiniteReserve();
    ASSERT_EQ(Fire(PlayerPed(), nullptr, nullptr), 1u);
    RunFrames(25);  // past the shot interval
    const auto [rounds, reserve] = Ammo();
    ASSERT_EQ(rounds, 19u);
    TapKey('R');
    EXPECT_EQ(LogCount("Reload started, magazine=19 reserve=" + std::to_string(reserve) +
                       "; original animation=playing."),
              1u);
    EXPECT_EQ(ReloadSoundPlays(), 0u) << "the cues play in place of the single reload sound";
    EXPECT_EQ(Ammo(), std::make_pair(19u, reserve)) << "nothing moves before the three seconds";
    RunFrames(190);
    EXPECT_EQ(LogCount("Original reload presentation completed."), 1u);
    EXPECT_EQ(Ammo(), std::make_pair(20u, reserve - 1));
    EXPECT_EQ(PedSlot(PlayerPed(), kLumvexSlot).clip, 20u);
    EXPECT_EQ(PedSlot(PlayerPed(), kLumvexSlot).total, 20u + reserve - 1);

    // Put away during the next reload: abandoned without a line, and no round moves afterwards.
    ASSERT_EQ(Fire(PlayerPed(), nullptr, nullptr), 1u);
    RunFrames(25);
    TapKey('R');
    ASSERT_EQ(LogCount("Reload started, magazine=19 reserve=" + std::to_string(reserve - 1) +
                       "; original animation=playing."),
              1u);
    RunFrames(60);
    TapKey(VK_F7);
    EXPECT_EQ(LogCount("Unequipped; previous pistol restored."), 1u);
    RunFrames(190);
    EXPECT_EQ(Ammo(), std::make_pair(19u, reserve - 1));
    EXPECT_EQ(LogCount("Original reload presentation completed."), 1u);
    EXPECT_EQ(LogCount("Original reload presentation interrupted."), 0u);
    for (game::CAnimBlendAssociation* association : Associations(game::FieldAt<game::RpClump*>(PlayerPed(), game::ped::kClump))) {
        EXPECT_NE(AssociationAnimation(association), "lumvex_reload") << "CJ's reload blended out and was removed";
    }
}

// Without CJ's reload animation the reload goes on unpresented with the single "reload.wav".
TEST_F(LumvexShots, WithoutTheReloadAnimationTheReloadSoundPlaysAndTheReloadStillCompletes) {
    Start(kReloadClipMs, AssetChanges{{L"lumvex_reload.ifp"}, {}, {}});
    ASSERT_EQ(PedSlot(PlayerPed(), kLumvexSlot).type, 23u) << "equipped without it";
    ASSERT_EQ(Fire(PlayerPed(), nullptr, nullptr), 1u);
    RunFrames(25);
    ASSERT_EQ(Ammo().first, 19u);
    const std::uint32_t before = ReloadSoundPlays();
    TapKey('R');
    EXPECT_EQ(ReloadSoundPlays(), before + 1);
    // The reserve is infinite here: the line shows the slot's reserve of 160.
    EXPECT_EQ(LogCount("Reload started, magazine=19 reserve=160; original animation=unavailable: "
                       "Lumvex/assets/lumvex_reload.ifp is missing or invalid.."),
              1u);
    RunFrames(190);
    EXPECT_EQ(Ammo().first, 20u);
    EXPECT_EQ(ReloadSoundPlays(), before + 1);
    EXPECT_EQ(LogCount("Original reload presentation completed."), 0u) << "nothing was presented";
}

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/Weapons.h"
#include "ombrix/engine/hooks/EngineStartup.h"
#include "ombrix/engine/hooks/GameplayHookTable.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/engine/EngineTestModule.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeCamera.h"
#include "tests/gamehost/fakes/FakePedTasks.h"
#include "tests/gamehost/fakes/FakeShotRoutines.h"
#include "tests/gamehost/fakes/FakeStreaming.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/image/EngineHookedFunctions.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/image/GameImage.h"
#include "tests/gamehost/image/HookedGameFunctions.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

// The weapon engine in the stand-in game, started after both weapon modules have hooked, as the hub
// will start it: its 24 hooks in front of theirs, a lasting refusal, and the Scorvane (weapon 3,
// the shotgun type 27 in slot 3) equipped, saved, fired and holstered, seen from the game's side.

using namespace gamehost;
using Lines = std::vector<std::string>;

namespace {

constexpr std::uint32_t kScorvane = 3;
constexpr std::uint32_t kHostSlot = 3;
constexpr std::uint32_t kHostType = 27;
const game::WeaponSlot kPreviousShotgun{25, 0, 1, 8, 0, {0, 0}};

std::string EngineLine(const std::string& text) { return "[engine] " + text; }

bool SameSlot(const game::WeaponSlot& a, const game::WeaponSlot& b) {
    return a.type == b.type && a.clip == b.clip && a.total == b.total;
}

class EngineScenario : public testing::Test {
protected:
    // The game with both weapon modules hooked (VorthenGun on its first frame, in front of Lumvex),
    // the Scorvane's assets, and the engine's module loaded; the player on foot holding nothing,
    // with a shotgun in the Scorvane's slot. The engine is not started yet.
    void Load(const std::wstring& name) {
        ASSERT_TRUE(StartStandInGame());
        game_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(WriteScorvaneAssets(game_->Path()));
        ASSERT_TRUE(game_->UseStandInShaderCompiler());
        ASSERT_NE(game_->Load(L"Lumvex.asi"), nullptr);
        ASSERT_NE(game_->Load(L"VorthenGun.asi"), nullptr);
        RunFrame();
        engine_ = LoadLibraryW(STANDIN_DLL_DIR_WINDOWS L"\\EngineTestModule.dll");
        ASSERT_NE(engine_, nullptr);
        EXPECT_TRUE(TakeOverSystemInput(engine_)) << "the engine reads keys, focus and ticks from the system";
        PedSlot(PlayerPed(), kHostSlot) = kPreviousShotgun;
        CurrentSlot(PlayerPed()) = 0;
    }

    bool StartEngine() const { return Export<EngineTestStart>("EngineTest_Start")(game_->Path().c_str()) != 0; }

    void LoadAndStart(const std::wstring& name) {
        Load(name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(StartEngine());
    }

    void Equip() {
        ClearCalls();
        ASSERT_EQ(Export<EngineTestEquip>("EngineTest_Equip")(kScorvane), 1);
        ASSERT_EQ(Slot().type, kHostType);
    }

    weaponlib::WeaponStateV1 State() const {
        weaponlib::WeaponStateV1 state{sizeof state, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Export<EngineTestGetState>("EngineTest_GetState")(kScorvane, &state), 1);
        return state;
    }

    // The Scorvane's pellets: the line tests 60 units long, as (from, to) pairs.
    static std::vector<std::pair<game::RwV3d, game::RwV3d>> PelletLines() {
        std::vector<std::pair<game::RwV3d, game::RwV3d>> pellets;
        for (const Call& call : CallsTo(kProcessLineOfSight)) {
            const game::RwV3d from{FloatOf(call.args[0]), FloatOf(call.args[1]), FloatOf(call.args[2])};
            const game::RwV3d to{FloatOf(call.args[3]), FloatOf(call.args[4]), FloatOf(call.args[5])};
            const float dx = to.x - from.x;
            const float dy = to.y - from.y;
            const float dz = to.z - from.z;
            if (std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - 60.0f) < 1e-3f) pellets.emplace_back(from, to);
        }
        return pellets;
    }

    // The game's fire routine for the weapon in the player's host slot, as the game calls it.
    bool FireFromHostSlot() const {
        using Fire = std::uint8_t(__attribute__((thiscall))*)(void*, void*, void*, void*, void*, void*, void*);
        return reinterpret_cast<Fire>(0x742300)(&Slot(), PlayerPed(), nullptr, nullptr, nullptr, nullptr, nullptr) != 0;
    }

    game::WeaponSlot& Slot() const { return PedSlot(PlayerPed(), kHostSlot); }

    // A game frame with the engine's per-frame update at its end, as the hub's controller runs it.
    void Frames(int count) const {
        for (int i = 0; i < count; ++i) {
            RunFrame();
            Export<EngineTestService>("EngineTest_Update")();
        }
    }

    Lines EngineLog() const {
        Lines lines;
        std::ifstream in(std::filesystem::path(game_->Path() + L"\\OmbrixWeapons\\OmbrixWeapons.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    void TearDown() override {
        if (!HasFailure() || !game_) return;
        for (const std::string& line : EngineLog()) std::printf("  engine log: %s\n", line.c_str());
    }

    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(engine_, name)));
    }

    std::unique_ptr<GameFolder> game_;
    HMODULE engine_ = nullptr;
};

std::vector<std::uint8_t> TargetBytes() {
    std::vector<std::uint8_t> all;
    for (const ombrix::GameplayHookRow& row : ombrix::kGameplayHooks) {
        const std::vector<std::uint8_t> b = ReadBytes(row.address, 8);
        all.insert(all.end(), b.begin(), b.end());
    }
    return all;
}

bool IsWeaponModuleSite(std::uint32_t target) {
    for (std::uint32_t site : kHookSites) {
        if (site == target) return true;
    }
    return false;
}

}  // namespace

// Every target jumps into the engine first; the engine's way on to the previous owner leads into
// VorthenGun where the weapon modules hooked (and VorthenGun's on into Lumvex, GameHost's
// composition scenario) and back into the game's code elsewhere; every function still returns what
// it did and still reaches the game's routines it calls.
TEST_F(EngineScenario, HooksComposeInFrontOfBothWeaponModules) {
    Load(L"engine-composes");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(CallEngineHookedFunctions(), ExpectedEngineHookedResults());
    const HMODULE vorthen = ModuleAt(PastRelays(JumpTarget(kHookSites[0])));
    ASSERT_NE(vorthen, nullptr);

    ASSERT_TRUE(StartEngine());
    EXPECT_EQ(EngineLog(), Lines{EngineLine(ombrix::kHooksInstalledText)});
    auto trampoline = Export<EngineTestTrampoline>("EngineTest_Trampoline");
    for (std::size_t row = 0; row < ombrix::kGameplayHookCount; ++row) {
        const std::uint32_t target = ombrix::kGameplayHooks[row].address;
        EXPECT_EQ(ModuleAt(PastRelays(JumpTarget(target))), engine_) << std::hex << target;
        const std::uint32_t onward = trampoline(static_cast<std::uint32_t>(row));
        ASSERT_NE(onward, 0u) << std::hex << target;
        if (IsWeaponModuleSite(target)) {
            EXPECT_EQ(ModuleAt(PastRelays(JumpTarget(onward))), vorthen) << std::hex << target;
        } else {
            EXPECT_EQ(JumpTarget(onward), 0u) << "the game's own first instruction, moved: " << std::hex << target;
        }
    }

    // Every function ran with its arguments; what the game's callers read back is intact: the whole
    // word of the save, the boolean of the fire routine and of the gun task (the other five are
    // void in the game).
    const std::vector<std::uint32_t> expected = ExpectedHookedResults();
    EXPECT_EQ(CallHookedFunctions(HookedResults::Noted), expected);
    const std::vector<std::uint32_t> returned = CallHookedFunctions();
    EXPECT_EQ(returned[5], expected[5]);
    for (std::size_t boolean : {0u, 7u}) EXPECT_EQ(returned[boolean] & 0xFF, expected[boolean] & 0xFF) << boolean;
    ClearCalls();
    EXPECT_EQ(CallEngineHookedFunctions(), ExpectedEngineHookedResults());
    // The atomic draw's call, moved into the trampoline, still reaches the game's renderer with the
    // atomic (the draw's result is atomic + 0x70).
    const std::vector<Call> draws = CallsTo(0x7491C0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], ExpectedEngineHookedResults().back() - 0x70);

    // A frame of the game with the engine idle changes nothing for the player; a second start is a no-op.
    RunFrames(3);
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
    EXPECT_TRUE(StartEngine());
    EXPECT_EQ(EngineLog().size(), 1u);
}

// Engine parts that throw, after the game's draw has run (the held draws) or before the game's
// routine is asked (the disabled-vehicle check): every routine still runs exactly once with its
// arguments, and the game reads back what the routine answered.
TEST_F(EngineScenario, PartsThatThrowAroundTheGamesRoutinesLeaveTheirRunsAndResultsAlone) {
    LoadAndStart(L"engine-failing-parts");
    ASSERT_FALSE(HasFatalFailure());
    Export<EngineTestFailParts>("EngineTest_FailPartsAroundTheGamesRoutines")();
    ClearCalls();
    EXPECT_EQ(CallEngineHookedFunctions(), ExpectedEngineHookedResults());
    const std::vector<Call> draws = CallsTo(0x7491C0);
    ASSERT_EQ(draws.size(), 1u) << "the atomic draw ran once, not again after its end failed";
    EXPECT_EQ(draws[0].args[0], ExpectedEngineHookedResults().back() - 0x70);
    RunFrames(2);
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
}

// The hub retries the start every frame: one changed target refuses the whole set with one line,
// rewrites nothing, and once mended the set goes in at a later retry.
TEST_F(EngineScenario, ChangedTargetRefusesWithOneLineOverManyFrames) {
    Load(L"engine-changed-target");
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t changed = 0x6424C0 + 5;
    const std::uint8_t original = ReadBytes(changed, 1)[0];
    PatchCodeByte(changed, static_cast<std::uint8_t>(original ^ 0x01));
    const std::vector<std::uint8_t> before = TargetBytes();

    for (int frame = 0; frame < 150; ++frame) {
        RunFrame();
        ASSERT_FALSE(StartEngine()) << "frame " << frame;
    }
    EXPECT_EQ(EngineLog(), Lines{EngineLine(ombrix::kUnknownHookOwnerText)});
    EXPECT_EQ(TargetBytes(), before) << "no target may be rewritten";
    EXPECT_EQ(Export<EngineTestEquip>("EngineTest_Equip")(kScorvane), 0) << "no runtime is built while refused";
    EXPECT_EQ(CallHookedFunctions(), ExpectedHookedResults()) << "the weapon modules' hooks work as before";

    PatchCodeByte(changed, original);
    int started = -1;
    for (int frame = 0; frame < 100 && started < 0; ++frame) {
        RunFrame();
        if (StartEngine()) started = frame;
    }
    ASSERT_GE(started, 0);
    EXPECT_EQ(EngineLog(), (Lines{EngineLine(ombrix::kUnknownHookOwnerText), EngineLine(ombrix::kHooksInstalledText)}));
    EXPECT_EQ(CallEngineHookedFunctions(), ExpectedEngineHookedResults());
}

// Equip puts the host weapon in the host slot with the runtime's rounds (one in the magazine, the
// infinite reserve shown as the row's 60) and selects it; the game's frames keep it so; holster
// gives the shotgun back with its rounds and the slot that was current.
TEST_F(EngineScenario, EquipGivesTheHostWeaponAndHolsterGivesThePreviousBack) {
    LoadAndStart(L"engine-equip");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Call> gives = CallsTo(kGiveWeapon);
    ASSERT_EQ(gives.size(), 1u);
    EXPECT_EQ(gives[0].args[0], Word(PlayerPed()));
    EXPECT_EQ(gives[0].args[1], kHostType);
    EXPECT_EQ(gives[0].args[2], 61u) << "the magazine and the shown reserve";
    EXPECT_EQ(CallsTo(kRequestModel).at(0).args, (std::vector<std::uint32_t>{351, 2}));
    EXPECT_EQ(CallsTo(kReleaseModel).at(0).args.at(0), 351u);
    EXPECT_EQ(CurrentSlot(PlayerPed()), kHostSlot);

    weaponlib::WeaponStateV1 state = State();
    EXPECT_EQ(state.active, 1u);
    EXPECT_EQ(state.magazine, 1u);
    EXPECT_EQ(state.totalAmmo, 61u);
    EXPECT_EQ(Slot().clip, state.magazine);
    EXPECT_EQ(Slot().total, state.totalAmmo);
    const Lines log = EngineLog();
    EXPECT_EQ(log.at(log.size() - 2), EngineLine("SCORVANE model=1 icon=1 audio=1 motion=1 holding=1 world=1 actions=1"));
    EXPECT_EQ(log.back(), EngineLine("SCORVANE"));

    RunFrames(5);
    EXPECT_EQ(Slot().type, kHostType);
    EXPECT_EQ(Slot().clip, 1u);
    EXPECT_EQ(Slot().total, 61u);
    EXPECT_EQ(CurrentSlot(PlayerPed()), kHostSlot);

    Export<EngineTestHolster>("EngineTest_Holster")(kScorvane);
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
    EXPECT_EQ(CurrentSlot(PlayerPed()), 0);
    EXPECT_EQ(State().active, 0u);
}

// The save routine passes the engine, then both weapon modules, and writes the shotgun; afterwards
// the player holds the Scorvane again, byte for byte.
TEST_F(EngineScenario, SaveWhileEquippedWritesThePreviousWeapon) {
    LoadAndStart(L"engine-save");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    const auto* pedBytes = reinterpret_cast<const std::uint8_t*>(PlayerPed());
    const std::vector<std::uint8_t> before(pedBytes, pedBytes + game::kPedSize);

    const std::uint32_t result = game::At<std::uint32_t(GAME_THISCALL*)(game::CPed*)>(0x5D5730)(PlayerPed());
    EXPECT_EQ(result, Word(PlayerPed()) + 2);
    ASSERT_EQ(Sightings().saves.size(), 1u);
    const SavedInventory& saved = Sightings().saves[0];
    EXPECT_TRUE(SameSlot(saved.slots[kHostSlot], kPreviousShotgun));
    EXPECT_EQ(saved.slots[kHostSlot].state, 0u);
    EXPECT_EQ(saved.currentSlot, 0);

    EXPECT_EQ(std::memcmp(before.data(), PlayerPed(), game::kPedSize), 0);
    EXPECT_EQ(State().active, 1u);
}

// The game's fire routine for the player's host slot fires through the engine: the round is paid,
// seven pellets leave the hand along the camera's aim with the muzzle's light, and a second shot
// inside the 192 ms interval is refused without paying; after the interval it fires again. A
// finite reserve without reloading lets every shot show its round.
TEST_F(EngineScenario, FireSpendsARoundAndRefusesDuringCooldown) {
    LoadAndStart(L"engine-fire");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    const weaponlib::WeaponSettingsV1 settings{sizeof settings, 1, 0, 1, 100, 100};
    ASSERT_EQ(Export<EngineTestApplySettings>("EngineTest_ApplySettings")(kScorvane, &settings), 1);
    ASSERT_EQ(State().magazine, 1u);
    ASSERT_EQ(State().reserve, 60u);

    ClearCalls();
    ASSERT_TRUE(FireFromHostSlot());
    // Without a posed hand the hand bone carries the Scorvane's muzzle offset, and the way from the
    // hand to the muzzle is tested for clearance.
    const game::RwV3d muzzle{kRightHand.x + 0.65f, kRightHand.y + 0.02f, kRightHand.z + 0.12f};
    const std::vector<Call> clearance = CallsTo(kProcessLineOfSight);
    ASSERT_FALSE(clearance.empty());
    EXPECT_FLOAT_EQ(FloatOf(clearance[0].args[0]), kRightHand.x);
    EXPECT_FLOAT_EQ(FloatOf(clearance[0].args[3]), muzzle.x);
    EXPECT_FLOAT_EQ(FloatOf(clearance[0].args[5]), muzzle.z);
    const auto pellets = PelletLines();
    ASSERT_EQ(pellets.size(), 7u);
    for (const auto& [from, to] : pellets) {
        EXPECT_FLOAT_EQ(from.x, muzzle.x);
        EXPECT_FLOAT_EQ(from.y, muzzle.y);
        EXPECT_FLOAT_EQ(from.z, muzzle.z);
    }
    EXPECT_GT(pellets[3].second.y - muzzle.y, 59.9f) << "the middle pellet along the camera's aim, straight ahead";
    EXPECT_LT(pellets[0].second.x, pellets[6].second.x) << "the fan spreads across the aim";
    const std::vector<Call> light = CallsTo(kAddPointLight);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_FLOAT_EQ(FloatOf(light[0].args[1]), muzzle.x);
    EXPECT_EQ(CountCalls(kFind3rdPersonCamTargetVector), 1u);
    EXPECT_EQ(State().magazine, 0u);
    EXPECT_EQ(State().reserve, 60u);
    EXPECT_EQ(Slot().state, 1u) << "the slot shows the cooldown";

    EXPECT_FALSE(FireFromHostSlot()) << "inside the interval";
    RunFrame(100);
    EXPECT_FALSE(FireFromHostSlot()) << "100 ms later, still inside the interval";
    EXPECT_EQ(CountCalls(kAddPointLight), 1u);
    EXPECT_EQ(State().reserve, 60u);

    RunFrame(100);
    ASSERT_TRUE(FireFromHostSlot());
    EXPECT_EQ(CountCalls(kAddPointLight), 2u);
    EXPECT_EQ(State().reserve, 59u);
    EXPECT_EQ(Slot().total, 59u);
}

// Either pause byte stops the engine's update: the emptied magazine asks for no reload and no time
// passes for the runtime; once the game goes on, the next update starts the reload.
TEST_F(EngineScenario, PausedGameStopsTheUpdateUntilItGoesOn) {
    LoadAndStart(L"engine-paused");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    ASSERT_TRUE(FireFromHostSlot());
    ASSERT_EQ(State().magazine, 0u);
    for (std::uint32_t pauseByte : {game::kUserPause, game::kCodePause}) {
        GameValue<std::uint8_t>(pauseByte) = 1;
        Frames(30);
        EXPECT_EQ(State().reloading, 0u) << std::hex << pauseByte;
        EXPECT_EQ(State().magazine, 0u);
        GameValue<std::uint8_t>(pauseByte) = 0;
    }
    Frames(1);
    EXPECT_EQ(State().reloading, 1u) << "the empty magazine reloads once the game goes on";
}

// The game's reset holsters the equipped Scorvane with the shotgun given back and refills it; the
// renderer's restart does the same, stops CJ's reload and gives back its animation block, and leaves
// nothing of ours in the way: the shotgun fires as the game's own.
TEST_F(EngineScenario, ResetAndShutdownGiveTheHostSlotBack) {
    LoadAndStart(L"engine-reset");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    ASSERT_TRUE(FireFromHostSlot());
    Export<EngineTestService>("EngineTest_Reset")();
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
    EXPECT_EQ(CurrentSlot(PlayerPed()), 0);
    weaponlib::WeaponStateV1 state = State();
    EXPECT_EQ(state.active, 0u);
    EXPECT_EQ(state.magazine, 1u) << "refilled";
    EXPECT_EQ(state.reloading, 0u);
    Frames(3);
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));

    // Equipped again, emptied and reloading with CJ's animation when the renderer restarts.
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    ASSERT_TRUE(FireFromHostSlot());
    Frames(15);
    ASSERT_EQ(State().reloading, 1u);
    const std::int32_t block = BlockIndex("wscorvane");
    ASSERT_GE(block, 0);
    ASSERT_GT(BlockReferences(block), 0);
    Export<EngineTestService>("EngineTest_Shutdown")();
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
    EXPECT_EQ(CurrentSlot(PlayerPed()), 0);
    EXPECT_EQ(State().active, 0u);
    EXPECT_EQ(State().reloading, 0u);
    EXPECT_EQ(BlockReferences(block), 0);
    RunFrames(10);
    for (game::CAnimBlendAssociation* a : Associations(game::FieldAt<game::RpClump*>(PlayerPed(), game::ped::kClump))) {
        EXPECT_NE(AssociationAnimation(a), "wscorvane_reload") << "CJ's reload blended out and was removed";
    }
    ClearCalls();
    FireFromHostSlot();
    EXPECT_EQ(CountCalls(kAddPointLight), 0u) << "the shotgun's shot is the game's own";
    EXPECT_TRUE(PelletLines().empty());
    Frames(3);
    EXPECT_TRUE(SameSlot(Slot(), kPreviousShotgun));
}

// With the hub's menu open the emptied magazine asks for no reload; once the menu closes it does.
TEST_F(EngineScenario, OpenHubMenuHoldsTheReloadBack) {
    LoadAndStart(L"engine-menu");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    ASSERT_TRUE(FireFromHostSlot());
    const auto notify = Export<EngineTestNotifyHubMenu>("EngineTest_NotifyHubMenu");
    notify(1);
    Frames(30);
    EXPECT_EQ(State().reloading, 0u);
    EXPECT_EQ(State().active, 1u) << "the weapon stays in hand";
    notify(0);
    Frames(1);
    EXPECT_EQ(State().reloading, 1u);
}

// While CJ's reload plays, the gun task of the Scorvane is kept quiet and the game's step is not
// run; the task of another weapon, another ped's call and a call after the reload run the game's
// step (the stand-in's answers ped - task) untouched.
TEST_F(EngineScenario, GunTaskStepIsQuietOnlyForTheWeaponsOwnTaskWhileCJReloads) {
    LoadAndStart(L"engine-gun-task");
    ASSERT_FALSE(HasFatalFailure());
    Equip();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    ASSERT_TRUE(FireFromHostSlot());
    Frames(15);
    ASSERT_EQ(State().reloading, 1u);

    namespace task = game::use_gun_task;
    auto* gunTask = static_cast<game::CTaskSimpleUseGun*>(GameAlloc(0x40));
    SetPlayerGunTask(gunTask);
    using Step = std::uint32_t(GAME_THISCALL*)(game::CTaskSimpleUseGun*, game::CPed*);
    const auto step = [&](game::CPed* ped) {
        return game::At<Step>(0x62A380)(gunTask, ped) & 0xFF;
    };
    const std::uint32_t gameAnswer = (Word(PlayerPed()) - Word(gunTask)) & 0xFF;
    ASSERT_NE(gameAnswer, 0u);

    struct Case {
        const char* what;
        std::uint32_t weaponType;
        bool player;
        bool quiet;
    };
    for (const Case& c : {Case{"the Scorvane's own task", kHostType, true, true},
                          Case{"another weapon's task", 25, true, false},
                          Case{"another ped", kHostType, false, false}}) {
        game::FieldAt<game::CWeaponInfo*>(gunTask, task::kWeaponInfo) = WeaponInfoAt(c.weaponType, 1);
        game::ByteAt(gunTask, task::kFireGunThisFrame) = 1;
        ClearCalls();
        game::CPed* ped = c.player ? PlayerPed() : PedAt(5);
        const std::uint32_t expected = c.quiet ? 0u : (Word(ped) - Word(gunTask)) & 0xFF;
        EXPECT_EQ(step(ped), expected) << c.what;
        EXPECT_EQ(CountCalls(kUseGunClearAnim), c.quiet ? 1u : 0u) << c.what;
        EXPECT_EQ(game::ByteAt(gunTask, task::kFireGunThisFrame), c.quiet ? 0 : 1) << c.what;
    }

    // After the reload the game's step runs for the Scorvane's own task again.
    game::FieldAt<game::CWeaponInfo*>(gunTask, task::kWeaponInfo) = WeaponInfoAt(kHostType, 1);
    Frames(200);
    ASSERT_EQ(State().reloading, 0u);
    ClearCalls();
    EXPECT_EQ(step(PlayerPed()), gameAnswer);
    EXPECT_EQ(CountCalls(kUseGunClearAnim), 0u);
    SetPlayerGunTask(nullptr);
}

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/GiveWeaponRoutine.h"
#include "game/PlayerInput.h"
#include "game/Weapons.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/fakes/FakeFrontend.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameImage.h"
#include "tests/gamehost/scenario/RefusedAllocation.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "weaponlib/records/WeaponRecords.h"

// The hub loaded from dist/ into the stand-in game beside the weapon modules: its start at load
// (folder, settings, handlers), its lazy start's log policy, its one export before and after it
// has started. The stand-in's game folder is not the executable's own unless a scenario runs a copy
// of the program in it: only there does the lazy start pass the hub's folder check.

using namespace gamehost;

namespace {

// Without Lumvex the hub waits, says so once however long, and VorthenGun's own key still equips
// through the hub's export, which hands the request to VorthenGun alone.
TEST_F(HubScenario, WaitsOnceWithoutLumvexAndVorthenKeyStillEquips) {
    Start(L"hub-without-lumvex");
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
    ASSERT_NE(Load(L"VorthenGun.asi"), nullptr);
    hub_ = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub_, nullptr);
    game::CPed* player = PlayerPed();
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    CurrentSlot(player) = 0;

    RunFrames(120);
    EXPECT_EQ(HubLog(), (Lines{kWaiting}));

    TapKey(VK_F8);
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier);
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);

    EXPECT_EQ(Select(0, 1), 0) << "Lumvex is not there to equip";
    EXPECT_EQ(Select(4, 0), 0) << "engine weapons wait for the hub's start";
    EXPECT_EQ(Select(1, 1), 1) << "already equipped";
    RunFrames(60);
    EXPECT_EQ(Count(kWaiting), 1u);
}

bool PointerCallSiteRedirected() { return CallTarget(kPauseSoundsSite) != kEventCallee; }
std::uint32_t EventCalls() { return *reinterpret_cast<volatile std::uint32_t*>(kEventCallCount); }

// Memory runs out as the hub adds its sixth handler, the restart's, right after the pointer call's
// site was redirected: the five handlers already added are taken back. The sites that were
// redirected stay so and still reach the game's routine once per call, but no handler of the hub
// runs behind them: it never starts and logs nothing, however many frames go by.
TEST_F(HubScenario, RegistrationThatFailsHalfWayTakesBackTheHandlersAlreadyAdded) {
    Start(L"hub-registration-half-way");
    ASSERT_TRUE(RefuseOneAllocationOnLoad(&PointerCallSiteRedirected));
    hub_ = Load(L"OmbrixWeapons.asi");
    EndRefusalOnLoad();
    ASSERT_NE(hub_, nullptr);
    ASSERT_TRUE(AllocationRefused()) << "the hub's start never reached the sixth handler";
    for (const std::uint32_t site : {kPerFrameSite, kHudDrawSite, kWorldDrawSite, kPauseSoundsSite}) {
        EXPECT_EQ(ModuleAt(PastRelays(CallTarget(site))), hub_) << std::hex << site;
    }
    for (const std::uint32_t site : {0x53C6DBu, 0x748E09u, 0x748E48u, 0x53CA5Cu, kRenderWareShutdownSite}) {
        EXPECT_EQ(CallTarget(site), kEventCallee) << std::hex << site;
    }

    const std::uint32_t before = EventCalls();
    RunFrames(120);
    EXPECT_EQ(EventCalls() - before, 3u * 120u) << "the frame's three events each reached the game's routine";
    int object = 0;
    CallEventSiteWithObject(kPauseSoundsSite, &object);
    EXPECT_EQ(EventCalls() - before, 3u * 120u + 1u);
    EXPECT_EQ(HubLog(), Lines{}) << "a handler of the hub ran";
}

// With both weapon modules the hub binds them and goes on to the engine; whatever refuses after
// that is told at most three times in the process.
TEST_F(HubScenario, LaterRefusalsAreToldAtMostThreeTimes) {
    Start(L"hub-refusals");
    LoadAllThreeModules();
    if (HasFatalFailure()) return;
    RunFrames(200);
    const Lines log = HubLog();
    EXPECT_EQ(Count(kWaiting), 0u);
    const auto wheelLines = std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("[wheel] ", 0) == 0; });
    EXPECT_GE(wheelLines, 1);
    EXPECT_LE(wheelLines, 4);  // three failure lines and at most one cause named once
    EXPECT_EQ(Count(kHubReady), 0u);
}

// A settings file with a bad line: the reader's diagnostics are one log line at load.
TEST_F(HubScenario, BadSettingsLineIsLoggedAtLoad) {
    Start(L"hub-bad-settings");
    CreateDirectoryW((game_->Path() + L"\\OmbrixWeapons").c_str(), nullptr);
    {
        std::ofstream out(std::filesystem::path(game_->Path() + L"\\OmbrixWeapons\\settings.ini"), std::ios::binary);
        out << "[Controls]\r\nWheelKey=banana\r\n[Audio]\r\nSoundPercent=40\r\n";
    }
    ASSERT_NE(Load(L"OmbrixWeapons.asi"), nullptr);
    const Lines log = HubLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("[wheel] Line 2", 0), 0u) << log[0];
}

// A file where the hub's data folder belongs: start-up ends silently and the hub does nothing but
// pass a weapon module's own selection to that module.
TEST_F(HubScenario, DataFolderBlockedByAFileLeavesTheHubSilent) {
    Start(L"hub-blocked-folder");
    {
        std::ofstream out(std::filesystem::path(game_->Path() + L"\\OmbrixWeapons"), std::ios::binary);
        out << "not a folder";
    }
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
    ASSERT_NE(Load(L"VorthenGun.asi"), nullptr);
    hub_ = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub_, nullptr);
    game::CPed* player = PlayerPed();
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    CurrentSlot(player) = 0;
    RunFrames(30);
    bool exists = true;
    HubLog(&exists);
    EXPECT_FALSE(exists);

    // The hub that never started leaves VorthenGun's own key working: the module alone is bound.
    TapKey(VK_F8);
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier);
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);
    EXPECT_EQ(Select(4, 0), 0) << "engine weapons wait for the hub's start";
}

// A weapon module of the right name loaded from a subfolder is never bound: the hub keeps waiting,
// and its export does not reach that module.
TEST_F(HubScenario, ModuleFromASubfolderIsNotBound) {
    Start(L"hub-module-in-subfolder");
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
    const std::wstring sub = game_->Path() + L"\\elsewhere";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((std::wstring(DIST_DIR_WINDOWS) + L"\\Lumvex.asi").c_str(), (sub + L"\\Lumvex.asi").c_str(), FALSE));
    ASSERT_NE(LoadLibraryW((sub + L"\\Lumvex.asi").c_str()), nullptr);
    ASSERT_NE(Load(L"VorthenGun.asi"), nullptr);
    hub_ = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub_, nullptr);
    RunFrames(60);
    EXPECT_EQ(HubLog(), (Lines{kWaiting}));
    EXPECT_EQ(Select(0, 1), 0);
    EXPECT_NE(PedSlot(PlayerPed(), 2).type, 23u) << "Lumvex's carrier was not given";
}

// Beside the game's executable, with both weapon modules and the Scorvane's assets, the hub's lazy
// start goes the whole way; its export then selects each kind of weapon, holstering the others and
// giving the player's own weapons back, and the original inventory last.
TEST_F(HubScenario, InTheGameFolderTheHubStartsAndSelectsEveryKindOfWeapon) {
    if (!StartInGameFolder(L"hub-selects")) return;
    game::CPed* player = PlayerPed();
    const game::WeaponSlot pistol{22, 0, 1, 17, 34, {0, 0}};
    const game::WeaponSlot shotgun{25, 0, 1, 8, 0, {0, 0}};
    PedSlot(player, 2) = pistol;
    PedSlot(player, kShotgunSlot) = shotgun;
    CurrentSlot(player) = 0;
    StartHub();
    if (HasFatalFailure()) return;
    const Lines start = HubLog();
    EXPECT_EQ(Count(kWaiting), 0u);
    EXPECT_EQ(Count("[wheel] Inventory bridge ready: native GiveWeapon return and pickup/ammo semantics preserved."), 1u);
    EXPECT_EQ(Count("[wheel] Menu input ready: Escape consumed before native pause; saved control flags released."), 1u);

    auto active = [](HMODULE module) {
        weaponlib::WeaponStateV1 state{sizeof state, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        using GetState = int(__cdecl*)(weaponlib::WeaponStateV1*);
        const auto get = reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(module, "OmbrixWeapon_GetStateV1")));
        return get != nullptr && get(&state) == 1 && state.active == 1;
    };

    ASSERT_EQ(Select(0, 1), 1) << "Lumvex";
    EXPECT_TRUE(active(lumvex_));
    EXPECT_EQ(PedSlot(player, 2).type, 23u);
    EXPECT_EQ(CurrentSlot(player), 2);
    EXPECT_EQ(Select(0, 1), 1) << "already held";

    ASSERT_EQ(Select(1, 1), 1) << "VorthenGun";
    EXPECT_FALSE(active(lumvex_));
    EXPECT_TRUE(active(vorthen_));
    EXPECT_EQ(PedSlot(player, 2).type, pistol.type) << "Lumvex gave the pistol back";
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier);
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);

    ASSERT_EQ(Select(3, 1), 1) << "the Scorvane, on VorthenGun's slot";
    EXPECT_FALSE(active(vorthen_));
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier) << "the Scorvane's host type is the same";
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);
    RunFrames(5);

    ASSERT_EQ(Select(-1, 0), 1) << "the original inventory";
    EXPECT_FALSE(active(lumvex_));
    EXPECT_FALSE(active(vorthen_));
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, shotgun.type);
    EXPECT_EQ(PedSlot(player, 2).type, pistol.type);

    EXPECT_EQ(Select(10, 0), 0);
    EXPECT_EQ(Select(-2, 0), 0);
    const Lines log = HubLog();
    Lines selections;
    std::copy_if(log.begin() + static_cast<std::ptrdiff_t>(start.size()), log.end(), std::back_inserter(selections),
                 [](const std::string& line) { return line.rfind("[wheel] ", 0) == 0; });
    EXPECT_EQ(selections, (Lines{"[wheel] LUMVEX", "[wheel] VORTHENGUN", "[wheel] SCORVANE", "[wheel] Original inventory selected."}));
}

// The wheel by keys as a player uses it: F9 opens it over the game and takes the controls, a digit
// highlights VorthenGun, Enter equips it and hands the controls back; opened again, Escape closes
// it without the game's pause menu.
TEST_F(HubScenario, WheelKeyDigitAndEnterEquipAndEscapeClosesWithoutThePauseMenu) {
    if (!StartInGameFolder(L"hub-wheel")) return;
    StartHub();
    if (HasFatalFailure()) return;

    ClearCalls();
    TapKey(VK_F9);
    EXPECT_EQ(Count("[wheel] Weapon wheel opened."), 1u);
    const auto texts = PrintedTexts();
    auto printed = [](const std::vector<PrintedText>& texts, const std::string& text) {
        return std::any_of(texts.begin(), texts.end(), [&](const PrintedText& t) { return t.text == text; });
    };
    EXPECT_TRUE(printed(texts, "CHOOSE YOUR WEAPON"));
    EXPECT_TRUE(printed(texts, "VORTHEN"));
    EXPECT_FALSE(RwDevice().im2DVertexCounts.empty()) << "the ring is drawn";
    EXPECT_NE(DisabledControls(), 0u) << "the player's controls are held while the wheel is open";

    ClearCalls();
    TapKey('2');
    EXPECT_TRUE(printed(PrintedTexts(), "VORTHENGUN")) << "the highlighted weapon's name";
    TapKey(VK_RETURN);
    EXPECT_EQ(PedSlot(PlayerPed(), kShotgunSlot).type, kVorthenCarrier);
    EXPECT_EQ(Count("[wheel] VORTHENGUN"), 1u);
    RunFrames(3);
    EXPECT_EQ(DisabledControls(), 0u) << "released once the keys are up";

    TapKey(VK_F9);
    PressKey(VK_ESCAPE);
    GameValue<std::int16_t>(game::kKeyboardStateNew + game::kKeyboardEscape) = 255;
    RunFrame();
    ReleaseKey(VK_ESCAPE);
    GameValue<std::int16_t>(game::kKeyboardStateNew + game::kKeyboardEscape) = 0;
    RunFrames(3);
    EXPECT_FALSE(PauseMenuOpen());
    EXPECT_EQ(DisabledControls(), 0u);
    ClearCalls();
    RunFrame();
    EXPECT_FALSE(printed(PrintedTexts(), "CHOOSE YOUR WEAPON")) << "the wheel is closed";
}

// A pick-up while VorthenGun holds the shotgun's slot: the game's give-weapon routine, hooked by the
// hub, reaches the player's own shotgun, and VorthenGun is selected again afterwards.
TEST_F(HubScenario, PickUpWhileAWheelWeaponHoldsItsSlotGoesToThePlayersOwnWeapon) {
    if (!StartInGameFolder(L"hub-pickup")) return;
    game::CPed* player = PlayerPed();
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    StartHub();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Select(1, 1), 1);
    ASSERT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier);

    ClearCalls();
    const std::int32_t slot = game::GiveWeapon(player, 25, 10, false);
    EXPECT_EQ(slot, static_cast<std::int32_t>(kShotgunSlot)) << "the game's answer comes back unchanged";
    // VorthenGun gives the shotgun back, the game gives the pick-up, VorthenGun takes the slot again.
    const std::vector<Call> gives = CallsTo(kGiveWeapon);
    ASSERT_EQ(gives.size(), 3u);
    EXPECT_EQ(gives[0].args[1], 25u);
    EXPECT_EQ(gives[1].args[1], 25u);
    EXPECT_EQ(gives[1].args[2], 10u);
    EXPECT_EQ(gives[2].args[1], kVorthenCarrier);
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier) << "VorthenGun is back in the hands";
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);

    ASSERT_EQ(Select(-1, 0), 1);
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, 25u);
    EXPECT_EQ(PedSlot(player, kShotgunSlot).total, 18u) << "the picked-up rounds reached the player's shotgun";
}

// An executable file whose give-weapon bytes differ from the game's is refused with one line however
// many frames the hub tries again, the routine is left as it is and the wheel stays disabled.
TEST_F(HubScenario, ExecutableFileWithOtherGiveWeaponBytesKeepsTheBridgeOut) {
    if (!StartInGameFolder(L"hub-bridge-refused", game::kGiveWeaponRoutine + 2)) return;
    const std::vector<std::uint8_t> routine = ReadBytes(game::kGiveWeaponRoutine, sizeof game::kGiveWeaponRoutineBytes);
    ASSERT_TRUE(std::equal(routine.begin(), routine.end(), std::begin(game::kGiveWeaponRoutineBytes)))
        << "the memory is the game's; only the file differs";
    LoadAllThreeModules();
    if (HasFatalFailure()) return;
    RunFrames(150);
    EXPECT_EQ(Count(kHubReady), 0u) << "the wheel waits for the bridge";
    EXPECT_EQ(Count("[wheel] Inventory compatibility check failed; wheel remains disabled."), 3u);
    EXPECT_EQ(Count("[wheel] Inventory bridge refused: executable identity or mapped native GiveWeapon bytes differ."),
              1u);
    EXPECT_EQ(Count("[wheel] Inventory bridge ready: native GiveWeapon return and pickup/ammo semantics preserved."), 0u);
    EXPECT_EQ(ReadBytes(game::kGiveWeaponRoutine, sizeof game::kGiveWeaponRoutineBytes), routine);
}

// The matching file of the copy: the bridge is installed, the routine starts with its jump.
TEST_F(HubScenario, ExecutableFileWithTheGamesGiveWeaponBytesTakesTheBridge) {
    if (!StartInGameFolder(L"hub-bridge-ready")) return;
    StartHub();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count("[wheel] Inventory bridge ready: native GiveWeapon return and pickup/ammo semantics preserved."), 1u);
    EXPECT_EQ(ReadBytes(game::kGiveWeaponRoutine, 1).at(0), 0xE9);
}

// The hub's opening of the game's executable, refused while `executableRefused` holds.
bool executableRefused = false;
std::wstring refusedExecutable;

FILE* __cdecl OpenUnlessRefused(const wchar_t* path, const wchar_t* mode) {
    if (executableRefused && _wcsicmp(path, refusedExecutable.c_str()) == 0) {
        errno = EACCES;
        return nullptr;
    }
    return _wfopen(path, mode);
}

// The executable cannot be read while the hub first looks at it: the hub says so once and tries
// again a second later; once it can be read, the bridge is installed.
TEST_F(HubScenario, ExecutableFileUnreadableAtFirstIsReadAgainAndTakesTheBridge) {
    if (!StartInGameFolder(L"hub-bridge-retry")) return;
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    refusedExecutable = self;
    executableRefused = true;
    LoadAllThreeModules();
    if (HasFatalFailure()) return;
    ASSERT_GT(PatchImport(hub_, "msvcrt.dll", "_wfopen", reinterpret_cast<const void*>(&OpenUnlessRefused)), 0);
    const std::string unreadable = "[wheel] Inventory bridge could not read the game executable; it will try again.";
    for (int frame = 0; frame < 200 && Count(unreadable) == 0; ++frame) RunFrame();
    RunFrames(5);
    EXPECT_EQ(Count(unreadable), 1u);
    EXPECT_EQ(Count(kHubReady), 0u) << "the wheel waits for the bridge";
    EXPECT_EQ(ReadBytes(game::kGiveWeaponRoutine, 1).at(0), game::kGiveWeaponRoutineBytes[0]);

    executableRefused = false;
    AdvanceTicks(1000);
    for (int frame = 0; frame < 200 && Count(kHubReady) == 0; ++frame) RunFrame();
    EXPECT_EQ(Count("[wheel] Inventory bridge ready: native GiveWeapon return and pickup/ammo semantics preserved."), 1u);
    EXPECT_EQ(Count(kHubReady), 1u);
    EXPECT_EQ(Count(unreadable), 1u) << "told once";
    EXPECT_EQ(ReadBytes(game::kGiveWeaponRoutine, 1).at(0), 0xE9);
}

}  // namespace

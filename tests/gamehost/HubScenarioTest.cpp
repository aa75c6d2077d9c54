#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

// The hub loaded from dist/ into the stand-in game beside the weapon modules: its start at load
// (folder, settings, handlers), its lazy start's log policy, and its one export while it has not
// started. The stand-in's game folder is not the executable's own unless a scenario runs a copy of
// the program in it; even then the stand-in's image is not the executable's mapped file, so the
// hub's guards stop its lazy start at the inventory bridge.

using namespace gamehost;
using Lines = std::vector<std::string>;

namespace {

constexpr std::uint32_t kVorthenCarrier = 27;
constexpr std::uint32_t kShotgunSlot = 3;
const char* const kWaiting = "[wheel] Waiting for matching Lumvex and VorthenGun coordination APIs.";

class HubScenario : public testing::Test {
protected:
    void Start(const std::wstring& name) {
        ASSERT_TRUE(StartStandInGame());
        game_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(game_->UseStandInShaderCompiler());
    }

    // The hub starts only beside the game's executable: the work runs in a copy of this program in
    // the scenario's folder. True in that copy; in this process the copy has run and passed or not.
    bool StartInGameFolder(const std::wstring& name) {
        if (!InGameFolderCopy()) {
            const GameFolder folder(name);
            EXPECT_EQ(RunCopyInFolder(folder), 0) << "the copy in the game folder failed";
            return false;
        }
        Start(name);
        return !HasFatalFailure();
    }

    HMODULE Load(const std::wstring& file) {
        HMODULE module = game_->Load(file);
        EXPECT_NE(module, nullptr) << "loading " << std::string(file.begin(), file.end());
        if (module != nullptr) TakeOverSystemInput(module);
        return module;
    }

    // Both weapon modules with their assets, then the hub, as the ASI loader would load them.
    void LoadAllThreeModules() {
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::Lumvex, {}));
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
    ASSERT_NE(Load(L"Lumvex.asi"), nullptr);
    ASSERT_NE(Load(L"VorthenGun.asi"), nullptr);
    ASSERT_NE(Load(L"OmbrixWeapons.asi"), nullptr);
    }

    // The hub's log has no time stamps: its lines as written.
    Lines HubLog(bool* exists = nullptr) const {
        std::ifstream in(std::filesystem::path(game_->Path() + L"\\OmbrixWeapons\\OmbrixWeapons.log"));
        if (exists) *exists = in.good();
        Lines lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::size_t Count(const std::string& line) const {
        const Lines lines = HubLog();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    void TearDown() override {
        if (!HasFailure() || !game_) return;
        for (const std::string& line : HubLog()) std::printf("  hub log: %s\n", line.c_str());
    }

    std::unique_ptr<GameFolder> game_;
};

// Without Lumvex the hub waits, says so once however long, and VorthenGun's own key still equips
// through the hub's export, which hands the request to VorthenGun alone.
TEST_F(HubScenario, WaitsOnceWithoutLumvexAndVorthenKeyStillEquips) {
    Start(L"hub-without-lumvex");
    ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
    ASSERT_NE(Load(L"VorthenGun.asi"), nullptr);
    HMODULE hub = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub, nullptr);
    game::CPed* player = PlayerPed();
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    CurrentSlot(player) = 0;

    RunFrames(120);
    EXPECT_EQ(HubLog(), (Lines{kWaiting}));

    PressKey(VK_F8);
    RunFrame();
    ReleaseKey(VK_F8);
    RunFrame();
    EXPECT_EQ(PedSlot(player, kShotgunSlot).type, kVorthenCarrier);
    EXPECT_EQ(CurrentSlot(player), kShotgunSlot);

    using Select = int(__cdecl*)(int, int);
    const auto select = reinterpret_cast<Select>(reinterpret_cast<void*>(GetProcAddress(hub, "OmbrixWeapons_SelectV1")));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select(0, 1), 0) << "Lumvex is not there to equip";
    EXPECT_EQ(select(4, 0), 0) << "engine weapons wait for the hub's start";
    EXPECT_EQ(select(1, 1), 1) << "already equipped";
    RunFrames(60);
    EXPECT_EQ(Count(kWaiting), 1u);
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
    EXPECT_EQ(Count("[wheel] Ten-weapon controller and settings initialized."), 0u);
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

// A file where the hub's data folder belongs: start-up ends silently and the hub does nothing.
TEST_F(HubScenario, DataFolderBlockedByAFileLeavesTheHubSilent) {
    Start(L"hub-blocked-folder");
    {
        std::ofstream out(std::filesystem::path(game_->Path() + L"\\OmbrixWeapons"), std::ios::binary);
        out << "not a folder";
    }
    ASSERT_NE(Load(L"OmbrixWeapons.asi"), nullptr);
    RunFrames(30);
    bool exists = true;
    HubLog(&exists);
    EXPECT_FALSE(exists);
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
    HMODULE hub = Load(L"OmbrixWeapons.asi");
    ASSERT_NE(hub, nullptr);
    RunFrames(60);
    EXPECT_EQ(HubLog(), (Lines{kWaiting}));
    using Select = int(__cdecl*)(int, int);
    const auto select = reinterpret_cast<Select>(reinterpret_cast<void*>(GetProcAddress(hub, "OmbrixWeapons_SelectV1")));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select(0, 1), 0);
    EXPECT_NE(PedSlot(PlayerPed(), 2).type, 23u) << "Lumvex's carrier was not given";
}

// With the hub beside the game's executable its lazy start passes the folder check and binds both
// weapon modules; the stand-in's image is private memory, not the executable's mapped file, so the
// inventory bridge is the guard that refuses, told at most three times.
TEST_F(HubScenario, InTheGameFolderTheStartReachesTheInventoryBridge) {
    if (!StartInGameFolder(L"hub-in-game-folder")) return;
    LoadAllThreeModules();
    if (HasFatalFailure()) return;
    RunFrames(200);
    EXPECT_EQ(Count(kWaiting), 0u);
    EXPECT_EQ(Count("[wheel] Inventory bridge refused: executable identity or mapped native GiveWeapon bytes differ."), 1u);
    EXPECT_EQ(Count("[wheel] Inventory compatibility check failed; wheel remains disabled."), 3u);
}

}  // namespace

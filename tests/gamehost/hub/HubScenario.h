#pragma once

// The hub loaded from dist/ into the stand-in game beside the weapon modules, as the ASI loader
// would load it: a fixture for scenarios of its start, its selection, its wheel and its menu.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/fakes/FakeRwDevice.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

namespace gamehost {

using Lines = std::vector<std::string>;

constexpr std::uint32_t kVorthenCarrier = 27;
constexpr std::uint32_t kPistolSlot = 2;
constexpr std::uint32_t kShotgunSlot = 3;
inline const char* const kWaiting = "[wheel] Waiting for matching Lumvex and VorthenGun coordination APIs.";
inline const char* const kHubReady = "[wheel] Ten-weapon controller and settings initialized.";

// The player with a pistol and a shotgun in the slots the weapon modules and the Mark II take,
// holding neither.
inline void GivePistolAndShotgun(game::CPed* player) {
    PedSlot(player, kPistolSlot) = game::WeaponSlot{22, 0, 1, 17, 34, {0, 0}};
    PedSlot(player, kShotgunSlot) = game::WeaponSlot{25, 0, 1, 8, 0, {0, 0}};
    CurrentSlot(player) = 0;
}

class HubScenario : public testing::Test {
protected:
    void Start(const std::wstring& name) {
        ASSERT_TRUE(StartStandInGame());
        InstallFakeRwDevice();
        game_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(game_->UseStandInShaderCompiler());
    }

    // The hub starts only beside the game's executable: the work runs in a copy of this program in
    // the scenario's folder. True in that copy; in this process the copy has run and passed or not.
    bool StartInGameFolder(const std::wstring& name, std::uint32_t changedGameByte = 0) {
        if (!InGameFolderCopy()) {
            const GameFolder folder(name);
            EXPECT_EQ(RunCopyInFolder(folder, changedGameByte), 0) << "the copy in the game folder failed";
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

    // The assets of both weapon modules and the Scorvane's in the game folder.
    void WriteAllWeaponAssets() {
        ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::Lumvex, {}));
        ASSERT_TRUE(WriteWeaponAssets(game_->Path(), WeaponModule::VorthenGun, {}));
        ASSERT_TRUE(WriteScorvaneAssets(game_->Path()));
    }

    // Both weapon modules with their assets and the Scorvane's, then the hub.
    void LoadAllThreeModules() {
        WriteAllWeaponAssets();
        if (HasFatalFailure()) return;
        lumvex_ = Load(L"Lumvex.asi");
        vorthen_ = Load(L"VorthenGun.asi");
        hub_ = Load(L"OmbrixWeapons.asi");
        ASSERT_NE(lumvex_, nullptr);
        ASSERT_NE(vorthen_, nullptr);
        ASSERT_NE(hub_, nullptr);
    }

    // In the game folder with all three modules: frames until the hub says it has started.
    void StartHub() {
        LoadAllThreeModules();
        if (HasFatalFailure()) return;
        for (int frame = 0; frame < 200 && Count(kHubReady) == 0; ++frame) RunFrame();
        ASSERT_EQ(Count(kHubReady), 1u);
    }

    int Select(int index, int refill) const {
        using SelectFn = int(__cdecl*)(int, int);
        const auto select =
            reinterpret_cast<SelectFn>(reinterpret_cast<void*>(GetProcAddress(hub_, "OmbrixWeapons_SelectV1")));
        EXPECT_NE(select, nullptr);
        return select ? select(index, refill) : -1;
    }

    // The game's fire routine on the player's host slot, as the game calls it for a trigger.
    static bool FireFromHostSlot(std::uint32_t slot) {
        using Fire = std::uint8_t(__attribute__((thiscall))*)(void*, void*, void*, void*, void*, void*, void*);
        return reinterpret_cast<Fire>(0x742300)(&PedSlot(PlayerPed(), slot), PlayerPed(), nullptr, nullptr, nullptr,
                                                nullptr, nullptr) != 0;
    }

    // The pad's word that holds the player's controls back while the hub's menus are open.
    static std::uint16_t DisabledControls() {
        std::uint16_t field = 0;
        std::memcpy(&field, PadBytes() + game::pad::kDisablePlayerControls, sizeof field);
        return field;
    }

    std::wstring HubFile(const std::wstring& name) const { return game_->Path() + L"\\OmbrixWeapons\\" + name; }

    // The hub's log has no time stamps: its lines as written.
    Lines HubLog(bool* exists = nullptr) const {
        std::ifstream in(std::filesystem::path(HubFile(L"OmbrixWeapons.log")));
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
    HMODULE lumvex_ = nullptr;
    HMODULE vorthen_ = nullptr;
    HMODULE hub_ = nullptr;
};

}  // namespace gamehost

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "game/Frontend.h"
#include "game/PlayerInput.h"
#include "tests/gamehost/hub/HubScenario.h"
#include "tests/gamehost/fakes/FakeFrontend.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "weaponlib/records/WeaponRecords.h"

// The hub's settings menu through the real module in the stand-in game: opened by the typed word,
// driven by key frames as a player would, its changes applied to the weapon modules at once and
// written to "settings.ini"; Escape leaves the menus without the game's pause menu.

using namespace gamehost;

namespace {

constexpr int kNewWheelKey = VK_F6;

class HubMenuScenario : public HubScenario {
protected:
    // One key press held for a frame, then released for a frame. Escape is also put where the
    // game's frontend reads it, as the game's keyboard record would hold it.
    void Tap(int key) {
        PressKey(key);
        if (key == VK_ESCAPE) EscapeWord() = 255;
        RunFrame();
        ReleaseKey(key);
        if (key == VK_ESCAPE) EscapeWord() = 0;
        RunFrame();
    }

    void OpenMenuByTypedWord() {
        TypeIntoCheatBuffer("OMBRIXWEAPONS");
        RunFrame();
    }

    // The menu's heading is printed each frame it is drawn.
    bool MenuDrawn(const std::string& heading) {
        ClearCalls();
        RunFrame();
        const auto texts = PrintedTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const PrintedText& t) { return t.text == heading; });
    }

    std::string FileText(const std::wstring& name) const {
        std::ifstream in(std::filesystem::path(HubFile(name)), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static weaponlib::WeaponStateV1 StateOf(HMODULE module) {
        weaponlib::WeaponStateV1 state{sizeof state, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        using GetState = int(__cdecl*)(weaponlib::WeaponStateV1*);
        const auto get = reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(module, "OmbrixWeapon_GetStateV1")));
        EXPECT_TRUE(get != nullptr && get(&state) == 1);
        return state;
    }

    static std::int16_t& EscapeWord() { return GameValue<std::int16_t>(game::kKeyboardStateNew + game::kKeyboardEscape); }
};

// The player's own file with a comment and another wheel key: typing the word opens the menu; the
// ammunition rules and the wheel key are changed with keys; each change reaches both weapon modules
// and rewrites the file whole; Escape walks back out without opening the game's pause menu, and
// the new key opens the wheel.
TEST_F(HubMenuScenario, TypedWordOpensTheMenuWhereAmmoRulesAndTheWheelKeyChangeAndSave) {
    if (!StartInGameFolder(L"hub-menu")) return;
    CreateDirectoryW((game_->Path() + L"\\OmbrixWeapons").c_str(), nullptr);
    {
        std::ofstream out(std::filesystem::path(HubFile(L"settings.ini")), std::ios::binary);
        out << "; mine\r\n[Controls]\r\nWheelKey=114\r\n";
    }
    StartHub();
    if (HasFatalFailure()) return;
    ASSERT_NE(StateOf(lumvex_).reserve, 0u);
    EXPECT_EQ(StateOf(lumvex_).reserve, weaponlib::kInfiniteReserve) << "shared rule at start: infinite reserve";

    OpenMenuByTypedWord();
    ASSERT_TRUE(MenuDrawn("Settings"));
    EXPECT_FALSE(RwDevice().im2DVertexCounts.empty()) << "the panel is drawn";

    Tap(VK_RETURN);  // Ammunition
    ASSERT_TRUE(MenuDrawn("Ammunition"));
    Tap(VK_RETURN);  // Infinite ammo: off
    Tap(VK_DOWN);
    Tap(VK_RETURN);  // Infinite magazine: on
    std::string text = FileText(L"settings.ini");
    EXPECT_EQ(text.find("; mine"), std::string::npos) << "rewritten whole";
    EXPECT_NE(text.find("[Ammo]\r\nInfiniteReserve=0\r\nInfiniteMagazine=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WheelKey=114\r\n"), std::string::npos) << "the player's key is kept";
    for (HMODULE module : {lumvex_, vorthen_}) {
        const weaponlib::WeaponStateV1 state = StateOf(module);
        EXPECT_NE(state.reserve, weaponlib::kInfiniteReserve);
        EXPECT_EQ(state.infiniteMagazine, 1u);
    }

    Tap(VK_ESCAPE);  // back to the root page
    ASSERT_TRUE(MenuDrawn("Settings"));
    Tap(VK_DOWN);
    Tap(VK_RETURN);  // Controls
    ASSERT_TRUE(MenuDrawn("Controls"));
    Tap(VK_RETURN);  // the wheel key: capture waits for every key to be up, then takes the next press
    ASSERT_TRUE(MenuDrawn("Press a new key"));
    Tap(kNewWheelKey);
    ASSERT_TRUE(MenuDrawn("Controls"));
    text = FileText(L"settings.ini");
    EXPECT_NE(text.find("[Controls]\r\nWheelKey=" + std::to_string(kNewWheelKey) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("InfiniteMagazine=1\r\n"), std::string::npos);

    Tap(VK_ESCAPE);
    Tap(VK_ESCAPE);  // closes the menu
    EXPECT_FALSE(MenuDrawn("Settings"));
    EXPECT_FALSE(PauseMenuOpen()) << "Escape was the hub's, not the game's";
    EXPECT_FALSE(CallsTo(game::kFrontendProcess).empty()) << "the game's frontend still runs each frame";

    ClearCalls();
    PressKey(114);
    RunFrames(3);
    ReleaseKey(114);
    RunFrames(2);
    const auto drawnWithOldKey = PrintedTexts().size();
    PressKey(kNewWheelKey);
    RunFrames(3);
    EXPECT_GT(PrintedTexts().size(), drawnWithOldKey) << "the new key opens the wheel";
    ReleaseKey(kNewWheelKey);
    RunFrames(2);
}

// A settings file the hub cannot use (a NUL byte): it starts with the defaults and, before the
// first write, keeps the player's file beside it under a name that no later write takes.
TEST_F(HubMenuScenario, RefusedSettingsFileIsKeptBesideItBeforeTheFirstWrite) {
    if (!StartInGameFolder(L"hub-refused-settings")) return;
    CreateDirectoryW((game_->Path() + L"\\OmbrixWeapons").c_str(), nullptr);
    const std::string original("[Controls]\r\nWheelKey=114\r\n\0broken", 34);
    {
        std::ofstream out(std::filesystem::path(HubFile(L"settings.ini")), std::ios::binary);
        out << original;
    }
    StartHub();
    if (HasFatalFailure()) return;
    OpenMenuByTypedWord();
    Tap(VK_RETURN);
    Tap(VK_RETURN);  // Infinite ammo: off, the first write
    EXPECT_EQ(FileText(L"settings.ini.bak"), original);
    EXPECT_NE(FileText(L"settings.ini").find("InfiniteReserve=0\r\nInfiniteMagazine=0\r\n"), std::string::npos);
    EXPECT_NE(FileText(L"settings.ini").find("WheelKey=120\r\n"), std::string::npos) << "defaults, not the refused key";
    const std::string kept = "[wheel] Settings file that could not be used was kept as ";
    const Lines log = HubLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(kept, 0) == 0; }), 1);

    Tap(VK_RETURN);  // on again: a second write
    EXPECT_NE(FileText(L"settings.ini").find("InfiniteReserve=1\r\n"), std::string::npos);
    EXPECT_EQ(FileText(L"settings.ini.bak"), original) << "the backup is never replaced";
    EXPECT_FALSE(game_->Exists(L"OmbrixWeapons\\settings.ini.bak2"));
}

}  // namespace

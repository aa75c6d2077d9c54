#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "tests/gamehost/StandInGame.h"
#include "tests/gamehost/fakes/FakeAnimationManager.h"
#include "tests/gamehost/fakes/FakeRenderWare.h"
#include "tests/gamehost/fakes/FakeStreaming.h"
#include "tests/gamehost/fakes/FakeText.h"
#include "tests/gamehost/fakes/FakeWeapons.h"
#include "tests/gamehost/fakes/ModelTable.h"
#include "tests/gamehost/image/FakeRoutine.h"
#include "tests/gamehost/image/GameData.h"
#include "tests/gamehost/image/HookedGameFunctions.h"
#include "tests/gamehost/scenario/GameFolder.h"
#include "tests/gamehost/scenario/SystemInput.h"
#include "tests/gamehost/scenario/WeaponAssets.h"

// A weapon held end to end in the stand-in game: each module loaded from dist/ with its assets,
// equipped by its typed word or key, kept in step with the game's slot, saved, holstered, refused
// and released, seen from the game's side (slots, calls, texts) and from the module's log.

using namespace gamehost;
using Lines = std::vector<std::string>;

namespace {

struct Weapon {
    WeaponModule module;
    const wchar_t* file;
    const wchar_t* log;
    std::string product;
    std::string word;
    int key;
    std::uint32_t carrier;
    std::uint32_t slot;
    std::int32_t model;
    std::uint32_t magazine;
    std::uint32_t shownReserve;
    std::string noun;
    std::uint32_t previousType;  // what the player carried in the slot before
    std::uint32_t previousClip;
    std::uint32_t previousTotal;
    std::string reloadBlock;
    std::string equipHelp;
    std::string hudLine;
    std::string keyLine;
    std::string model_file;
    std::string dictionary_file;
};

const Weapon kVorthen{WeaponModule::VorthenGun,
                      L"VorthenGun.asi",
                      L"VorthenGun\\VorthenGun.log",
                      "VorthenGun",
                      "VORTHEN",
                      VK_F8,
                      27,
                      3,
                      351,
                      2,
                      12,
                      "shotgun",
                      25,
                      1,
                      8,
                      "vorthen",
                      "VORTHENGUN~n~Empty clip: reload    F8: put away~n~Compressed air throws nearby targets away.",
                      "VORTHENGUN ~w~ 2 ~b~/~w~ INF",
                      "R: RELOAD    F8: PUT AWAY",
                      "vorthengun.dff",
                      "vorthengun.txd"};

const Weapon kLumvex{WeaponModule::Lumvex,
                     L"Lumvex.asi",
                     L"Lumvex\\Lumvex.log",
                     "Lumvex",
                     "LUMVEX",
                     VK_F7,
                     23,
                     2,
                     347,
                     20,
                     160,
                     "pistol",
                     22,
                     17,
                     34,
                     "lumvex",
                     "LUMVEX~n~R: reload    F7: put away~n~Green splash can hurt you at close range.",
                     "LUMVEX ~w~ 20 ~g~/~w~ INF",
                     "R: RELOAD    F7: PUT AWAY",
                     "lumvex.dff",
                     "lumvex.txd"};

std::string EquipLine(const Weapon& w) {
    return "Equipped. Previous " + w.noun + " type=" + std::to_string(w.previousType) +
           " ammo=" + std::to_string(w.previousTotal) + "; previous slot=0.";
}
std::string RestoredLine(const Weapon& w) { return "Unequipped; previous " + w.noun + " restored."; }
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

struct WeaponStateRecord {
    std::uint32_t words[10];
};
struct WeaponSettingsRecord {
    std::uint32_t words[6];
};

// The scenario bodies below are shared by both weapons, so the fixture is open to them.
class WeaponScenario : public testing::Test {
public:
    // The game with the module loaded from dist/ and its assets, the player on foot with the
    // weapon of the slot in the inventory and nothing in hand, after the first frame.
    void Start(const Weapon& w, const std::wstring& name, const AssetChanges& changes = {}) {
        w_ = &w;
        ASSERT_TRUE(StartStandInGame());
        game_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(WriteWeaponAssets(game_->Path(), w.module, changes));
        ASSERT_TRUE(game_->UseStandInShaderCompiler());
        module_ = game_->Load(w.file);
        ASSERT_NE(module_, nullptr);
        EXPECT_TRUE(TakeOverSystemInput(module_)) << "the module reads keys, focus and ticks from the system";
        game::CPed* player = PlayerPed();
        PedSlot(player, w.slot) = game::WeaponSlot{w.previousType, 0, w.previousClip, w.previousTotal, 0, {0, 0}};
        CurrentSlot(player) = 0;
        RunFrame();
    }

    // A failed scenario shows the module's log, which tells what the module saw.
    void TearDown() override {
        if (!HasFailure() || !game_ || w_ == nullptr) return;
        for (const std::string& line : Log()) std::printf("  log: %s\n", line.c_str());
    }

    game::CPed* Player() const { return PlayerPed(); }
    game::WeaponSlot& Slot() const { return PedSlot(PlayerPed(), w_->slot); }
    Lines Log() const { return game_->LogLines(w_->log); }
    std::size_t LogCount(const std::string& line) const {
        const Lines lines = Log();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // Only a change of the buffer counts, and the same word typed over and over fills it with the
    // same text at last: a different letter before each word keeps every typing a change.
    void TypeWord() {
        TypeIntoCheatBuffer(std::string(1, static_cast<char>('A' + typings_++ % 26)) + w_->word);
        RunFrame();
    }
    void PressEquipKey() {
        PressKey(w_->key);
        RunFrame();
        ReleaseKey(w_->key);
        RunFrame();
    }

    void ExpectEquipped() const {
        EXPECT_EQ(Slot().type, w_->carrier);
        EXPECT_EQ(CurrentSlot(Player()), w_->slot);
        EXPECT_EQ(Slot().clip, w_->magazine);
        EXPECT_EQ(Slot().total, w_->magazine + w_->shownReserve);
    }
    void ExpectPreviousBack(std::uint32_t total) const {
        EXPECT_EQ(Slot().type, w_->previousType);
        EXPECT_EQ(Slot().total, total);
        EXPECT_EQ(Slot().clip, std::min(w_->previousClip, total));
        EXPECT_EQ(CurrentSlot(Player()), 0);
    }

    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    const Weapon* w_ = nullptr;
    std::unique_ptr<GameFolder> game_;
    HMODULE module_ = nullptr;
    int typings_ = 0;
};

// The typed word equips: the carrier weapon in the slot with the module's rounds, the model in the
// hand during the game's drawing, the HUD line, and the previous weapon remembered.
void TypedWordEquips(WeaponScenario& t, const Weapon& w) {
    ClearCalls();
    t.TypeWord();
    t.ExpectEquipped();
    EXPECT_EQ(t.LogCount(EquipLine(w)), 1u);
    EXPECT_EQ(HelpTexts(), (Lines{w.equipHelp}));
    const std::vector<Call> gives = CallsTo(kGiveWeapon);
    ASSERT_FALSE(gives.empty());
    EXPECT_EQ(gives[0].args[1], w.carrier);
    EXPECT_EQ(CallsTo(kRequestModel).at(0).args[0], static_cast<std::uint32_t>(w.model));
    EXPECT_TRUE(HeldModelRequests().empty()) << "the carrier model's request is released";

    // Drawn the next frame: our model in the hand during the game's call, the stock one after.
    RunFrame();
    ASSERT_FALSE(Sightings().handModelsAtWeaponRender.empty());
    EXPECT_NE(Sightings().handModelsAtWeaponRender.back(), StockHandModel(w.carrier));
    EXPECT_NE(Sightings().handModelsAtWeaponRender.back(), nullptr);
    EXPECT_EQ(PedField<void*>(t.Player(), game::ped::kWeaponModel), StockHandModel(w.carrier));
    ASSERT_FALSE(Sightings().handModelsAtPedRender.empty());
    EXPECT_EQ(Sightings().handModelsAtPedRender.back(), Sightings().handModelsAtWeaponRender.back());

    // The HUD icon: the stock texture shows our raster during the game's call and gets its own back.
    using GetState = int(__cdecl*)(WeaponStateRecord*);
    WeaponStateRecord state{{40, 1}};
    ASSERT_EQ(t.Export<GetState>("OmbrixWeapon_GetStateV1")(&state), 1);
    ASSERT_NE(state.words[7], 0u);
    ASSERT_FALSE(Sightings().iconRastersAtHud.empty());
    EXPECT_EQ(Sightings().iconRastersAtHud.back(), reinterpret_cast<void*>(state.words[7]));
    EXPECT_NE(game::RwTextureGetRaster(StockIcon(w.model)), reinterpret_cast<game::RwRaster*>(state.words[7]));
    const std::vector<PrintedText> printed = PrintedTexts();
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[printed.size() - 2].text, w.hudLine);
    EXPECT_FLOAT_EQ(printed[printed.size() - 2].x, 1564.0f);
    EXPECT_FLOAT_EQ(printed[printed.size() - 2].y, 240.0f);
    EXPECT_EQ(printed.back().text, w.keyLine);

    // The same word left in the buffer does not equip again.
    const std::size_t gave = CountCalls(kGiveWeapon);
    RunFrames(3);
    EXPECT_EQ(CountCalls(kGiveWeapon), gave);
}

void EquipKeyHolstersAndGivesThePreviousWeaponBack(WeaponScenario& t, const Weapon& w) {
    t.PressEquipKey();
    t.ExpectEquipped();
    ASSERT_EQ(t.LogCount(EquipLine(w)), 1u);
    t.PressEquipKey();
    t.ExpectPreviousBack(w.previousTotal);
    EXPECT_EQ(t.LogCount(RestoredLine(w)), 1u);
    // Holding the key down does not toggle again.
    PressKey(w.key);
    RunFrames(3);
    ReleaseKey(w.key);
    RunFrame();
    EXPECT_EQ(t.LogCount(EquipLine(w)), 2u);
    t.ExpectEquipped();
}

void PickedUpRoundsGoToThePreviousWeapon(WeaponScenario& t, const Weapon& w) {
    t.TypeWord();
    ASSERT_EQ(t.Slot().type, w.carrier);
    // A pick-up for the slot: the game adds the rounds to the weapon in it.
    game::GiveWeapon(t.Player(), w.carrier, 10, false);
    RunFrame();
    EXPECT_EQ(t.LogCount("Preserved 10 picked-up " + w.noun + " rounds for underlying inventory."), 1u);
    t.ExpectEquipped();  // the module's own rounds are not increased
    t.PressEquipKey();
    t.ExpectPreviousBack(w.previousTotal + 10);
}

void SaveWhileEquippedStoresThePreviousWeapon(WeaponScenario& t, const Weapon& w) {
    t.TypeWord();
    ASSERT_EQ(t.Slot().type, w.carrier);
    const std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(t.Player()),
                                           reinterpret_cast<std::uint8_t*>(t.Player()) + game::kPedSize);
    game::At<std::uint32_t(GAME_THISCALL*)(game::CPed*)>(0x5D5730)(t.Player());
    ASSERT_EQ(Sightings().saves.size(), 1u);
    const SavedInventory& saved = Sightings().saves[0];
    EXPECT_EQ(saved.slots[w.slot].type, w.previousType);
    EXPECT_EQ(saved.slots[w.slot].clip, w.previousClip);
    EXPECT_EQ(saved.slots[w.slot].total, w.previousTotal);
    EXPECT_EQ(saved.currentSlot, 0);
    EXPECT_EQ(t.LogCount("Save normalized to previous " + w.noun + " inventory."), 1u);
    // Afterwards the slot is ours again, exactly as it was.
    EXPECT_EQ(std::memcmp(before.data(), t.Player(), game::kPedSize), 0);
    RunFrame();
    t.ExpectEquipped();
}

void ExportsRefuseBadRecordsAndApplySettings(WeaponScenario& t, const Weapon& w) {
    using GetState = int(__cdecl*)(WeaponStateRecord*);
    using Equip = int(__cdecl*)(int);
    using Holster = void(__cdecl*)();
    using Menu = void(__cdecl*)(int);
    using Settings = int(__cdecl*)(WeaponSettingsRecord*);
    auto getState = t.Export<GetState>("OmbrixWeapon_GetStateV1");
    auto equip = t.Export<Equip>("OmbrixWeapon_EquipV1");
    auto holster = t.Export<Holster>("OmbrixWeapon_HolsterV1");
    auto menu = t.Export<Menu>("OmbrixWeapon_MenuV1");
    auto settings = t.Export<Settings>("OmbrixWeapon_SettingsV1");
    ASSERT_TRUE(getState && equip && holster && menu && settings);

    // Refused records come back untouched, byte for byte.
    for (const auto& [size, version] : {std::pair{44u, 1u}, std::pair{40u, 2u}, std::pair{36u, 1u}}) {
        WeaponStateRecord record;
        std::memset(&record, 0xA5, sizeof record);
        record.words[0] = size;
        record.words[1] = version;
        const WeaponStateRecord copy = record;
        EXPECT_EQ(getState(&record), 0) << size << " " << version;
        EXPECT_EQ(std::memcmp(&record, &copy, sizeof record), 0);
    }
    EXPECT_EQ(getState(nullptr), 0);
    const WeaponSettingsRecord refused[] = {
        {{28, 1, 0, 0, 100, 100}}, {{24, 2, 0, 0, 100, 100}}, {{24, 1, 2, 0, 100, 100}},
        {{24, 1, 0, 2, 100, 100}}, {{24, 1, 0, 0, 101, 100}}, {{24, 1, 0, 0, 100, 101}},
    };
    for (WeaponSettingsRecord record : refused) {
        const WeaponSettingsRecord copy = record;
        EXPECT_EQ(settings(&record), 0);
        EXPECT_EQ(std::memcmp(&record, &copy, sizeof record), 0);
    }

    // Equip through the export, then a valid state.
    EXPECT_EQ(equip(0), 1);
    t.ExpectEquipped();
    WeaponStateRecord state{{40, 1}};
    ASSERT_EQ(getState(&state), 1);
    EXPECT_EQ(state.words[2], 1u);  // available
    EXPECT_EQ(state.words[3], 1u);  // active
    EXPECT_EQ(state.words[4], w.magazine);
    EXPECT_EQ(state.words[5], 0xFFFFFFFFu);
    EXPECT_EQ(state.words[6], 0u);
    EXPECT_NE(state.words[7], 0u);  // the icon's raster
    EXPECT_EQ(state.words[8], 0u);
    EXPECT_EQ(state.words[9], w.magazine + w.shownReserve);

    // Settings: a finite reserve without reloading; the slot and the HUD follow.
    WeaponSettingsRecord applied{{24, 1, 0, 1, 50, 100}};
    EXPECT_EQ(settings(&applied), 1);
    RunFrame();
    ASSERT_EQ(getState(&state), 1);
    EXPECT_EQ(state.words[5], w.shownReserve);
    EXPECT_EQ(state.words[8], 1u);
    EXPECT_EQ(t.Slot().total, w.magazine + w.shownReserve);
    const std::string noReload = (w.module == WeaponModule::Lumvex ? "LUMVEX ~w~ " : "VORTHENGUN ~w~ ") +
                                 std::to_string(w.magazine + w.shownReserve) +
                                 (w.module == WeaponModule::Lumvex ? " ~g~ NO RELOAD" : " ~b~ NO RELOAD");
    EXPECT_EQ(PrintedTexts()[PrintedTexts().size() - 2].text, noReload);

    // A hub menu open: no HUD line while the weapon stays equipped.
    menu(1);
    ClearCalls();
    RunFrame();
    EXPECT_TRUE(PrintedTexts().empty());
    t.ExpectEquipped();
    menu(0);
    holster();
    t.ExpectPreviousBack(w.previousTotal);
    ASSERT_EQ(getState(&state), 1);
    EXPECT_EQ(state.words[3], 0u);
}

// A missing model refuses with the asset line and the help text and is not read again; after the
// renderer's shutdown a broken dictionary is refused with its own line; then complete assets equip.
void MissingOrBrokenAssetsRefuseTheEquip(WeaponScenario& t, const Weapon& w) {
    const std::string failHelp = w.product + " could not equip. Check " + w.product + "/" + w.product +
                                 ".log and asset files.";
    ClearCalls();
    t.TypeWord();
    EXPECT_EQ(t.Slot().type, w.previousType);
    EXPECT_EQ(t.LogCount("Missing or invalid " + w.product + "/assets/" + w.model_file + ". Equip refused."), 1u);
    EXPECT_EQ(HelpTexts(), (Lines{failHelp}));
    EXPECT_EQ(RenderWare().unknownDestroys, 0);
    EXPECT_EQ(LiveClumps(), 0);

    const std::size_t opened = RenderWare().openedFiles.size();
    t.PressEquipKey();
    EXPECT_EQ(RenderWare().openedFiles.size(), opened) << "a failed load is not tried again";
    EXPECT_EQ(HelpTexts().size(), 2u);

    CallEventSite(kRenderWareShutdownSite);
    ASSERT_TRUE(WriteWeaponAssets(t.game_->Path(), w.module, {{}, {Wide(w.dictionary_file)}, {}}));
    t.TypeWord();
    EXPECT_EQ(t.LogCount("Present but invalid " + w.product + "/assets/" + w.dictionary_file + ". Equip refused."),
              1u);
    EXPECT_EQ(t.Slot().type, w.previousType);

    CallEventSite(kRenderWareShutdownSite);
    ASSERT_TRUE(WriteWeaponAssets(t.game_->Path(), w.module));
    t.TypeWord();
    t.ExpectEquipped();
    EXPECT_EQ(RenderWare().unknownDestroys, 0);
}

void DeathWhileEquippedHolstersOnce(WeaponScenario& t, const Weapon& w) {
    t.TypeWord();
    ASSERT_EQ(t.Slot().type, w.carrier);
    Health(t.Player()) = 0.0f;
    RunFrames(5);
    EXPECT_EQ(t.LogCount(RestoredLine(w)), 1u);
    EXPECT_EQ(t.Slot().type, w.previousType);
    Lines unequipped;
    for (const std::string& line : t.Log()) {
        if (line.rfind("Unequipped;", 0) == 0) unequipped.push_back(line);
    }
    EXPECT_EQ(unequipped.size(), 1u);
    // Dead, the word does not equip.
    t.TypeWord();
    EXPECT_EQ(t.Slot().type, w.previousType);
}

void GameEventsHolsterAndReleaseEndToEnd(WeaponScenario& t, const Weapon& w) {
    const std::int32_t clumpsBefore = LiveClumps();
    for (std::uint32_t site : {0x53C6DBu, 0x748E09u, 0x748E48u, 0x53CA5Cu}) {
        t.TypeWord();
        ASSERT_EQ(t.Slot().type, w.carrier) << std::hex << site;
        CallEventSite(site);
        t.ExpectPreviousBack(w.previousTotal);
    }
    EXPECT_EQ(t.LogCount(RestoredLine(w)), 4u);
    // The restart handler gave up the reload animation's block reference.
    const std::int32_t block = BlockIndex(w.reloadBlock);
    ASSERT_GE(block, 0);
    EXPECT_EQ(BlockReferences(block), 0);

    // The ped going away: holstered without giving anything back.
    t.TypeWord();
    CallEventSiteWithObject(kPedRemovalSite, t.Player());
    EXPECT_EQ(t.LogCount("Unequipped; player gone or slot replaced, current inventory preserved."), 1u);

    // The renderer's shutdown releases everything once; the next equip reads the assets again.
    CallEventSite(kRenderWareShutdownSite);
    EXPECT_EQ(t.Log().back(), "RenderWare shutdown: assets released.");
    EXPECT_EQ(LiveClumps(), clumpsBefore);
    EXPECT_EQ(LiveDictionaries(), 1) << "only the game's own icon dictionary is left";
    EXPECT_EQ(RenderWare().unknownDestroys, 0);
    CallEventSite(kRenderWareShutdownSite);
    EXPECT_EQ(RenderWare().unknownDestroys, 0) << "nothing is destroyed twice";
    PedSlot(t.Player(), w.slot) = game::WeaponSlot{w.previousType, 0, w.previousClip, w.previousTotal, 0, {0, 0}};
    CurrentSlot(t.Player()) = 0;
    const std::size_t opened = RenderWare().openedFiles.size();
    t.TypeWord();
    t.ExpectEquipped();
    EXPECT_GT(RenderWare().openedFiles.size(), opened);
}

}  // namespace

#define WEAPON_SCENARIO(weapon, name, ...)                        \
    TEST_F(WeaponScenario, weapon##name) {                        \
        Start(k##weapon, L"" #weapon "-" #name, ##__VA_ARGS__);   \
        if (HasFatalFailure()) return;                            \
        name(*this, k##weapon);                                   \
    }

WEAPON_SCENARIO(Lumvex, TypedWordEquips)
WEAPON_SCENARIO(Lumvex, EquipKeyHolstersAndGivesThePreviousWeaponBack)
WEAPON_SCENARIO(Lumvex, PickedUpRoundsGoToThePreviousWeapon)
WEAPON_SCENARIO(Lumvex, SaveWhileEquippedStoresThePreviousWeapon)
WEAPON_SCENARIO(Lumvex, ExportsRefuseBadRecordsAndApplySettings)
WEAPON_SCENARIO(Lumvex, MissingOrBrokenAssetsRefuseTheEquip, AssetChanges{{L"lumvex.dff"}, {}, {}})
WEAPON_SCENARIO(Lumvex, DeathWhileEquippedHolstersOnce)
WEAPON_SCENARIO(Lumvex, GameEventsHolsterAndReleaseEndToEnd)
WEAPON_SCENARIO(Vorthen, TypedWordEquips)
WEAPON_SCENARIO(Vorthen, EquipKeyHolstersAndGivesThePreviousWeaponBack)
WEAPON_SCENARIO(Vorthen, PickedUpRoundsGoToThePreviousWeapon)
WEAPON_SCENARIO(Vorthen, SaveWhileEquippedStoresThePreviousWeapon)
WEAPON_SCENARIO(Vorthen, ExportsRefuseBadRecordsAndApplySettings)
WEAPON_SCENARIO(Vorthen, MissingOrBrokenAssetsRefuseTheEquip, AssetChanges{{L"vorthengun.dff"}, {}, {}})
WEAPON_SCENARIO(Vorthen, DeathWhileEquippedHolstersOnce)
WEAPON_SCENARIO(Vorthen, GameEventsHolsterAndReleaseEndToEnd)

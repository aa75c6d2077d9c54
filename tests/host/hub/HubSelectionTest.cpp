// Selection among the ten weapons over fake weapon modules and a fake engine: the order of
// holster and equip, the restore after a failure, the export before the hub started, settings
// records, saving and giving the controls back.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "ombrix/engine/services/EngineState.h"
#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/selection/WeaponSelection.h"
#include "ombrix/hub/settings/SettingsFile.h"
#include "tests/fixtures/FakeHub.h"

namespace {

using Calls = std::vector<std::string>;

// Fixture for the selection tests: SetUp leaves a started hub with modules 0 and 1 bound, while
// the other weapons belong to the engine. The fake is installed when the member is built and again
// in SetUp, so the tests rely on the reference staying valid across a reinstall.
class HubSelection : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::InstallFakeHub();
        ombrix::Ports().bindWeaponModule(0);
        ombrix::Ports().bindWeaponModule(1);
        // SelectWeapon refuses while this flag is false, so without it the tests below would fail
        // before reaching a holster or equip.
        ombrix::Controller().hubInitialized = true;
    }
    fixtures::FakeHub& fake = fixtures::InstallFakeHub();
};

TEST_F(HubSelection, HolstersEverythingThenEquipsAndLogsTheName) {
    // Bound modules get a holster call even when their weapon is not equipped, while an engine
    // weapon gets one when it is equipped. That is why 0, 1 and 3 are in the list, and 2 and 4 to
    // 9 are not.
    fake.equipped[3] = true;
    EXPECT_TRUE(ombrix::SelectWeapon(1, true));
    EXPECT_EQ(fake.calls, (Calls{"holster 0", "holster 1", "holster 3", "equip 1"}));
    EXPECT_EQ(fake.lastRefill[1], 1);
    EXPECT_EQ(fake.log, (Calls{"VORTHENGUN"}));
    EXPECT_EQ(fake.EquippedCount(), 1);
    // The guard must be down again on return, because a selection that starts while it is up is
    // refused.
    EXPECT_FALSE(ombrix::selectingWeapon);
}

// Both answers come before the holster step: weapon 5 is already out and counts as success, weapon
// 2 is unavailable and counts as failure. If either were decided later, the player would lose the
// weapon in hand for nothing.
TEST_F(HubSelection, AlreadyEquippedOrUnavailableTouchesNothing) {
    fake.equipped[5] = true;
    EXPECT_TRUE(ombrix::SelectWeapon(5, false));
    fake.available[2] = false;
    EXPECT_FALSE(ombrix::SelectWeapon(2, false));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(fake.log.empty());
}

// Index -1 is a valid choice that means no hub weapon, so it runs the holster step, skips the
// equip and returns true.
TEST_F(HubSelection, OriginalInventoryHolstersAllAndSaysSo) {
    EXPECT_TRUE(ombrix::SelectWeapon(-1, false));
    EXPECT_EQ(fake.calls, (Calls{"holster 0", "holster 1"}));
    EXPECT_EQ(fake.log, (Calls{ombrix::kOriginalInventorySelected}));
}

// Every row breaks one condition and keeps the others good. The two index rows sit just outside
// the valid range of -1 to 9.
TEST_F(HubSelection, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::int32_t index;
        bool ready, initialized, selecting;
    } cases[] = {
        {"index 10", 10, true, true, false},   {"index -2", -2, true, true, false},
        {"not ready", 1, false, true, false},  {"not initialised", 2, true, false, false},
        {"re-entered", 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three conditions are set on each pass, so a bad value from the row before cannot
        // cause the refusal.
        fake.ready = c.ready;
        ombrix::Controller().hubInitialized = c.initialized;
        ombrix::selectingWeapon = c.selecting;
        EXPECT_FALSE(ombrix::SelectWeapon(c.index, false));
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_TRUE(fake.log.empty());
    }
}

// By the time weapon 6 fails, weapon 0 is already holstered, so the selection must equip it again.
// The trace is holster 0, holster 1, equip 6 (fails), equip 0.
TEST_F(HubSelection, FailedEquipRestoresThePreviousWeaponAndSaysSoOnlyWhenItCameBack) {
    fake.equipped[0] = true;
    fake.equips[6] = false;
    EXPECT_FALSE(ombrix::SelectWeapon(6, false));
    EXPECT_EQ(fake.calls, (Calls{"holster 0", "holster 1", "equip 6", "equip 0"}));
    EXPECT_EQ(fake.lastRefill[0], 0);
    EXPECT_EQ(fake.log, (Calls{ombrix::kSelectionRestored}));
    EXPECT_TRUE(fake.equipped[0]);

    // Weapon 0 is out again after the first half and so is once more the previous weapon. Now its
    // own equip fails too, and the log has to give the other line.
    fake.log.clear();
    fake.equips[0] = false;
    EXPECT_FALSE(ombrix::SelectWeapon(6, false));
    EXPECT_EQ(fake.log, (Calls{ombrix::kSelectionNotRestored}));
}

// The missing hooks stop the equip of engine weapon 2 after module weapon 1 was holstered. Weapon
// 1 goes through its module, so it can still be restored.
TEST_F(HubSelection, EngineWeaponBeforeTheEngineHooksFailsAndTheModuleWeaponComesBack) {
    fake.equipped[1] = true;
    fake.engineHooks = false;
    EXPECT_FALSE(ombrix::SelectWeapon(2, false));
    EXPECT_TRUE(fake.equipped[1]);
    EXPECT_EQ(fake.log, (Calls{ombrix::kSelectionRestored}));
}

// With nothing equipped beforehand there is nothing to restore, so the false result is the one
// sign of the failure.
TEST_F(HubSelection, NoPreviousWeaponMeansNoLineOnFailure) {
    fake.equips[4] = false;
    EXPECT_FALSE(ombrix::SelectWeapon(4, false));
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(HubSelection, ExportBeforeTheHubStartedBindsOnlyThatModuleAndEquipsThroughIt) {
    fixtures::InstallFakeHub();  // nothing bound, hub not initialised
    fake.moduleLoaded[0] = false;  // Lumvex missing keeps the hub from starting
    EXPECT_EQ(ombrix::SelectForExport(1, 1), 1);
    // No holster calls appear here: before the hub has started, the export skips the selection and
    // goes straight to the module's equip.
    EXPECT_EQ(fake.calls, (Calls{"equip 1"}));
    EXPECT_EQ(fake.lastRefill[1], 1);
    EXPECT_EQ(ombrix::pluginApis[0].equip, nullptr);
    EXPECT_EQ(ombrix::SelectForExport(0, 1), 0);  // its module is absent
    fake.equips[1] = false;
    EXPECT_EQ(ombrix::SelectForExport(1, 1), 0);  // the module's own answer
    EXPECT_EQ(ombrix::SelectForExport(3, 0), 0);  // engine weapons wait for the hub
    EXPECT_TRUE(fake.log.empty());
}

// Once the hub has started, the same export runs the full selection, so both modules are holstered
// before the equip. A bool result becomes 1 or 0, and index 10 is refused as in SelectWeapon.
TEST_F(HubSelection, ExportAfterStartFollowsTheSelection) {
    fake.equipped[0] = true;
    EXPECT_EQ(ombrix::SelectForExport(1, 1), 1);
    EXPECT_EQ(fake.calls, (Calls{"holster 0", "holster 1", "equip 1"}));
    EXPECT_EQ(ombrix::SelectForExport(10, 0), 0);
}

// Lumvex unloaded in play after the hub bound it: its weapon is unavailable like an unbound
// module's, the rest goes on, and no call reaches its image.
TEST_F(HubSelection, ModuleUnloadedAfterBindingIsUnavailableAndNeverCalled) {
    fake.equipped[0] = true;
    fake.moduleLoaded[0] = false;
    EXPECT_FALSE(ombrix::SelectWeapon(0, false));
    EXPECT_TRUE(ombrix::SelectWeapon(1, true));
    // Weapon 0 is still marked equipped, yet there is no "holster 0", because the holster step has
    // to skip a module that is gone.
    EXPECT_EQ(fake.calls, (Calls{"holster 1", "equip 1"}));
    EXPECT_EQ(ombrix::weaponStates[0].available, 0u);
    // The lowest equipped index is reported, and weapon 0 was not holstered. The answer 1 shows
    // that the unloaded module's weapon is left out of the search.
    EXPECT_EQ(ombrix::GetActiveWeaponIndex(), 1);
    ombrix::NotifyMenuState(true);
    ombrix::ReleaseMenuInput();
    // Module 1 was told 1 and then 0 by the release, while module 0 still has its starting value
    // of -1 because it got no menu call.
    EXPECT_EQ(fake.moduleMenu, (std::array<int, 2>{-1, 0}));
    EXPECT_FALSE(ombrix::ApplySettings());
    ombrix::HolsterAllWeapons();
    EXPECT_EQ(fake.callsWhileUnloaded[0], 0);
    fake.moduleLoaded[0] = true;  // loaded again: the hub does not take it back
    EXPECT_FALSE(ombrix::SelectWeapon(0, false));
    EXPECT_EQ(fake.callsWhileUnloaded[0], 0);
    EXPECT_EQ(fake.moduleMenu[0], -1);
}

// Two weapons are equipped at once to tell the searches apart: the active index is the lowest, 3,
// and the other is the highest, 7. With none equipped the active index is -1.
TEST_F(HubSelection, CallbacksOfTheInventoryBridge) {
    fake.equipped[7] = true;
    fake.equipped[3] = true;
    EXPECT_EQ(ombrix::GetActiveWeaponIndex(), 3);
    EXPECT_EQ(ombrix::HighestEquippedIndex(), 7);
    ombrix::HolsterAllWeapons();
    EXPECT_EQ(ombrix::GetActiveWeaponIndex(), -1);
    EXPECT_TRUE(ombrix::EquipWeaponIndex(9));
    EXPECT_EQ(ombrix::GetActiveWeaponIndex(), 9);
}

TEST(HubSelectionExports, ResolvesByNameThenByUnderscoreName) {
    // Static storage lets the lookup lambda use the map without a capture, so it can convert to a
    // plain function pointer. The markers just lend distinct addresses, and nothing calls through
    // them.
    static std::map<std::string, void*> exported;
    static int marker[5];
    exported = {{"OmbrixWeapon_GetStateV1", &marker[0]}, {"_OmbrixWeapon_EquipV1", &marker[1]},
                {"OmbrixWeapon_HolsterV1", &marker[2]}, {"_OmbrixWeapon_MenuV1", &marker[3]}};
    const ombrix::ExportLookup lookup = [](void*, const char* name) -> void* {
        const auto it = exported.find(name);
        return it == exported.end() ? nullptr : it->second;
    };
    ombrix::PluginApiV1 table;
    // A single missing export fails the whole call, but the ones that were found are still stored,
    // as the equip check shows.
    EXPECT_FALSE(ombrix::ResolvePluginExports(table, lookup, nullptr));
    EXPECT_EQ(reinterpret_cast<void*>(table.equip), &marker[1]);
    EXPECT_EQ(table.settings, nullptr);
    exported["OmbrixWeapon_SettingsV1"] = &marker[4];
    EXPECT_TRUE(ombrix::ResolvePluginExports(table, lookup, nullptr));
    EXPECT_EQ(reinterpret_cast<void*>(table.menu), &marker[3]);
}

TEST(HubSettingsRecords, OwnRuleWinsOnlyWhenCustom) {
    ombrix::HubSettings block;
    block.infiniteReserve = 0;
    block.infiniteMagazine = 1;
    block.soundPercent = 40;
    block.zimbleMusicPercent = 60;
    // The three values are custom, infiniteReserve and infiniteMagazine. Weapon 3 is custom and
    // gets its own 1 and 0; weapon 4 has the same ammo values without the custom mark and gets the
    // global 0 and 1.
    block.weapons[3] = {1, 1, 0};
    block.weapons[4] = {0, 1, 0};
    const weaponlib::WeaponSettingsV1 own = ombrix::BuildWeaponSettings(block, 3);
    const weaponlib::WeaponSettingsV1 global = ombrix::BuildWeaponSettings(block, 4);
    EXPECT_EQ(own.size, 24u);
    EXPECT_EQ(own.version, 1u);
    EXPECT_EQ(own.infiniteReserve, 1u);
    EXPECT_EQ(own.infiniteMagazine, 0u);
    EXPECT_EQ(global.infiniteReserve, 0u);
    EXPECT_EQ(global.infiniteMagazine, 1u);
    EXPECT_EQ(global.soundPercent, 40u);
    EXPECT_EQ(global.zimbleMusicPercent, 60u);
}

TEST_F(HubSelection, ApplyOffersAllTenAndReportsAnyRefusal) {
    EXPECT_TRUE(ombrix::ApplySettings());
    fake.acceptsSettings[0] = false;
    EXPECT_FALSE(ombrix::ApplySettings());
    ombrix::pluginApis[1].settings = nullptr;  // an unresolved function counts as refused
    // Weapon 0 accepts again, so the cleared function of module 1 is the one reason left for the
    // false result.
    fake.acceptsSettings[0] = true;
    EXPECT_FALSE(ombrix::ApplySettings());
}

// The four rows cover each mix of applying and writing. A refused setting changes just the status
// line, while a failed write also puts its error in the log.
TEST_F(HubSelection, SaveStatusLineNeverClaimsWhatDidNotHappen) {
    struct Case {
        bool applies, writes;
        const char* status;
    } cases[] = {
        {true, true, "Saved automatically"},
        {false, true, "Saved. Restart the game to apply all settings."},
        {true, false, "Applied now; save failed. Close and try again."},
        {false, false, "Save failed; some settings could not be applied. Close and try again."},
    };
    for (const Case& c : cases) {
        fake.acceptsSettings[5] = c.applies;
        fake.writes = c.writes;
        fake.log.clear();
        ombrix::SaveSettings();
        EXPECT_EQ(fake.status, c.status);
        EXPECT_EQ(fake.log, c.writes ? Calls{} : Calls{fake.writeError});
    }
}

TEST_F(HubSelection, SaveNamesTheKeptCopyOfARefusedFileOnce) {
    ombrix::Ports().writeSettings = [](std::string&) {
        ombrix::settingsFile.backupKept = true;
        ombrix::settingsFile.backupPath = L"C:\\Game\\OmbrixWeapons\\settings.ini.unused-1";
        return true;
    };
    ombrix::SaveSettings();
    ombrix::SaveSettings();
    ASSERT_EQ(fake.log.size(), 1u);
    EXPECT_NE(fake.log[0].find("settings.ini.unused-1"), std::string::npos);
}

TEST_F(HubSelection, ReleaseGivesTheControlsBackAndTellsEverybody) {
    // Bit 0x4000 is the menu's lock and the low bits stand for controls held by something else.
    // The release must clear the lock alone: 0x4001 becomes 0x0001 and 0x4002 becomes 0x0002.
    fake.padControls = 0x4000 | 0x0001;
    fake.gameControlWord = 0x4000 | 0x0002;
    ombrix::Controller().lockedPadControls = &fake.padControls;
    ombrix::Controller().inputReleasePending = true;
    ombrix::hubMenuOpen = true;
    ombrix::ReleaseMenuInput();
    EXPECT_EQ(fake.padControls, 0x0001);
    EXPECT_EQ(fake.gameControlWord, 0x0002);
    EXPECT_EQ(ombrix::Controller().lockedPadControls, nullptr);
    EXPECT_FALSE(ombrix::Controller().inputReleasePending);
    EXPECT_EQ(fake.moduleMenu, (std::array<int, 2>{0, 0}));
    EXPECT_FALSE(ombrix::hubMenuOpen);
}

}  // namespace

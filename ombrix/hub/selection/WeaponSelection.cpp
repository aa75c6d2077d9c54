/*
 * Ten weapons share one index here: 0 and 1 are driven through function tables taken from
 * separately loaded modules, 2 to 9 through the engine ports. A selection re-reads every state,
 * holsters everything, equips the target and, if that fails, tries the weapon that was active
 * before. Settings, menu and holster calls fan out over the same two groups. Apart from the export
 * used before start-up, calls into a module fetch its table through LiveApi first, so the null
 * checks on the slots also cover a module that has gone.
 */
#include "ombrix/hub/selection/WeaponSelection.h"

#include <cstdio>

#include "ombrix/engine/services/EngineState.h"
#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/ControllerState.h"
#include "ombrix/hub/settings/SettingsFile.h"
#include "ombrix/hub/wheel/WheelTables.h"

namespace ombrix {

std::array<PluginApiV1, 2> pluginApis{};
std::array<weaponlib::WeaponStateV1, kWeaponCount> weaponStates{};
bool selectingWeapon = false;

namespace {

constexpr bool IsModuleIndex(std::int32_t index) { return index == 0 || index == 1; }

bool IsBound(const PluginApiV1& api) {
    return api.getState != nullptr || api.equip != nullptr || api.holster != nullptr || api.menu != nullptr ||
           api.settings != nullptr;
}

// The module's table while the module is still loaded where it was bound. One found unloaded is
// forgotten for good: its weapon is then an unbound module's, and nothing calls into its image.
const PluginApiV1& LiveApi(std::size_t index) {
    PluginApiV1& api = pluginApis[index];
    // An empty table skips the port call. Assigning a fresh table drops all the pointers together,
    // so callers need only test the slot they want.
    if (IsBound(api) && !Ports().weaponModuleLoaded(static_cast<int>(index))) api = PluginApiV1{};
    return api;
}

// Clears the flag on every way out of a selection.
struct SelectingScope {
    SelectingScope() { selectingWeapon = true; }
    ~SelectingScope() { selectingWeapon = false; }
    SelectingScope(const SelectingScope&) = delete;
    SelectingScope& operator=(const SelectingScope&) = delete;
};

bool EquipIndex(std::int32_t index, bool refill) {
    if (IsModuleIndex(index)) {
        const PluginApiV1& api = LiveApi(static_cast<std::size_t>(index));
        return api.equip != nullptr && api.equip(refill ? 1 : 0) != 0;
    }
    // The index must be 2 to 9: SelectWeapon handles -1 before it gets here, since the cast would
    // turn it into a huge unsigned number.
    return Ports().engineHooksInstalled() && Ports().equipEngineWeapon(static_cast<std::uint32_t>(index), refill);
}

void* ResolveOne(ExportLookup lookup, void* context, const char* name) {
    if (void* found = lookup(context, name)) return found;
    // Room for an underscore and 78 characters; a longer name would be cut short, not overrun the
    // buffer. The longest listed export name has 23.
    char decorated[80];
    std::snprintf(decorated, sizeof decorated, "_%s", name);
    return lookup(context, decorated);
}

template <class Fn>
void Store(Fn& slot, void* address) {
    // Fn is deduced from the slot, so the address takes exactly the signature that slot declares.
    slot = reinterpret_cast<Fn>(address);
}

}  // namespace

bool ResolvePluginExports(PluginApiV1& table, ExportLookup lookup, void* context) {
    // The position in kPluginExportNames ties a name to its slot. Reordering the names without
    // these lines would call an export through the wrong signature.
    Store(table.getState, ResolveOne(lookup, context, kPluginExportNames[0]));
    Store(table.equip, ResolveOne(lookup, context, kPluginExportNames[1]));
    Store(table.holster, ResolveOne(lookup, context, kPluginExportNames[2]));
    Store(table.menu, ResolveOne(lookup, context, kPluginExportNames[3]));
    Store(table.settings, ResolveOne(lookup, context, kPluginExportNames[4]));
    return table.getState != nullptr && table.equip != nullptr && table.holster != nullptr &&
           table.menu != nullptr && table.settings != nullptr;
}

void RefreshWeaponStates() {
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        weaponlib::WeaponStateV1& state = weaponStates[i];
        // Reset before asking, so a weapon that gives no answer reads as unavailable and inactive
        // instead of keeping its last state.
        state = weaponlib::WeaponStateV1{weaponlib::kWeaponStateV1Size, weaponlib::kRecordVersion1, 0, 0, 0, 0, 0, 0, 0, 0};
        if (i < 2) {
            const PluginApiV1& api = LiveApi(i);
            if (api.getState != nullptr) api.getState(&state);
        } else {
            Ports().getEngineState(static_cast<std::uint32_t>(i), &state);
        }
    }
}

// Works on the table as last refreshed. With weapons 2 and 7 both active this gives 7, while
// LowestEquippedIndex gives 2.
std::int32_t HighestEquippedIndex() {
    for (std::int32_t i = static_cast<std::int32_t>(kWeaponCount) - 1; i >= 0; --i) {
        if (weaponStates[static_cast<std::size_t>(i)].active != 0) return i;
    }
    return -1;
}

std::int32_t LowestEquippedIndex() {
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        if (weaponStates[i].active != 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void HolsterAllWeapons() {
    // Every bound module is told, active or not, so two weapons active at once are both put away.
    for (std::size_t i = 0; i < pluginApis.size(); ++i) {
        const PluginApiV1& api = LiveApi(i);
        if (api.holster != nullptr) api.holster();
    }
    Ports().holsterEngineWeapon();
}

bool SelectWeapon(std::int32_t index, bool refill) {
    // Index -1 is a valid request: no ombrix weapon. A nested call is turned away before its own
    // SelectingScope exists, so it cannot clear the flag of the selection still running.
    if (selectingWeapon || !Controller().hubInitialized || !Ports().isPlayerReady() || index < -1 ||
        index >= static_cast<std::int32_t>(kWeaponCount)) {
        return false;
    }
    const SelectingScope scope;
    RefreshWeaponStates();
    // Remembered before holstering, so a failed equip has something to go back to.
    const std::int32_t previous = HighestEquippedIndex();
    if (index >= 0) {
        const weaponlib::WeaponStateV1& target = weaponStates[static_cast<std::size_t>(index)];
        // Both answers come before HolsterAllWeapons: an unavailable target leaves the current
        // weapon in hand, and an already active one counts as success without a refill.
        if (target.available == 0) return false;
        if (target.active != 0) return true;
    }
    HolsterAllWeapons();
    if (index == -1) {
        Ports().log(kOriginalInventorySelected);
        return true;
    }
    if (EquipIndex(index, refill)) {
        Ports().log(kWheelWeaponNames[static_cast<std::size_t>(index)]);
        return true;
    }
    // If 3 was active and 7 refuses, 3 is equipped again without a refill. The result stays false
    // even when that works, because 7 was not selected.
    if (previous == -1) return false;
    // The line tells what really happened: the previous weapon may refuse to come back too.
    Ports().log(EquipIndex(previous, false) ? kSelectionRestored : kSelectionNotRestored);
    return false;
}

int SelectForExport(int index, int refill) {
    if (!Controller().hubInitialized && IsModuleIndex(index)) {
        // Without a started hub nothing else is holstered: the module behaves as it does alone.
        if (!Ports().bindWeaponModule(index)) return 0;
        const PluginApiV1& api = pluginApis[static_cast<std::size_t>(index)];
        return api.equip(refill != 0 ? 1 : 0) != 0 ? 1 : 0;
    }
    // Before the hub has started, -1 and 2 to 9 also come here and get 0, because SelectWeapon
    // requires hubInitialized.
    return SelectWeapon(index, refill != 0) ? 1 : 0;
}

weaponlib::WeaponSettingsV1 BuildWeaponSettings(const HubSettings& block, std::size_t index) {
    const WeaponAmmoRule& own = block.weapons[index];
    // Both ammunition flags come from the same source, never one from each: with custom 0, the
    // weapon's own infiniteMagazine of 1 is ignored in favour of the shared value. The volumes are
    // always shared. The index must be below kWeaponCount.
    const bool custom = own.custom != 0;
    weaponlib::WeaponSettingsV1 record{};
    record.size = weaponlib::kWeaponSettingsV1Size;
    record.version = weaponlib::kRecordVersion1;
    record.infiniteReserve = (custom ? own.infiniteReserve : block.infiniteReserve) != 0 ? 1 : 0;
    record.infiniteMagazine = (custom ? own.infiniteMagazine : block.infiniteMagazine) != 0 ? 1 : 0;
    record.soundPercent = block.soundPercent;
    record.zimbleMusicPercent = block.zimbleMusicPercent;
    return record;
}

bool ApplySettings() {
    bool all = true;
    for (std::size_t i = 0; i < kWeaponCount; ++i) {
        const weaponlib::WeaponSettingsV1 record = BuildWeaponSettings(settings, i);
        bool accepted = false;
        if (i < 2) {
            const PluginApiV1& api = LiveApi(i);
            accepted = api.settings != nullptr && api.settings(&record) != 0;
        } else {
            accepted = Ports().applyEngineSettings(static_cast<std::uint32_t>(i), &record);
        }
        // No early exit: one refusal must not keep later weapons from getting their record. An
        // unbound module counts as a refusal.
        all = all && accepted;
    }
    return all;
}

std::string_view SaveStatusLine(bool applied, bool saved) {
    if (!saved) {
        return applied ? "Applied now; save failed. Close and try again."
                       : "Save failed; some settings could not be applied. Close and try again.";
    }
    return applied ? "Saved automatically" : "Saved. Restart the game to apply all settings.";
}

void SaveSettings() {
    const bool applied = ApplySettings();
    // Compared after the write, so the backup is logged only by the save that made it.
    const bool backupBefore = settingsFile.backupKept;
    std::string error;
    // Written even when some weapon refused the settings, so the player's choice is kept for the
    // next start.
    const bool saved = Ports().writeSettings(error);
    const std::string status(SaveStatusLine(applied, saved));
    Ports().menu.setStatusLine(status.c_str());
    if (!saved && !error.empty()) Ports().log(error.c_str());
    if (!backupBefore && settingsFile.backupKept) {
        const std::string line = BackupLogLine(settingsFile);
        if (!line.empty()) Ports().log(line.c_str());
    }
}

void NotifyMenuState(bool open) {
    for (std::size_t i = 0; i < pluginApis.size(); ++i) {
        const PluginApiV1& api = LiveApi(i);
        if (api.menu != nullptr) api.menu(open ? 1 : 0);
    }
    Ports().notifyEngineMenu(open);
}

void ReleaseMenuInput() {
    // A reference to the controller's own pointer, so setting it to null below makes a second call
    // skip the bit clearing.
    std::uint16_t*& locked = Controller().lockedPadControls;
    if (locked != nullptr) {
        *locked = static_cast<std::uint16_t>(*locked & ~kHubControlBit);
        // The game's current control word may be another one than the word that was locked, so the
        // bit is cleared in both.
        if (std::uint16_t* word = Ports().gameControlWord()) {
            *word = static_cast<std::uint16_t>(*word & ~kHubControlBit);
        }
        locked = nullptr;
    }
    Controller().inputReleasePending = false;
    // The modules are told even when no control word was locked. Unlike NotifyMenuState, this path
    // does not notify the engine.
    for (std::size_t i = 0; i < pluginApis.size(); ++i) {
        const PluginApiV1& api = LiveApi(i);
        if (api.menu != nullptr) api.menu(0);
    }
    hubMenuOpen = false;
}

int GetActiveWeaponIndex() {
    // Overwrites the shared weaponStates table, so the answer is current and not that of the last
    // selection.
    RefreshWeaponStates();
    return LowestEquippedIndex();
}

bool EquipWeaponIndex(int index) { return SelectWeapon(index, false); }

bool IsSelectingWeapon() { return selectingWeapon; }

}  // namespace ombrix

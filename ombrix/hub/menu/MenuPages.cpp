/*
 * Turns the menu's state and the settings block into a page of text rows, used both for drawing
 * and for hit-testing. BuildPage clears the caller's view, copies selection, hover and pointer
 * into it, then adds the current page's rows in order. That order is a contract with HandleInput,
 * which acts on row numbers, so a row added or moved here needs the same change there. Opening the
 * menu resets its navigation state, and the status text is kept in a fixed buffer.
 */
#include <string>

#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/wheel/WheelTables.h"

namespace ombrix {

// With constinit the build fails if a member ever needs construction at run time, which would let
// a status set early be overwritten.
constinit SettingsMenu settingsMenu;

// Indexed like the block's weapons; the weapon list's row numbers follow the same order.
const std::array<const char*, kWeaponCount> kMenuWeaponNames = {
    "Lumvex",         "VorthenGun",    "Lumvex Mark II",      "Scorvane",       "Zimble Bomb",
    "Vardel of Fire", "Vardel of Ice", "Vardel of Lightning", "Vardel of Wind", "Quelloth Servant"};

namespace {

constexpr const char* kUsingShared = "Using shared settings. Select CUSTOM above to edit.";

const char* OnOff(std::uint8_t flag) { return flag ? "ON" : "OFF"; }
const char* CustomGlobal(std::uint8_t custom) { return custom ? "CUSTOM" : "GLOBAL"; }
std::string Percent(std::uint32_t value) { return std::to_string(value) + "%"; }

// Rows are written into the strings of the view's earlier frames, which keep their capacity.
void Add(MenuPageView& view, std::string_view label, std::string_view value, std::string_view description,
         bool enabled = true) {
    // Rows beyond the array's size are dropped, so rowCount stays a valid bound for the readers.
    if (view.rowCount >= kMenuMaxRows) return;
    MenuRow& row = view.rows[view.rowCount++];
    // The text is copied here, so callers may pass temporaries such as the result of
    // KeyDisplayName.
    row.label.assign(label);
    row.value.assign(value);
    row.description.assign(description);
    row.enabled = enabled;
}

// The view back to its start without giving up its strings' storage.
void ClearView(MenuPageView& view) {
    view.heading.clear();
    view.footer.clear();
    view.statusLine.clear();
    // All rows are cleared, not only those in use, so a short page keeps no text or disabled flag
    // from a longer one.
    for (MenuRow& row : view.rows) {
        row.label.clear();
        row.value.clear();
        row.description.clear();
        row.enabled = true;
    }
    view.rowCount = 0;
}

// The weapon page is not handled here, because BuildPage forms that heading from the weapon's
// name.
const char* ResetHeading(std::uint32_t returnPage) {
    switch (returnPage) {
        case kPageRoot: return "Reset all settings?";
        case kPageAmmo: return "Reset ammunition?";
        case kPageControls: return "Reset controls?";
        default: return "Reset audio?";
    }
}

}  // namespace

// Leaves the menu itself unchanged, so it can be called for drawing and again inside HandleInput
// in the same frame. The selection is copied without a range check; HandleInput checks it before
// acting on a row.
void SettingsMenu::BuildPage(MenuPageView& view, const HubSettings& block, float screenWidth,
                             float screenHeight) const {
    ClearView(view);
    view.screenWidth = screenWidth;
    view.screenHeight = screenHeight;
    view.selection = selection;
    view.hover = hover;
    view.pointerX = pointerX;
    view.pointerY = pointerY;
    view.showPointer = true;
    view.footer = kMenuDefaultFooter;
    // A message, such as the one for a reserved key, hides the lasting status until a page change
    // or a new opening clears it.
    view.statusLine.assign(message.empty() ? Status() : std::string_view(message));

    switch (page) {
        case kPageRoot:
            view.heading = "Settings";
            Add(view, "Ammunition", ">", "Shared ammo settings and individual weapon overrides.");
            Add(view, "Controls", KeyDisplayName(block.wheelKey), "Weapon-wheel shortcut and vertical pointer direction.");
            Add(view, "Audio", ">", "Weapon sounds and Zimble Bomb music volume.");
            Add(view, "Reset all settings", ">", "Restore defaults. Your ammo and equipped weapon stay the same.");
            break;
        case kPageAmmo: {
            view.heading = "Ammunition";
            unsigned custom = 0;
            // Each comparison adds 0 or 1, so three overriding weapons show "3 CUSTOM".
            for (const WeaponAmmoRule& rule : block.weapons) custom += rule.custom == 1;
            Add(view, "Infinite ammo", OnOff(block.infiniteReserve), "Unlimited reserves. Magazines still need reloading.");
            Add(view, "Infinite magazine", OnOff(block.infiniteMagazine),
                "Skip reloads. Finite ammo still runs out. Bomb windups remain.");
            Add(view, "Per-weapon rules", std::to_string(custom) + " CUSTOM", "Change ammo settings for individual weapons.");
            Add(view, "Reset ammo rules", ">", "Restore infinite reserves and normal magazines. Clear all overrides.");
            break;
        }
        case kPageWeaponList:
            view.heading = "Per-weapon rules";
            for (std::size_t i = 0; i < kWeaponCount; ++i) {
                // The view needs room for kWeaponCount rows, otherwise Add would drop the last
                // weapons.
                Add(view, kMenuWeaponNames[i], CustomGlobal(block.weapons[i].custom), "Open this weapon's ammo settings.");
            }
            break;
        case kPageWeapon: {
            // An index out of range falls back to weapon 0, as it does in HandleInput, so the page
            // shown and the rule edited agree.
            const std::uint32_t w = weapon < kWeaponCount ? weapon : 0;
            const WeaponAmmoRule& rule = block.weapons[w];
            const bool custom = rule.custom == 1;
            view.heading = kMenuWeaponNames[w];
            Add(view, "Ammo rules", CustomGlobal(rule.custom),
                "GLOBAL uses shared settings. CUSTOM applies to this weapon only.");
            // While the weapon follows the shared settings, the row shows the shared value, which
            // is the one in force, and is disabled so that HandleInput refuses to edit it.
            Add(view, "Infinite ammo", OnOff(custom ? rule.infiniteReserve : block.infiniteReserve),
                custom ? "Unlimited reserves for this weapon." : kUsingShared, custom);
            // Without this row the reset row moves up from 3 to 2; WeaponResetRow and IsToggleRow
            // in the input code rely on that.
            if (w != kZimbleBombIndex) {
                Add(view, "Infinite magazine", OnOff(custom ? rule.infiniteMagazine : block.infiniteMagazine),
                    custom ? "Skip reloads. Finite ammo still runs out." : kUsingShared, custom);
            }
            Add(view, "Reset this weapon", ">", "Use shared ammo settings again. Current ammo is preserved.");
            break;
        }
        case kPageControls:
            view.heading = "Controls";
            Add(view, "Weapon-wheel shortcut", KeyDisplayName(block.wheelKey),
                "Press Enter, then a new key. Type ombrixwepons to open settings.");
            Add(view, "Invert vertical pointer", OnOff(block.invertY), "Reverse vertical mouse movement in both menus.");
            // The key is named in fixed text, so a new default wheel key has to be entered here
            // too.
            Add(view, "Reset controls", ">", "Restore F9 and normal vertical pointer movement.");
            break;
        case kPageAudio:
            view.heading = "Audio";
            view.footer = "UP/DOWN: SELECT   LEFT/RIGHT: VOLUME   ESC: BACK";
            Add(view, "Weapon effects", Percent(block.soundPercent),
                "Gunshots, reloads and bomb effects. Click the bar to set volume.");
            Add(view, "Zimble Bomb music", Percent(block.zimbleMusicPercent), "Music from active bombs. Set to 0% to mute.");
            Add(view, "Reset audio", ">", "Restore both volume levels to 100%.");
            break;
        case kPageReset:
            // Weapon 3 gives "Reset Scorvane?".
            view.heading = returnPage == kPageWeapon
                               ? std::string("Reset ") + kMenuWeaponNames[weapon < kWeaponCount ? weapon : 0] + "?"
                               : ResetHeading(returnPage);
            // Cancel is row 0, the row goTo selects, so a second Enter after opening this page
            // changes nothing.
            Add(view, "Cancel", "<", "Go back without changing anything.");
            Add(view, "Restore defaults", ">", "Reset these preferences. Ammo and equipped weapons stay the same.");
            break;
        case kPageKeyCapture:
            view.heading = "Press a new key";
            view.footer = "PRESS A KEY TO BIND   ESC: CANCEL";
            // The row is for information only: HandleInput leaves the capture page before it looks
            // at rows.
            Add(view, "Current wheel key", KeyDisplayName(block.wheelKey),
                "Release held keys, then press a new key. Menu keys are reserved.", false);
            break;
        case kPageKeyConflict:
            view.heading = "Key already in use";
            // The harmless choice comes first and is preselected; the description names the
            // conflicting control found during capture.
            Add(view, "Choose a different key", "BACK", conflictText);
            Add(view, "Use " + KeyDisplayName(pendingKey) + " anyway", ">",
                "This key may trigger its GTA action when opening the wheel.");
            break;
        default:
            break;
    }
}

// A 1920 by 1080 screen puts the pointer at 960, 540.
void SettingsMenu::Open(float screenWidth, float screenHeight) { OpenAt(screenWidth * 0.5f, screenHeight * 0.5f); }

// The point is taken as given; HandleInput limits it to the screen at the next pointer movement.
// The release wait is cleared because the menu may have been closed in the middle of a key
// capture.
void SettingsMenu::OpenAt(float x, float y) {
    pointerX = x;
    pointerY = y;
    page = kPageRoot;
    selection = 0;
    hover = -1;
    message.clear();
    waitForRelease = false;
}

// StatusText copies at most 159 bytes and leaves the rest zero, so Status can read the buffer as a
// terminated string.
void SettingsMenu::SetStatus(std::string_view text) { status = StatusText(text); }

}  // namespace ombrix

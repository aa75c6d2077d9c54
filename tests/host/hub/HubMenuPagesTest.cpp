/*
 * Checks the text side of the settings menu: a menu state and a settings block are turned into a
 * page view whose headings, rows, values and status line are compared. Most tests set the state
 * directly instead of sending input. The last tests cover display names of keys, their translation
 * into the game's own key codes, and the search for a control already using a key. That search
 * needs the translation first, since the game's table holds its own codes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ombrix/hub/menu/KeyNames.h"
#include "ombrix/hub/menu/SettingsMenu.h"

using namespace ombrix;

namespace {

MenuPageView Build(const SettingsMenu& menu, const HubSettings& block = HubSettings{}) {
    MenuPageView view;
    menu.BuildPage(view, block, 1280, 720);
    return view;
}

// Sets the page directly, so the other fields keep their initial values and a test must fill in
// those its page reads, such as the weapon.
SettingsMenu OnPage(std::uint32_t page) {
    SettingsMenu menu;
    menu.page = page;
    return menu;
}

std::vector<std::string> Values(const MenuPageView& view) {
    std::vector<std::string> values;
    // Reads no further than rowCount, which alone tells how many of the view's rows belong to the
    // page.
    for (std::uint32_t i = 0; i < view.rowCount; ++i) values.push_back(view.rows[i].value);
    return values;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(MenuPages, DefaultsOnEveryTopLevelPage) {
    const MenuPageView root = Build(OnPage(kPageRoot));
    EXPECT_EQ(root.heading, "Settings");
    EXPECT_EQ(root.rowCount, 4u);
    // The controls row shows the current wheel key instead of ">", so the binding is visible
    // before that page is opened.
    EXPECT_EQ(Values(root), (Strings{">", "F9", ">", ">"}));
    EXPECT_EQ(root.rows[3].description, "Restore defaults. Your ammo and equipped weapon stay the same.");
    EXPECT_EQ(root.footer, "ARROWS: SELECT / CHANGE   ENTER: SELECT   ESC: BACK");
    EXPECT_EQ(root.statusLine, "Changes save automatically");
    EXPECT_TRUE(root.showPointer);

    EXPECT_EQ(Values(Build(OnPage(kPageAmmo))), (Strings{"ON", "OFF", "0 CUSTOM", ">"}));
    EXPECT_EQ(Values(Build(OnPage(kPageControls))), (Strings{"F9", "OFF", ">"}));
    const MenuPageView audio = Build(OnPage(kPageAudio));
    EXPECT_EQ(Values(audio), (Strings{"100%", "100%", ">"}));
    EXPECT_EQ(audio.footer, "UP/DOWN: SELECT   LEFT/RIGHT: VOLUME   ESC: BACK");

    HubSettings block;
    // Two custom weapons make the list show CUSTOM on their rows and the ammunition page count "2
    // CUSTOM".
    block.weapons[3].custom = 1;
    block.weapons[7].custom = 1;
    const MenuPageView list = Build(OnPage(kPageWeaponList), block);
    EXPECT_EQ(list.rowCount, 10u);
    EXPECT_EQ(list.rows[9].label, "Quelloth Servant");
    EXPECT_EQ(list.rows[3].value, "CUSTOM");
    EXPECT_EQ(list.rows[4].value, "GLOBAL");
    EXPECT_EQ(Build(OnPage(kPageAmmo), block).rows[2].value, "2 CUSTOM");

    // An unknown page number gives a page without rows instead of failing.
    EXPECT_EQ(Build(OnPage(42)).rowCount, 0u);
}

TEST(MenuPages, WeaponPageShowsTheRuleInForce) {
    HubSettings block;
    block.infiniteMagazine = 1;
    block.weapons[1] = {0, 0, 0};  // stored, not in force
    SettingsMenu menu = OnPage(kPageWeapon);
    menu.weapon = 1;
    MenuPageView view = Build(menu, block);
    EXPECT_EQ(view.heading, "VorthenGun");
    // While the weapon is GLOBAL the page shows the shared flags, here ON and ON, although both of
    // its own are 0. The two rows are disabled, since editing them would have no effect on the
    // rule in force.
    EXPECT_EQ(Values(view), (Strings{"GLOBAL", "ON", "ON", ">"}));
    EXPECT_FALSE(view.rows[1].enabled);
    EXPECT_FALSE(view.rows[2].enabled);
    EXPECT_EQ(view.rows[1].description, "Using shared settings. Select CUSTOM above to edit.");
    EXPECT_TRUE(view.rows[3].enabled);

    // Setting this one flag brings the weapon's own zeros into force, so both values turn OFF and
    // the rows can be edited.
    block.weapons[1].custom = 1;
    view = Build(menu, block);
    EXPECT_EQ(Values(view), (Strings{"CUSTOM", "OFF", "OFF", ">"}));
    EXPECT_TRUE(view.rows[2].enabled);
    EXPECT_EQ(view.rows[2].description, "Skip reloads. Finite ammo still runs out.");

    // This weapon has a single ammunition row, which moves its reset up to row 2.
    menu.weapon = 4;
    view = Build(menu, block);
    EXPECT_EQ(view.rowCount, 3u);
    EXPECT_EQ(view.rows[1].label, "Infinite ammo");
    EXPECT_EQ(view.rows[2].label, "Reset this weapon");
}

TEST(MenuPages, ResetCaptureAndConflictPages) {
    SettingsMenu menu = OnPage(kPageReset);
    // The return page decides the heading. For page 3 the name of the chosen weapon is put in, so
    // the weapon is set before the loop.
    const std::pair<std::uint32_t, const char*> headings[] = {
        {0, "Reset all settings?"}, {1, "Reset ammunition?"}, {3, "Reset Lumvex Mark II?"},
        {4, "Reset controls?"},     {5, "Reset audio?"}};
    menu.weapon = 2;
    for (auto [from, heading] : headings) {
        menu.returnPage = from;
        EXPECT_EQ(Build(menu).heading, heading);
    }
    // Cancel comes first and confirm second, so a page that opens on row 0 does not reset by a
    // careless Enter.
    EXPECT_EQ(Values(Build(menu)), (Strings{"<", ">"}));

    menu.page = kPageKeyCapture;
    MenuPageView capture = Build(menu);
    EXPECT_EQ(capture.footer, "PRESS A KEY TO BIND   ESC: CANCEL");
    EXPECT_FALSE(capture.rows[0].enabled);
    // A refusal message takes the place of the status line while the page itself stays the same.
    menu.message = kMenuReservedKeyMessage;
    EXPECT_EQ(Build(menu).statusLine, kMenuReservedKeyMessage);

    menu.page = kPageKeyConflict;
    menu.pendingKey = 'Q';
    // The text found by the conflict check is shown as the description of row 0, and the pending
    // key is named in the label of row 1.
    menu.conflictText = "Assigned GTA control: PED FIRE WEAPON";
    const MenuPageView conflict = Build(menu);
    EXPECT_EQ(conflict.rows[0].description, "Assigned GTA control: PED FIRE WEAPON");
    EXPECT_EQ(conflict.rows[1].label, "Use Q anyway");
}

TEST(MenuPages, OpeningAtAPointStartsAfreshButKeepsTheStatusLine) {
    SettingsMenu menu;
    // Each field gets a value other than its initial one, so a field that opening forgets to reset
    // would be noticed.
    menu.page = kPageKeyConflict;
    menu.selection = 4;
    menu.hover = 2;
    menu.message = "old message";
    menu.waitForRelease = true;
    menu.SetStatus("Saved automatically");
    menu.OpenAt(100, 50);
    EXPECT_EQ(menu.page, kPageRoot);
    EXPECT_EQ(menu.selection, 0u);
    EXPECT_EQ(menu.hover, -1);
    EXPECT_TRUE(menu.message.empty());
    EXPECT_FALSE(menu.waitForRelease);
    EXPECT_EQ(menu.pointerX, 100);
    EXPECT_EQ(menu.pointerY, 50);
    EXPECT_EQ(Build(menu).statusLine, "Saved automatically");
}

TEST(MenuPages, StatusLineIsCutToItsStorageAndGivesWayToAMessage) {
    SettingsMenu menu;
    EXPECT_EQ(Build(menu).statusLine, "Changes save automatically");
    const std::string longText(500, 'x');
    menu.SetStatus(longText);
    // One place of the fixed storage is kept for the terminating zero, so a text of 500 characters
    // keeps its first size - 1.
    EXPECT_EQ(menu.Status(), longText.substr(0, menu.status.size() - 1));
    menu.message = kMenuReservedKeyMessage;
    // The message takes precedence, but the stored status is not what is being replaced.
    EXPECT_EQ(Build(menu).statusLine, kMenuReservedKeyMessage);
}

TEST(KeyNames, DisplayNames) {
    EXPECT_EQ(KeyDisplayName('Q'), "Q");
    EXPECT_EQ(KeyDisplayName('7'), "7");
    // Function keys count up from 112 for F1, so 120 is F9 and 135 is F24.
    EXPECT_EQ(KeyDisplayName(120), "F9");
    EXPECT_EQ(KeyDisplayName(135), "F24");
    EXPECT_EQ(KeyDisplayName(226), "KEY 226");
    // The name source is a global. An empty answer from it leads to the numbered form, as for key
    // 45.
    keyNameSource = [](std::uint32_t vk) { return vk == 36 ? std::string("Home") : std::string(); };
    EXPECT_EQ(KeyDisplayName(36), "Home");
    EXPECT_EQ(KeyDisplayName(45), "KEY 45");
    // Restored so that later tests in the same process do not get names from this lambda.
    keyNameSource = nullptr;
}

TEST(KeyNames, GameKeyCodes) {
    // Letters and digits keep their values and F1 to F12 become 1001 to 1012. The number pad
    // cannot use one offset: 101 becomes 1032 but 102 becomes 1034, because Num Lock, 144, takes
    // 1033 in between, and 96 follows at the end with 1038.
    const std::pair<std::uint32_t, std::uint32_t> codes[] = {
        {'A', 'A'}, {'5', '5'}, {112, 1001}, {123, 1012}, {45, 1013}, {35, 1016}, {34, 1018}, {39, 1022},
        {111, 1023}, {110, 1027}, {97, 1028}, {101, 1032}, {144, 1033}, {102, 1034}, {105, 1037}, {96, 1038},
        {145, 1040}, {19, 1041}, {20, 1044}};
    for (auto [vk, code] : codes) EXPECT_EQ(GameKeyCode(vk, nullptr), code) << vk;
    // Keys outside the fixed table are translated by the callback. The top bit of its answer is
    // dropped, so 0x8000003B gives 0x3B; without a callback the result is 0, meaning no code.
    EXPECT_EQ(GameKeyCode(186, [](std::uint32_t) { return 0x8000003Bu; }), 0x3Bu);
    EXPECT_EQ(GameKeyCode(186, nullptr), 0u);
    EXPECT_EQ(GameKeyCode(124, [](std::uint32_t) { return 0u; }), 0u);  // F13: no code
}

TEST(KeyNames, ConflictsFoundInTheGamesTables) {
    std::vector<std::uint8_t> bindings(kGameControlActions * kGameControlStride, 0);
    std::vector<char> names(kGameControlActions * kGameControlNameBytes, 0);
    // An entry is 8 bytes with the key code in the first 4. The copy pads a short name with zeros
    // but adds no terminator to one that fills its field.
    auto bind = [&](std::uint32_t action, std::uint32_t entry, std::uint32_t code, const char* name) {
        std::memcpy(&bindings[action * kGameControlStride + entry * 8], &code, 4);
        std::strncpy(&names[action * kGameControlNameBytes], name, kGameControlNameBytes);
    };
    bind(3, 1, 'q', "PED_CYCLE_WEAPON_LEFT");  // lower case as the game may store it
    bind(10, 0, 1019, "GO_FORWARD");
    // Q is bound twice on purpose: the search reports the lower action, 3, and not this one.
    bind(20, 1, 'Q', "LATER_ACTION");
    // 1005 is the game's code for F5, key 116. With no name to show, the general sentence is
    // expected.
    bind(30, 0, 1005, "");
    std::memcpy(&bindings[40 * kGameControlStride + 4], "\x47\0\0\0", 4);  // beyond the key code: not a binding
    std::string fullName(40, 'X');
    bind(50, 0, '7', "");
    // Forty characters without a terminating zero: the name has to be read by its field width, or
    // reading would run on past it.
    std::memcpy(&names[50 * kGameControlNameBytes], fullName.data(), 40);
    const GameControlTables tables{bindings.data(), names.data(), nullptr};
    // Underscores in the stored name become spaces, and the lower-case q in the table matches the
    // upper-case key.
    EXPECT_EQ(FindControlForKey(tables, 'Q'), "Assigned GTA control: PED CYCLE WEAPON LEFT");
    EXPECT_EQ(FindControlForKey(tables, 38), "Assigned GTA control: GO FORWARD");
    EXPECT_EQ(FindControlForKey(tables, 116), "This key is assigned to a GTA control.");
    EXPECT_EQ(FindControlForKey(tables, '7'), "Assigned GTA control: " + fullName);
    EXPECT_EQ(FindControlForKey(tables, 'G'), "");
    EXPECT_EQ(FindControlForKey(tables, 226), "");  // no game code
}

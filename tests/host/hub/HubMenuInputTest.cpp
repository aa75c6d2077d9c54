/*
 * Feeds the settings menu made-up input frames and checks the page, selection, settings and result
 * that follow. A driver keeps one menu and one settings block, and each run hands both to the
 * input handler for a single frame. State carries over from frame to frame, so the order of
 * presses matters, and several tests set page or selection directly to skip the walk there.
 * Covered are going back, moving, toggles, volumes, the pointer, key capture and resets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/overlay/MenuLayout.h"

using namespace ombrix;

namespace {

// Windows virtual-key codes, mouse buttons included. They are used directly as indexes into the
// pressed and down arrays of a snapshot.
constexpr std::uint8_t kClick = 1, kRightClick = 2, kEnter = 13, kEscape = 27, kSpace = 32, kEnd = 35, kHome = 36,
                       kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A key in the first list went down in this frame, so it is marked as held as well; one in the
// second list is merely still held. Key capture depends on that difference.
MenuInputSnapshot Frame(std::initializer_list<std::uint8_t> pressed = {}, std::initializer_list<std::uint8_t> down = {}) {
    MenuInputSnapshot in;
    in.screenWidth = 1280;
    in.screenHeight = 720;
    for (std::uint8_t k : pressed) in.pressed[k] = in.down[k] = 1;
    for (std::uint8_t k : down) in.down[k] = 1;
    return in;
}

// An empty text is the answer for a key that is free to use.
std::string NoConflict(std::uint32_t) { return {}; }

struct MenuDriver {
    SettingsMenu menu;
    HubSettings block;
    KeyCheck keyCheck = &NoConflict;
    // The same result object goes into each call, so the handler has to set it afresh; otherwise a
    // change reported once would still show in the next frame.
    MenuInputResult last;

    MenuDriver() { menu.Open(1280, 720); }
    MenuInputResult Press(std::initializer_list<std::uint8_t> keys) { return Run(Frame(keys)); }
    MenuInputResult Run(const MenuInputSnapshot& in) {
        menu.HandleInput(last, in, block, keyCheck);
        return last;
    }
    // Moves the pointer onto the middle of a row (1280 x 720: scale 1).
    void PointAtRow(std::uint32_t row, float x = 300) {
        // Pointer input is relative, so the distance from the current position is sent. Row 2 is
        // at 45 + 76 + 64 + 15 = 200: panel top, offset of the first row, two rows, half a row.
        // The default x of 300 lies left of the volume bars.
        MenuInputSnapshot in = Frame();
        in.pointerDx = x - menu.pointerX;
        in.pointerDy = 45 + 76 + 32.0f * row + 15 - menu.pointerY;
        Run(in);
    }
    // Takes two frames: the first moves the pointer onto the row, the second carries the click
    // together with the extra keys.
    MenuInputResult ClickAt(float x, std::uint32_t row, std::initializer_list<std::uint8_t> also = {}) {
        PointAtRow(row, x);
        MenuInputSnapshot in = Frame(also);
        in.pressed[kClick] = 1;
        return Run(in);
    }
    // Sends one frame per key, because keys put into one frame would be handled together.
    void Walk(std::initializer_list<std::uint8_t> keys) {
        for (std::uint8_t k : keys) Press({k});
    }
};

}  // namespace

TEST(MenuInput, BackStepsOutPageByPage) {
    struct Case {
        std::uint32_t page, weapon, returnPage;
        std::uint32_t toPage, toSelection;
        bool close;
    };
    // Leaving a page selects the row that led to it: the weapon list goes back to row 2 of the
    // ammunition page, and weapon 7 to row 7 of the list. The reset page uses the stored return
    // page, and the root page asks to close.
    const Case cases[] = {
        {kPageRoot, 0, 0, kPageRoot, 0, true},       {kPageAudio, 0, 0, kPageRoot, 0, false},
        {kPageAmmo, 0, 0, kPageRoot, 0, false},      {kPageWeaponList, 0, 0, kPageAmmo, 2, false},
        {kPageWeapon, 7, 0, kPageWeaponList, 7, false}, {kPageReset, 0, kPageAudio, kPageAudio, 0, false},
        {kPageKeyCapture, 0, 0, kPageControls, 0, false}, {kPageKeyConflict, 0, 0, kPageControls, 0, false},
    };
    for (std::uint8_t back : {kEscape, kRightClick}) {
        for (const Case& c : cases) {
            MenuDriver d;
            d.menu.page = c.page;
            d.menu.weapon = c.weapon;
            d.menu.returnPage = c.returnPage;
            d.menu.selection = 2;
            // A leftover message and a pending wait are planted so that the test can see them
            // being cleared.
            d.menu.message = "old";
            d.menu.waitForRelease = true;
            const MenuInputResult r = d.Press({back});
            EXPECT_EQ(r.close, c.close) << c.page;
            EXPECT_EQ(d.menu.page, c.toPage) << c.page;
            if (!c.close) {
                EXPECT_EQ(d.menu.selection, c.toSelection) << c.page;
                EXPECT_EQ(d.menu.message, "") << c.page;
            }
            // Going back works even while the capture is still waiting for keys to be released,
            // and it ends that wait.
            if (c.page == kPageKeyCapture) { EXPECT_FALSE(d.menu.waitForRelease); }
        }
    }
}

TEST(MenuInput, NavigationWrapsAndTheWheelScrolls) {
    MenuDriver d;
    d.Press({kUp});
    EXPECT_EQ(d.menu.selection, 3u);
    d.Press({kDown});
    EXPECT_EQ(d.menu.selection, 0u);
    MenuInputSnapshot wheel = Frame();
    // A negative wheel step moves up, so from row 0 it wraps to row 3, the last of the four.
    wheel.wheel = -1;
    d.Run(wheel);
    EXPECT_EQ(d.menu.selection, 3u);
    d.Press({kDown, kUp});  // both: no step
    EXPECT_EQ(d.menu.selection, 3u);

    // Root row 0 opens the ammunition page; its row 2 the list; a list row that weapon.
    d.menu.selection = 0;
    // Enter opens the ammunition page, two steps down reach row 2, and Space opens the list. Three
    // more steps reach weapon 3, whose page then starts at row 0.
    d.Walk({kEnter, kDown, kDown, kSpace, kDown, kDown, kDown, kEnter});
    EXPECT_EQ(d.menu.page, kPageWeapon);
    EXPECT_EQ(d.menu.weapon, 3u);
    EXPECT_EQ(d.menu.selection, 0u);
}

TEST(MenuInput, TogglesRespondToEnterAndTheSideKeysOnlyOnToggleRows) {
    MenuDriver d;
    d.menu.page = kPageAmmo;
    // Infinite reserve is on by default. Left and Right set a fixed state, so repeating one
    // reports no change and causes no needless save, while Enter and Space flip the value.
    EXPECT_TRUE(d.Press({kLeft}).changed);  // Left clears
    EXPECT_EQ(d.block.infiniteReserve, 0);
    EXPECT_FALSE(d.Press({kLeft}).changed);  // already clear
    EXPECT_TRUE(d.Press({kEnter}).changed);  // Enter flips
    EXPECT_EQ(d.block.infiniteReserve, 1);
    EXPECT_FALSE(d.Press({kRight}).changed);
    // Row 2 opens the weapon list with Enter or Space; the side keys must not open pages.
    d.menu.selection = 2;
    d.Press({kRight});  // not a toggle row: nothing
    EXPECT_EQ(d.menu.page, kPageAmmo);

    d.menu.page = kPageControls;
    d.menu.selection = 1;
    EXPECT_TRUE(d.Press({kSpace}).changed);
    EXPECT_EQ(d.block.invertY, 1);
}

TEST(MenuInput, CustomRulesStartFromTheSharedOnesAndKeepTheirFlags) {
    MenuDriver d;
    d.block.infiniteReserve = 0;
    d.block.infiniteMagazine = 1;
    // The fields are custom, infinite reserve and infinite magazine. Both stored flags differ from
    // the shared ones, so the copy made on switching to CUSTOM is visible: {0, 1, 0} becomes {1,
    // 0, 1}.
    d.block.weapons[6] = {0, 1, 0};
    d.menu.page = kPageWeapon;
    d.menu.weapon = 6;
    d.Press({kDown});  // rows 1 and 2 are disabled while GLOBAL
    EXPECT_FALSE(d.Press({kEnter}).changed);
    d.menu.selection = 0;
    EXPECT_TRUE(d.Press({kEnter}).changed);
    EXPECT_EQ(d.block.weapons[6], (WeaponAmmoRule{1, 0, 1}));
    d.menu.selection = 2;
    EXPECT_TRUE(d.Press({kLeft}).changed);
    EXPECT_EQ(d.block.weapons[6].infiniteMagazine, 0);
    d.menu.selection = 0;
    EXPECT_TRUE(d.Press({kLeft}).changed);  // back to GLOBAL: its own flags stay stored
    EXPECT_EQ(d.block.weapons[6], (WeaponAmmoRule{0, 0, 0}));

    // The Zimble Bomb's reset row is its third.
    d.menu.weapon = 4;
    // This weapon's page has three rows instead of four, so a fixed row number for the reset would
    // miss it.
    d.menu.selection = 2;
    d.Press({kEnter});
    EXPECT_EQ(d.menu.page, kPageReset);
    EXPECT_EQ(d.menu.returnPage, kPageWeapon);
}

TEST(MenuInput, VolumeRowsStepClickAndJump) {
    MenuDriver d;
    d.menu.page = kPageAudio;
    struct Step {
        std::initializer_list<std::uint8_t> keys;
        int wheel;
        std::uint32_t value;
        bool changed;
    };
    // A step is 5 percent and stops at 0 and 100, where nothing is reported as changed. Turning
    // the wheel by +1 lowers the volume, the opposite of what the sign suggests. End and Home
    // together leave 0 as it is, and Enter and Space do nothing on a volume row.
    const Step steps[] = {
        {{kLeft}, 0, 95, true},  {{}, +1, 90, true},   {{}, -1, 95, true},     {{kRight}, 0, 100, true},
        {{kRight}, 0, 100, false}, {{kHome}, 0, 0, true}, {{kLeft}, 0, 0, false}, {{kEnd, kHome}, 0, 0, false},
        {{kEnd}, 0, 100, true},  {{kEnter}, 0, 100, false}, {{kSpace}, 0, 100, false},
    };
    for (const Step& s : steps) {
        MenuInputSnapshot in = Frame(s.keys);
        in.wheel = s.wheel;
        const MenuInputResult r = d.Run(in);
        EXPECT_EQ(d.block.soundPercent, s.value);
        EXPECT_EQ(r.changed, s.changed);
        EXPECT_EQ(d.menu.selection, 0u);  // the wheel never moves the selection here
    }

    // The bar spans 116 pixels from 448 (panel 24 + 560 - 136) at scale 1.
    const std::pair<float, std::uint32_t> clicks[] = {{448, 0}, {448 + 58, 50}, {448 + 116, 100}, {570, 100},
                                                      {448 + 3, 5}, {448 + 2.7f, 0}};
    // Clicks are rounded to the nearest 5 percent: 3 of 116 pixels is 2.6 percent and gives 5,
    // while 2.7 pixels is 2.3 percent and gives 0. At 570 the click is past the bar's end at 564
    // and counts as 100.
    for (auto [x, value] : clicks) {
        d.ClickAt(x, 1);
        EXPECT_EQ(d.block.zimbleMusicPercent, value) << x;
    }
    // A click left of the bar changes nothing, and the arrow keys of that frame are not added.
    d.block.zimbleMusicPercent = 40;
    // Had Right been applied as well, the value would read 45.
    EXPECT_FALSE(d.ClickAt(300, 1, {kRight}).changed);
    EXPECT_EQ(d.block.zimbleMusicPercent, 40u);
    // A click beside every row does nothing at all.
    d.PointAtRow(9);
    // Row 9 would lie at y = 424, far below the three rows of this page. The click uses up the
    // frame, so the Right key in it has no effect either.
    MenuInputSnapshot beside = Frame({kRight});
    beside.pressed[kClick] = 1;
    EXPECT_FALSE(d.Run(beside).changed);
    EXPECT_EQ(d.menu.hover, -1);
}

TEST(MenuInput, PointerHoverSelectsAndClicksActivate) {
    MenuDriver d;
    EXPECT_FLOAT_EQ(d.menu.pointerX, 640);
    d.PointAtRow(2);
    EXPECT_EQ(d.menu.hover, 2);
    EXPECT_EQ(d.menu.selection, 2u);
    // The selection follows the pointer when it moves, not while it rests, so a resting pointer
    // does not undo what the keys selected.
    d.menu.selection = 0;
    d.Press({});  // no movement: the hover stays, the selection with it stays put
    EXPECT_EQ(d.menu.selection, 0u);
    d.ClickAt(300, 1);
    EXPECT_EQ(d.menu.page, kPageControls);

    // The pointer stays on the screen, and does not move on input that is not finite.
    MenuInputSnapshot far = Frame();
    // Each axis is limited on its own, to 0 on the left and to height minus one, 719, at the
    // bottom.
    far.pointerDx = -5000;
    far.pointerDy = 5000;
    d.Run(far);
    EXPECT_EQ(d.menu.pointerX, 0);
    EXPECT_EQ(d.menu.pointerY, 719);
    far.pointerDx = std::numeric_limits<float>::quiet_NaN();
    far.pointerDy = 10;
    d.Run(far);
    EXPECT_EQ(d.menu.pointerY, 719);

    // With no usable screen nothing is hovered, but the keys still work.
    MenuInputSnapshot none = Frame({kDown});
    // Zero width leaves no layout to test the pointer against, whereas the Down key needs none and
    // still moves from row 0 to row 1.
    none.screenWidth = 0;
    d.menu.selection = 0;
    d.Run(none);
    EXPECT_EQ(d.menu.hover, -1);
    EXPECT_EQ(d.menu.selection, 1u);
}

TEST(MenuInput, KeyCaptureWaitsRefusesAndChecksConflicts) {
    MenuDriver d;
    // Collects the keys handed to the conflict check, to show that refused keys never get that
    // far.
    std::vector<std::uint32_t> checked;
    d.keyCheck = [&](std::uint32_t vk) {
        checked.push_back(vk);
        return vk == 'Q' ? std::string("Assigned GTA control: PED CYCLE WEAPON LEFT") : std::string();
    };
    d.menu.page = kPageControls;
    d.Press({kEnter});
    EXPECT_EQ(d.menu.page, kPageKeyCapture);
    // The Enter that opened the page is still down, so without this wait it would be taken as the
    // new key.
    EXPECT_TRUE(d.menu.waitForRelease);
    d.Run(Frame({}, {kEnter}));  // Enter still held
    EXPECT_TRUE(d.menu.waitForRelease);
    d.Run(Frame({'K'}));  // a press while waiting only ends nothing
    EXPECT_TRUE(d.menu.waitForRelease);
    // The wait ends with a frame in which no key is held; the K pressed before it is not
    // remembered.
    d.Run(Frame());
    EXPECT_FALSE(d.menu.waitForRelease);

    // 118 is F7. Clearing the message before each key proves that every refusal sets it again, and
    // the page stays open for another try.
    for (std::uint8_t refused : {std::uint8_t{kEnter}, std::uint8_t{'R'}, std::uint8_t{118}, std::uint8_t{kClick}}) {
        d.menu.message.clear();
        EXPECT_FALSE(d.Press({refused}).changed);
        EXPECT_EQ(d.menu.page, kPageKeyCapture);
        EXPECT_EQ(d.menu.message, kMenuReservedKeyMessage);
    }
    EXPECT_TRUE(checked.empty());

    // The capture takes the lowest key pressed; F9 is already the wheel key: nothing to save.
    EXPECT_FALSE(d.Press({120, 121}).changed);
    EXPECT_EQ(d.menu.page, kPageControls);
    // Leaving the page also removes the message of the last refusal.
    EXPECT_EQ(d.menu.message, "");

    d.menu.page = kPageKeyCapture;
    EXPECT_FALSE(d.Press({'Q'}).changed);
    EXPECT_EQ(d.menu.page, kPageKeyConflict);
    // The key is parked here and the settings stay untouched until the user confirms it on the
    // conflict page.
    EXPECT_EQ(d.menu.pendingKey, std::uint32_t{'Q'});
    EXPECT_EQ(d.menu.conflictText, "Assigned GTA control: PED CYCLE WEAPON LEFT");
    d.Press({kEnter});  // "Choose a different key"
    EXPECT_EQ(d.menu.page, kPageKeyCapture);
    EXPECT_TRUE(d.menu.waitForRelease);

    // The pending key is still Q, as no other key was captured meanwhile, so confirming with row 1
    // stores it despite the conflict.
    d.menu.page = kPageKeyConflict;
    d.menu.selection = 1;
    EXPECT_TRUE(d.Press({kEnter}).changed);
    EXPECT_EQ(d.block.wheelKey, std::uint32_t{'Q'});
    EXPECT_EQ(d.menu.page, kPageControls);

    d.menu.page = kPageKeyCapture;
    // Choosing a different key had started a new wait; it is ended by hand so that K is captured
    // at once.
    d.menu.waitForRelease = false;
    EXPECT_TRUE(d.Press({'K'}).changed);
    EXPECT_EQ(d.block.wheelKey, std::uint32_t{'K'});
}

TEST(MenuInput, ResetsRestoreTheirSectionAndReportOnlyRealChanges) {
    struct Case {
        std::uint32_t from;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*edit)(HubSettings&);
        bool keepsEdit;  // the edit lies outside the section
    };
    const Case cases[] = {
        {kPageRoot, [](HubSettings& s) { s.wheelKey = 'K'; }, false},
        {kPageAmmo, [](HubSettings& s) { s.weapons[9].custom = 1; }, false},
        {kPageAmmo, [](HubSettings& s) { s.soundPercent = 5; }, true},
        {kPageWeapon, [](HubSettings& s) { s.weapons[2] = {1, 0, 1}; }, false},
        {kPageWeapon, [](HubSettings& s) { s.weapons[3] = {1, 0, 1}; }, true},
        {kPageControls, [](HubSettings& s) { s.invertY = 1; }, false},
        {kPageAudio, [](HubSettings& s) { s.zimbleMusicPercent = 0; }, false},
        {kPageAudio, [](HubSettings& s) { s.infiniteMagazine = 1; }, true},
    };
    for (const Case& c : cases) {
        MenuDriver d;
        c.edit(d.block);
        // A copy taken before the reset allows the whole block to be compared, not just the edited
        // field.
        const HubSettings edited = d.block;
        d.menu.page = kPageReset;
        d.menu.returnPage = c.from;
        // With weapon 2 chosen, an edit to weapon 3 lies outside the section and has to survive.
        d.menu.weapon = 2;
        // Row 1 confirms; row 0, where the page starts, cancels, as the driver further down shows.
        d.menu.selection = 1;
        const MenuInputResult r = d.Press({kEnter});
        // Pressing the confirming row is not enough to report a change: the reset must have
        // altered a value.
        EXPECT_EQ(r.changed, !c.keepsEdit) << c.from;
        EXPECT_TRUE(d.block == (c.keepsEdit ? edited : HubSettings{})) << c.from;
        EXPECT_EQ(d.menu.page, c.from);
    }
    MenuDriver cancel;
    cancel.block.soundPercent = 5;
    cancel.menu.page = kPageReset;
    cancel.menu.returnPage = kPageAudio;
    EXPECT_FALSE(cancel.Press({kEnter}).changed);
    EXPECT_EQ(cancel.block.soundPercent, 5u);
    EXPECT_EQ(cancel.menu.page, kPageAudio);

    // Reset rows lead to the confirmation with their own return page.
    const std::pair<std::uint32_t, std::uint32_t> resetRows[] = {
        {kPageRoot, 3}, {kPageAmmo, 3}, {kPageControls, 2}, {kPageAudio, 2}};
    // The reset is the last row of each of these pages. The weapon page is left out here because
    // its row depends on the weapon.
    for (auto [page, row] : resetRows) {
        MenuDriver d;
        d.menu.page = page;
        d.menu.selection = row;
        d.Press({kEnter});
        EXPECT_EQ(d.menu.page, kPageReset);
        EXPECT_EQ(d.menu.returnPage, page);
    }
}

/*
 * Applies one input snapshot to the settings menu in a fixed order: back, key capture, pointer and
 * hover, selection, and last the action of the selected row. Rows are known only by their number,
 * so the numbers tested here must match the order in which BuildPage adds them. Edits go straight
 * into the settings block and are reported through the result's changed flag, while closing is
 * only requested through its close flag. Moving to another page goes through a shared reset of
 * selection, hover and message.
 */
#include <algorithm>
#include <cmath>

#include "ombrix/hub/menu/SettingsMenu.h"
#include "ombrix/hub/wheel/WheelTables.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kLeftButton = 1, kRightButton = 2, kEnter = 13, kEscape = 27, kSpace = 32, kEnd = 35,
                        kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// The reset row of the weapon page: the Zimble Bomb has no magazine row.
std::uint32_t WeaponResetRow(std::uint32_t weapon) { return weapon == kZimbleBombIndex ? 2 : 3; }

// Names the rows that the left and right keys may change. On the Zimble Bomb's weapon page row 2
// is the reset row, so it must not count as a toggle.
bool IsToggleRow(std::uint32_t page, std::uint32_t row, std::uint32_t weapon) {
    switch (page) {
        case kPageAmmo: return row <= 1;
        case kPageWeapon: return row <= 1 || (row == 2 && weapon != kZimbleBombIndex);
        case kPageControls: return row == 1;
        default: return false;
    }
}

// The page that asked for the reset decides its reach: the root replaces the whole block, the
// other pages only their own fields. An ammunition reset also drops every weapon's override.
void RestoreDefaults(HubSettings& block, std::uint32_t returnPage, std::uint32_t weapon) {
    const HubSettings defaults;
    switch (returnPage) {
        case kPageRoot:
            block = defaults;
            break;
        case kPageAmmo:
            block.infiniteReserve = defaults.infiniteReserve;
            block.infiniteMagazine = defaults.infiniteMagazine;
            block.weapons = defaults.weapons;
            break;
        case kPageWeapon:
            if (weapon < kWeaponCount) block.weapons[weapon] = WeaponAmmoRule{};
            break;
        case kPageControls:
            block.wheelKey = defaults.wheelKey;
            block.invertY = defaults.invertY;
            break;
        case kPageAudio:
            block.soundPercent = defaults.soundPercent;
            block.zimbleMusicPercent = defaults.zimbleMusicPercent;
            break;
        default:
            break;
    }
}

}  // namespace

void SettingsMenu::HandleInput(MenuInputResult& result, const MenuInputSnapshot& in, HubSettings& block,
                               const KeyCheck& keyCheck) {
    // Clearing first keeps a reused result from carrying an earlier frame's flags through the many
    // early returns.
    result = MenuInputResult{};
    auto resetView = [this](std::uint32_t newSelection = 0) {
        selection = newSelection;
        hover = -1;
        message.clear();
    };
    auto goTo = [&](std::uint32_t newPage) {
        page = newPage;
        resetView();
    };

    // Back.
    if (in.pressed[kEscape] || in.pressed[kRightButton]) {
        // Back is handled before anything else and ends the frame, so Escape and the right button
        // can never be captured as the wheel key. Leaving the weapon list selects row 2, the one
        // that led there, and leaving a weapon selects that weapon's row; goTo would select row 0.
        switch (page) {
            case kPageRoot: result.close = true; break;
            case kPageWeaponList: page = kPageAmmo; resetView(2); break;
            case kPageWeapon: page = kPageWeaponList; resetView(weapon); break;
            case kPageReset: goTo(returnPage); break;
            case kPageKeyCapture:
            case kPageKeyConflict:
                goTo(kPageControls);
                waitForRelease = false;
                break;
            default: goTo(kPageRoot); break;
        }
        return;
    }

    // Key capture: first every key up (the Enter that opened the page), then the next press.
    if (page == kPageKeyCapture) {
        // The frame that sees every key up still returns, so a press is accepted on the next call
        // at the earliest.
        if (waitForRelease) {
            if (std::none_of(in.down.begin(), in.down.end(), [](std::uint8_t d) { return d != 0; })) {
                waitForRelease = false;
            }
            return;
        }
        // If several keys are pressed in one frame, the lowest code wins.
        for (std::uint32_t vk = 1; vk <= 254; ++vk) {
            if (!in.pressed[vk]) continue;
            if (!IsAllowedWheelKey(vk)) {
                message = kMenuReservedKeyMessage;
                return;
            }
            const std::string conflict = keyCheck ? keyCheck(vk) : std::string();
            // Choosing the current wheel key again is accepted even if it conflicts, and reports
            // no change.
            if (conflict.empty() || vk == block.wheelKey) {
                result.changed = block.wheelKey != vk;
                block.wheelKey = vk;
                goTo(kPageControls);
            } else {
                // The block keeps its old key until the conflict page confirms the pending one.
                pendingKey = vk;
                conflictText = conflict;
                goTo(kPageKeyConflict);
            }
            return;
        }
        return;
    }

    // Pointer and hover.
    MenuPageView view;
    // Only the row count and the enabled flags of this view are used below, so it does not matter
    // that it still holds the old pointer.
    BuildPage(view, block, in.screenWidth, in.screenHeight);
    bool moved = false;
    // A NaN or infinite delta is dropped here, since once added it would stay in the pointer.
    if (std::isfinite(in.pointerDx) && std::isfinite(in.pointerDy) &&
        std::fabs(in.pointerDx) + std::fabs(in.pointerDy) > 0.001f) {
        // The inner max keeps the upper bound from falling below 0 on a screen without size;
        // std::clamp requires ordered bounds.
        pointerX = std::clamp(pointerX + in.pointerDx, 0.0f, std::max(in.screenWidth - 1.0f, 0.0f));
        pointerY = std::clamp(pointerY + in.pointerDy, 0.0f, std::max(in.screenHeight - 1.0f, 0.0f));
        moved = true;
    }
    const MenuLayout layout = ComputeMenuLayout(view.rowCount, in.screenWidth, in.screenHeight);
    const float s = layout.scale;
    hover = -1;
    if (std::isfinite(pointerX) && std::isfinite(pointerY) && s > 0.0f) {
        const std::uint32_t rows = std::min(view.rowCount, kMenuMaxRows);
        for (std::uint32_t i = 0; i < rows; ++i) {
            const float top = MenuRowTop(layout, i);
            // A row is hit from 10 scaled units inside either panel edge and over a height of 30;
            // the right and lower limits are exclusive.
            if (pointerX >= layout.panelLeft + 10 * s && pointerX < layout.panelLeft + layout.panelWidth - 10 * s &&
                pointerY >= top && pointerY < top + 30 * s) {
                hover = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    // Only a moving pointer takes the selection; otherwise a pointer resting on a row would undo
    // each arrow key.
    if (moved && hover >= 0) selection = static_cast<std::uint32_t>(hover);

    const std::uint32_t rowCount = view.rowCount;
    const int step = int{in.pressed[kDown] != 0} - int{in.pressed[kUp] != 0};
    // Adding rowCount first makes the unsigned step wrap correctly: with 4 rows, up from 0 gives
    // (0 + 4 - 1) % 4 = 3. Up and down together cancel out.
    if (step != 0 && rowCount > 0) selection = (selection + rowCount + static_cast<std::uint32_t>(step)) % rowCount;
    // A wheel turn moves one row whatever its size, positive meaning down. The audio page is left
    // out because there the wheel changes the volume.
    if (in.wheel != 0 && page != kPageAudio && rowCount > 0) {
        selection = (selection + rowCount + (in.wheel > 0 ? 1u : rowCount - 1)) % rowCount;
    }
    const bool click = in.pressed[kLeftButton] != 0;
    if (click) {
        // This also drops Enter or the side keys of the same frame, though a selection moved above
        // stays moved.
        if (hover < 0) return;  // a click beside the rows does nothing
        selection = static_cast<std::uint32_t>(hover);
    }

    // The rows do not depend on the selection or the pointer: the page built above still holds.
    if (selection >= view.rowCount || !view.rows[selection].enabled) return;
    int side = int{in.pressed[kRight] != 0} - int{in.pressed[kLeft] != 0};
    const bool activate = in.pressed[kEnter] || in.pressed[kSpace] || click;

    // Volume rows. A click decides the frame on its own, also when it lands left of the bar: the
    // arrow keys of the same frame are not added to it.
    if (page == kPageAudio && selection <= 1) {
        std::uint32_t& value = selection == 0 ? block.soundPercent : block.zimbleMusicPercent;
        const std::uint32_t before = value;
        // The wheel replaces the side keys, and turning it down the list lowers the volume.
        if (in.wheel != 0) side = in.wheel > 0 ? -1 : 1;
        if (in.pressed[kHome]) {
            value = 0;
        } else if (in.pressed[kEnd]) {
            value = 100;
        } else if (click) {
            const float barLeft = layout.panelLeft + layout.panelWidth - 136 * s;
            if (s > 0.0f && pointerX >= barLeft) {
                // The bar starts 136 units from the panel's right edge and is 116 wide, in 20
                // steps of 5 percent. A click 58 units along it gives 10 steps, so 50; one past
                // its end is clamped to 100.
                const float steps = std::round((pointerX - barLeft) / (116 * s) * 20.0f);
                value = static_cast<std::uint32_t>(std::clamp(steps * 5.0f, 0.0f, 100.0f));
            }
        } else if (side != 0) {
            // The sum is made in int so that 0 - 5 clamps to 0 instead of wrapping to a huge
            // unsigned value.
            value = static_cast<std::uint32_t>(std::clamp(static_cast<int>(value) + 5 * side, 0, 100));
        }
        result.changed = value != before;
        return;
    }

    if (!activate && side == 0) return;
    const bool toggleRow = IsToggleRow(page, selection, weapon);
    if (!activate && !toggleRow) return;  // the side keys act only on toggle rows
    // A side key sets the flag, right for on and left for off, and wins over a flip by Enter,
    // Space or click in the same frame. Pressing right on a flag that is already 1 reports no
    // change.
    auto toggle = [&](std::uint8_t& flag) {
        const std::uint8_t before = flag;
        flag = side != 0 ? static_cast<std::uint8_t>(side > 0) : static_cast<std::uint8_t>(!flag);
        result.changed = flag != before;
    };
    // The return page must be stored, because the reset page takes its heading, its scope and its
    // way back from it.
    auto confirmReset = [&](std::uint32_t from) {
        returnPage = from;
        goTo(kPageReset);
    };

    switch (page) {
        case kPageRoot:
            // goTo sets the selection to 0, so the test for 0 has to come first; placed after
            // another goTo in this chain it would fire as well.
            if (selection == 0) goTo(kPageAmmo);
            if (selection == 1) goTo(kPageControls);
            if (selection == 2) goTo(kPageAudio);
            if (selection == 3) confirmReset(kPageRoot);
            return;
        case kPageAmmo:
            if (selection == 0) return toggle(block.infiniteReserve);
            if (selection == 1) return toggle(block.infiniteMagazine);
            if (selection == 2) goTo(kPageWeaponList);
            if (selection == 3) confirmReset(kPageAmmo);
            return;
        case kPageWeaponList:
            // The list has one row per weapon in index order, so the row number is the weapon
            // index.
            weapon = selection;
            goTo(kPageWeapon);
            return;
        case kPageWeapon: {
            WeaponAmmoRule& rule = block.weapons[weapon < kWeaponCount ? weapon : 0];
            if (selection == 0) {
                const WeaponAmmoRule before = rule;
                // The toggle works on a copy because the change must be judged over the whole
                // rule, including the values copied in below. Going back to GLOBAL leaves the
                // weapon's own values stored, but the next switch to CUSTOM overwrites them.
                std::uint8_t custom = rule.custom;
                toggle(custom);
                if (custom == 1 && before.custom == 0) {
                    // A weapon taken off the shared rule starts from it.
                    rule.infiniteReserve = block.infiniteReserve;
                    rule.infiniteMagazine = block.infiniteMagazine;
                }
                rule.custom = custom;
                result.changed = !(rule == before);
                return;
            }
            // This test must precede the one for row 2: on the Zimble Bomb row 2 is the reset, on
            // the other weapons it is the magazine toggle and the reset is row 3.
            if (selection == WeaponResetRow(weapon)) return confirmReset(kPageWeapon);
            if (selection == 1) return toggle(rule.infiniteReserve);
            if (selection == 2) return toggle(rule.infiniteMagazine);
            return;
        }
        case kPageControls:
            if (selection == 0) {
                goTo(kPageKeyCapture);
                waitForRelease = true;
            }
            if (selection == 1) return toggle(block.invertY);
            if (selection == 2) confirmReset(kPageControls);
            return;
        case kPageAudio:
            if (selection == 2) confirmReset(kPageAudio);
            return;
        case kPageReset:
            if (selection == 1) {
                const HubSettings before = block;
                RestoreDefaults(block, returnPage, weapon);
                // Resetting settings that already hold their defaults reports no change.
                result.changed = !(block == before);
            }
            goTo(returnPage);
            return;
        case kPageKeyConflict:
            if (selection == 1) {
                block.wheelKey = pendingKey;
                // No comparison is needed: capture sends a key here only if it differs from the
                // current wheel key.
                result.changed = true;
                goTo(kPageControls);
            } else {
                goTo(kPageKeyCapture);
                waitForRelease = true;
            }
            return;
        default:
            return;
    }
}

}  // namespace ombrix

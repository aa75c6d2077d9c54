/*
 * Draws one frame of the settings menu from top to bottom: panel, heading, rows with value bars,
 * description, status line, footer and pointer. Positions are offsets in a 960 by 720 design space
 * multiplied by the layout's scale, while font sizes use a separate text scale that has a lower
 * bound. Rectangles collect in the batch and each text flushes them first, so the order of calls
 * is the stacking order on screen.
 */
#include "ombrix/hub/menu/SettingsMenuDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ombrix/hub/overlay/MenuLayout.h"

namespace ombrix {

namespace {

constexpr OverlayColour kPanel{0, 0, 0, 185};
constexpr OverlayColour kWhite{255, 255, 255, 255};
constexpr OverlayColour kGrey{210, 210, 210, 255};
constexpr OverlayColour kDim{140, 140, 140, 255};
constexpr OverlayColour kSeparator{165, 165, 165, 120};
constexpr OverlayColour kSelected{115, 115, 115, 150};
constexpr OverlayColour kHovered{65, 65, 65, 120};
constexpr OverlayColour kBarBackground{110, 110, 110, 190};

}  // namespace

// Accepts digits followed by a single '%', from 0 to 100: "45%" gives 45, while "%", "-5%", "4.5%"
// and "101%" give -1.
int ValueBarPercent(std::string_view value) {
    if (value.size() < 2 || value.back() != '%') return -1;
    int percent = 0;
    for (char c : value.substr(0, value.size() - 1)) {
        if (c < '0' || c > '9') return -1;
        percent = percent * 10 + (c - '0');
        // Tested after each digit, so a long run of digits returns here before percent can
        // overflow.
        if (percent > 100) return -1;
    }
    return percent;
}

void DrawSettingsMenu(const MenuPageView& view, OverlayBatch& batch, MenuDrawScratch& scratch) {
    const MenuLayout L = ComputeMenuLayout(view.rowCount, view.screenWidth, view.screenHeight);
    const float s = L.scale, t = L.textScale, px = L.panelLeft, py = L.panelTop, pw = L.panelWidth,
                ph = L.panelHeight;
    if (s <= 0.0f) return;
    const std::uint32_t n = std::min(view.rowCount, kMenuMaxRows);
    // A selection past the end falls on the last row: with n = 3, a selection of 7 becomes 2. The
    // n > 0 test keeps n - 1 from wrapping around to a huge unsigned value.
    const std::uint32_t sel = n > 0 ? std::min(view.selection, n - 1) : 0;
    const float x0 = px + 20 * s, right = px + pw - 20 * s, textWidth = pw - 40 * s;

    // Must outlive every draw below: its destructor flushes the last rectangles, such as the
    // pointer's, which no later text would push out.
    ScopedOverlay overlay(batch);
    AddRect(batch, px, py, px + pw, py + ph, kPanel);
    DrawOverlayText(batch, "OMBRIX WEAPONS", x0, py + 12 * s, 0.6f * t, 1.2f * t, kWhite, textWidth, true);
    // The limit stops 68 units short of the separator's right end, which leaves room for the
    // counter on the same line.
    DrawOverlayText(batch, view.heading.empty() ? "Settings" : view.heading.c_str(), x0, py + 45 * s, 0.38f * t,
                    0.76f * t, kWhite, textWidth - 68 * s, true);
    if (n > 0) {
        // Exactly enough for two ten-digit numbers, the " / " between them and the terminator: 10
        // + 3 + 10 + 1.
        char counter[24];
        std::snprintf(counter, sizeof counter, "%u / %u", static_cast<unsigned>(sel + 1), static_cast<unsigned>(n));
        DrawOverlayText(batch, counter, px + pw - 48 * s, py + 45 * s, 0.32f * t, 0.64f * t, kGrey, 56 * s,
                        false);
    }
    AddRect(batch, x0, py + 69 * s, right, py + 70 * s, kSeparator);

    for (std::uint32_t i = 0; i < n; ++i) {
        const MenuRow& row = view.rows[i];
        // The same formula as MenuRowTop, so the two must change together. Rows are 30 units high
        // at a pitch of 32: row 2 starts 76 + 64 = 140 units below the panel's top.
        const float top = py + (76.0f + 32.0f * static_cast<float>(i)) * s, bottom = top + 30 * s;
        const float mid = (top + bottom) / 2;
        const OverlayColour c = row.enabled ? kWhite : kDim;
        // Selection wins over hover, so a row gets one highlight at most; a negative hover matches
        // no row.
        if (i == sel) {
            AddRect(batch, px + 10 * s, top, px + pw - 10 * s, bottom, kSelected);
        } else if (static_cast<std::int32_t>(i) == view.hover) {
            AddRect(batch, px + 10 * s, top, px + pw - 10 * s, bottom, kHovered);
        }
        const float barLeft = px + pw - 136 * s, barRight = right;
        if (!row.value.empty()) {
            if (const int p = ValueBarPercent(row.value); p >= 0) {
                AddRect(batch, barLeft, bottom - 5 * s, barRight, bottom - 3 * s, kBarBackground);
                if (p > 0) {
                    // The bar is 136 - 20 = 116 units wide, so "45%" fills 52.2 of them from the
                    // left.
                    AddRect(batch, barLeft, bottom - 5 * s, barLeft + (barRight - barLeft) * p * 0.01f,
                            bottom - 3 * s, c);
                }
            }
            DrawOverlayText(batch, row.value.c_str(), (barLeft + barRight) / 2, mid - 7.2f * t, 0.36f * t, 0.72f * t,
                            c, barRight - barLeft, false);
        }
        if (!row.label.empty()) {
            DrawOverlayText(batch, row.label.c_str(), x0, mid - 8.4f * t, 0.42f * t, 0.84f * t, c,
                            row.value.empty() ? right - x0 : barLeft - 16 * s - x0, true);
        }
    }

    if (n > 0 && !view.rows[sel].description.empty()) {
        const float d = py + (86.0f + 32.0f * static_cast<float>(n)) * s;
        AddRect(batch, x0, d, right, d + s, kSeparator);
        // Estimates the characters per line from 19 font units per character: at scale 1 that is
        // 520 / 6.08, cut down to 85. A line that still comes out too wide is shrunk by
        // DrawOverlayText.
        const auto maxChars = static_cast<unsigned>(std::max(textWidth / (0.32f * t * 19.0f), 16.0f));
        WrapTwoLinesInto(view.rows[sel].description, maxChars, scratch.description);
        for (std::size_t j = 0; j < scratch.description.count; ++j) {
            const std::string& line = scratch.description.lines[j];
            if (line.empty()) continue;
            DrawOverlayText(batch, line.c_str(), x0, d + (10.0f + 24.0f * static_cast<float>(j)) * s, 0.32f * t,
                            0.64f * t, kGrey, textWidth, true);
        }
    }

    // Placed from the panel's bottom. The height is 212 + 32n units, so this text starts at 145 +
    // 32n, below the second description line at 120 + 32n.
    DrawOverlayText(batch, view.statusLine.empty() ? "Settings save automatically." : view.statusLine.c_str(), x0,
                    py + ph - 67 * s, 0.28f * t, 0.56f * t, kGrey, textWidth, true);
    WrapTwoLinesInto(view.footer.empty() ? std::string_view(kMenuDefaultFooter) : std::string_view(view.footer), 56,
                     scratch.footer);
    for (std::size_t j = 0; j < scratch.footer.count; ++j) {
        const std::string& line = scratch.footer.lines[j];
        if (line.empty()) continue;
        DrawOverlayText(batch, line.c_str(), x0, py + ph - (43.0f - 22.0f * static_cast<float>(j)) * s,
                        0.28f * t, 0.56f * t, kWhite, textWidth, true);
    }

    // Drawn last to lie above everything else. NaN has to be refused here, because the min and max
    // below would let it through.
    if (view.showPointer && std::isfinite(view.pointerX) && std::isfinite(view.pointerY)) {
        const float a = std::max(6 * s, 4.0f);
        // Clamped without std::clamp: a screen narrower than the square must not trip its precondition.
        const float cx = std::min(std::max(view.pointerX, a), view.screenWidth - a);
        const float cy = std::min(std::max(view.pointerY, a), view.screenHeight - a);
        AddRect(batch, cx - a / 2, cy - a / 2, cx + a / 2, cy + a / 2, kWhite);
    }
}

void DrawSettingsMenu(const MenuPageView& view, OverlayBatch& batch) {
    // Starts with empty strings on each call, so long wrapped lines allocate again every time.
    MenuDrawScratch scratch;
    DrawSettingsMenu(view, batch, scratch);
}

}  // namespace ombrix

/*
 * Draws settings pages into a recording overlay and checks the recorded boxes, texts and call
 * order, then runs the per-frame draw handler with its outside calls replaced by lambdas. In the
 * first half a fresh menu builds a page view, the view is drawn through a reset batch, and the
 * assertions read the recording. In the second half the frame flags and fixture fields steer the
 * handler, and the returned choice, log lines and counters show which branch ran. Recordings add
 * up until cleared, so a test that draws twice must clear in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "ombrix/hub/menu/DrawHandler.h"
#include "ombrix/hub/menu/SettingsMenuDrawing.h"
#include "tests/fixtures/RecordingOverlay.h"

using namespace ombrix;
using fixtures::RecordedText;

namespace {

// The fill of a value bar has this colour too, which is how the tests pick fills out of the
// recorded boxes.
constexpr OverlayColour kWhite{255, 255, 255, 255};
constexpr OverlayColour kDim{140, 140, 140, 255};

// The reference to the recording is bound from the recorder, so the recorder has to stay declared
// before it.
struct MenuDrawFixture : ::testing::Test {
    fixtures::RecordingOverlay recorder;
    std::unique_ptr<OverlayBatch> batch = std::make_unique<OverlayBatch>();
    fixtures::OverlayRecording& rec = recorder.Recording();

    // Builds from default settings with the pointer at 640, 360. A zero width or height is passed
    // on as it is, to build a page for an unusable screen.
    MenuPageView Page(std::uint32_t page, float w = 1280, float h = 720) {
        SettingsMenu menu;
        menu.page = page;
        menu.pointerX = 640;
        menu.pointerY = 360;
        MenuPageView view;
        menu.BuildPage(view, HubSettings{}, w, h);
        return view;
    }
    // The recording is cleared first, so the assertions see this one drawing and nothing from an
    // earlier call in the same test.
    void Draw(const MenuPageView& view) {
        rec.Clear();
        ResetOverlayBatch(*batch, recorder.Backend());
        DrawSettingsMenu(view, *batch);
    }
    // Throws instead of returning null, so a missing text fails the test with its wording in the
    // message. Read the result before the next Draw clears the recording.
    const RecordedText& Text(const std::string& text) {
        const RecordedText* found = rec.FindText(text);
        if (!found) throw std::runtime_error("no text " + text);
        return *found;
    }
    // Rectangles are recorded as two triangles; the first triangle holds left, top, right and bottom.
    struct Box {
        float left, top, right, bottom;
        std::uint32_t argb;
    };
    std::vector<Box> Boxes() const {
        std::vector<Box> boxes;
        // Stepping by two pairs the triangles from the front, so a lone triangle drawn between
        // rectangles would shift the boxes after it. The i + 1 test also copes with an empty
        // recording and an odd last triangle.
        for (std::size_t i = 0; i + 1 < rec.triangles.size(); i += 2) {
            const auto& t = rec.triangles[i];
            boxes.push_back({t.x[0], t.y[0], t.x[1], t.y[2], t.argb});
        }
        return boxes;
    }
};

}  // namespace

TEST(MenuValueBar, OnlyDigitsAndAPercentUpTo100) {
    EXPECT_EQ(ValueBarPercent("100%"), 100);
    EXPECT_EQ(ValueBarPercent("0%"), 0);
    EXPECT_EQ(ValueBarPercent("045%"), 45);
    // A result of -1 means the value gets no bar. The last entry has more digits than a 32-bit
    // integer holds, so the parser must not let it wrap round into 0 to 100.
    for (const char* none : {"150%", "%", "ON", ">", "0 CUSTOM", "5 %", "-5%", "12", "99999999999%"}) {
        EXPECT_EQ(ValueBarPercent(none), -1) << none;
    }
}

TEST_F(MenuDrawFixture, RootPageLayoutOnA1280By720Screen) {
    Draw(Page(kPageRoot));
    const std::vector<Box> boxes = Boxes();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_FLOAT_EQ(boxes[0].left, 24);
    EXPECT_FLOAT_EQ(boxes[0].top, 45);
    EXPECT_FLOAT_EQ(boxes[0].right, 584);
    // Four rows of 32 pixels on top of a fixed 212 make the panel 340 high, and 45 + 340 = 385.
    // Its right edge is 24 + 560 = 584.
    EXPECT_FLOAT_EQ(boxes[0].bottom, 385);
    EXPECT_FLOAT_EQ(Text("OMBRIX WEAPONS").x, 44);
    EXPECT_FLOAT_EQ(Text("OMBRIX WEAPONS").y, 57);
    EXPECT_FLOAT_EQ(Text("Settings").y, 90);
    const RecordedText& counter = Text("1 / 4");
    EXPECT_FLOAT_EQ(counter.x, 536);
    EXPECT_FALSE(counter.leftAligned);
    // The selected row's highlight spans 121 to 151; the rows follow every 32 pixels.
    const std::uint32_t selected = ToDeviceColour({115, 115, 115, 150});
    const auto highlight = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.argb == selected; });
    ASSERT_NE(highlight, boxes.end());
    EXPECT_FLOAT_EQ(highlight->top, 121);
    EXPECT_FLOAT_EQ(highlight->bottom, 151);
    // Row 2 starts at 121 + 2 * 32 = 185. Adding 15 reaches the middle of the 30-pixel highlight,
    // and 8.4 lifts the text so that it sits around that middle.
    EXPECT_FLOAT_EQ(Text("Audio").y, 185 + 15 - 8.4f);
    EXPECT_FLOAT_EQ(Text("Reset all settings").y, 217 + 15 - 8.4f);
    // Description separator at 259, its line at 269; status at 318; the one footer line at 342.
    const std::uint32_t separator = ToDeviceColour({165, 165, 165, 120});
    std::vector<float> separators;
    for (const Box& b : boxes) {
        if (b.argb == separator) separators.push_back(b.top);
    }
    // Compares position and drawing order together: the header's line comes first, then the one 10
    // pixels below the rows, at 121 + 4 * 32 + 10 = 259.
    EXPECT_EQ(separators, (std::vector<float>{114, 259}));
    EXPECT_FLOAT_EQ(Text("Shared ammo settings and individual weapon overrides.").y, 269);
    EXPECT_FLOAT_EQ(Text("Changes save automatically").y, 318);
    EXPECT_FLOAT_EQ(Text("ARROWS: SELECT / CHANGE   ENTER: SELECT   ESC: BACK").y, 342);
    EXPECT_EQ(rec.calls.front(), 'B');
    EXPECT_EQ(rec.calls.back(), 'E');
}

TEST_F(MenuDrawFixture, BarsSelectionPointerAndDimRows) {
    MenuPageView audio = Page(kPageAudio);
    // The values are overwritten after the page is built, so the drawing code has to cope with
    // text that did not come from the settings.
    audio.rows[0].value = "0%";
    audio.rows[1].value = "150%";
    Draw(audio);
    const std::uint32_t barBack = ToDeviceColour({110, 110, 110, 190});
    std::size_t backs = 0, fills = 0;
    for (const Box& b : Boxes()) {
        backs += b.argb == barBack;
        // A fill is recognised as a white box exactly 2 pixels high. At "0%" it would have no
        // width, and no such box may be recorded.
        fills += b.argb == ToDeviceColour(kWhite) && b.bottom - b.top == 2;
    }
    EXPECT_EQ(backs, 1u);  // "0%" has its background only; "150%" none
    EXPECT_EQ(fills, 0u);
    EXPECT_NE(rec.FindText("150%"), nullptr);

    MenuPageView full = Page(kPageAudio);
    // The drawing code limits the selection itself: 9 on a page of three rows is counted as "3 /
    // 3".
    full.selection = 9;  // beyond the last row
    full.pointerX = -50;
    full.pointerY = 3000;
    Draw(full);
    EXPECT_NE(rec.FindText("3 / 3"), nullptr);
    // The pointer is drawn last, so that it lies above the panel, and its box is therefore the
    // last one. Coordinates of -50 and 3000 still give a box that starts inside the 1280 x 720
    // screen.
    const Box pointer = Boxes().back();
    EXPECT_FLOAT_EQ(pointer.left, 3);
    EXPECT_FLOAT_EQ(pointer.right, 9);
    EXPECT_FLOAT_EQ(pointer.top, 711);
    std::size_t fullBars = 0;
    // Both volumes default to 100%, so both fills have the full bar width of 116 pixels.
    for (const Box& b : Boxes()) fullBars += b.argb == ToDeviceColour(kWhite) && b.right - b.left == 116;
    EXPECT_EQ(fullBars, 2u);

    Draw(Page(kPageKeyCapture));
    EXPECT_EQ(Text("Current wheel key").colour, kDim);
    EXPECT_EQ(Text("F9").colour, kDim);
    EXPECT_NE(rec.FindText("PRESS A KEY TO BIND   ESC: CANCEL"), nullptr);
}

TEST_F(MenuDrawFixture, LongDescriptionsWrapAt85CharactersOnTwoLines) {
    MenuPageView view = Page(kPageRoot);
    // The first line breaks at the space after 80 characters, because the next word does not fit
    // into 85. The second word is cut to 82 characters so that the three dots bring it to 85
    // again.
    view.rows[0].description = std::string(80, 'a') + " " + std::string(100, 'b');
    // Empty status, footer and heading make the drawing code fall back to texts of its own, which
    // the last three checks look for.
    view.statusLine.clear();
    view.footer.clear();
    view.heading.clear();
    Draw(view);
    EXPECT_NE(rec.FindText(std::string(80, 'a')), nullptr);
    EXPECT_NE(rec.FindText(std::string(82, 'b') + "..."), nullptr);
    EXPECT_NE(rec.FindText("Settings save automatically."), nullptr);
    EXPECT_NE(rec.FindText("Settings"), nullptr);
    EXPECT_NE(rec.FindText("ARROWS: SELECT / CHANGE   ENTER: SELECT   ESC: BACK"), nullptr);
}

TEST_F(MenuDrawFixture, NothingAtAllWithoutAScreen) {
    Draw(Page(kPageRoot, 0, 720));
    // Not even the opening 'B' is recorded, so the overlay is never begun for a screen of zero
    // width.
    EXPECT_EQ(rec.calls, "");
}

namespace {

// The lambdas capture this and read the flags at call time, so a test can change a field between
// two runs without setting the seams again. The memory object is shared by the runs of one test,
// which lets the handler carry knowledge from frame to frame.
struct DrawHandlerFixture : ::testing::Test {
    fixtures::RecordingOverlay recorder;
    SettingsMenu menu;
    HubSettings block;
    DrawHandlerMemory memory;
    DrawFrameState frame{false, false, 1920, 1080};
    bool ready = true, front = true;
    int closes = 0, iconLoads = 0;
    std::vector<std::string> logs, hud;
    bool throwInWheelView = false, throwInHud = false;
    DrawHandlerSeams seams;

    DrawHandlerFixture() {
        seams.isPlayerReady = [this] { return ready; };
        seams.isGameWindowInFront = [this] { return front; };
        seams.closeMenusNow = [this] { ++closes; };
        seams.log = [this](const char* line) { logs.push_back(line); };
        seams.loadWheelIcons = [this] { ++iconLoads; };
        seams.fillWheelView = [this](WheelView& view) {
            if (throwInWheelView) throw std::runtime_error("state table");
            view.highlight = 3;
        };
        seams.drawWeaponHud = [this](const char* key) {
            if (throwInHud) throw std::runtime_error("engine");
            hud.push_back(key);
        };
    }
    DrawChoice Run() { return RunDrawHandler(frame, menu, block, recorder.Backend(), seams, memory); }
};

}  // namespace

TEST_F(DrawHandlerFixture, DrawsExactlyOneThing) {
    // With both flags set the settings menu wins, and the wheel's icons are not loaded for a wheel
    // that is not drawn.
    frame.settingsMenuOpen = frame.wheelOpen = true;
    EXPECT_EQ(Run(), DrawChoice::SettingsMenu);
    EXPECT_NE(recorder.Recording().FindText("Settings"), nullptr);
    EXPECT_EQ(recorder.Recording().FindText("CHOOSE YOUR WEAPON"), nullptr);
    EXPECT_EQ(iconLoads, 0);

    recorder.Recording().Clear();
    frame.settingsMenuOpen = false;
    EXPECT_EQ(Run(), DrawChoice::Wheel);
    EXPECT_EQ(iconLoads, 1);
    EXPECT_NE(recorder.Recording().FindText("SCORVANE"), nullptr);

    frame.wheelOpen = false;
    block.wheelKey = 'K';
    EXPECT_EQ(Run(), DrawChoice::WeaponHud);
    // A second frame draws the HUD again, and the key arrives as its display name "K", not as a
    // number.
    EXPECT_EQ(Run(), DrawChoice::WeaponHud);
    EXPECT_EQ(hud, (std::vector<std::string>{"K", "K"}));
    EXPECT_EQ(closes, 0);
}

TEST_F(DrawHandlerFixture, MenusCloseWhenThePlayerOrTheWindowGoesOrTheScreenIsUnusable) {
    // Runs 0 and 1 lose the player and then the window; runs 2 and 3 have a width that is not a
    // number. The open menu alternates between settings and wheel. The two unusable screens are
    // logged, while a missing player or window closes the menus silently.
    for (int i = 0; i < 4; ++i) {
        frame.settingsMenuOpen = i % 2 == 0;
        frame.wheelOpen = !frame.settingsMenuOpen;
        ready = i != 0;
        front = i != 1;
        frame.screenWidth = i >= 2 ? std::nanf("") : 1920;
        EXPECT_EQ(Run(), DrawChoice::ClosedMenus) << i;
        EXPECT_EQ(closes, i + 1);
    }
    EXPECT_EQ(logs, (std::vector<std::string>{kNoScreenMenusClosed, kNoScreenMenusClosed}));
    // The frame that closes the menus draws nothing in their place, not even the HUD.
    EXPECT_TRUE(recorder.Recording().calls.empty());
    EXPECT_TRUE(hud.empty());
}

TEST_F(DrawHandlerFixture, FailuresCloseTheMenusAndNeverEscape) {
    frame.settingsMenuOpen = true;
    // Measuring text fails in the middle of drawing, after the overlay has begun, so this covers
    // the clean-up as well as the returned choice.
    recorder.throwOnMeasure = true;
    EXPECT_EQ(Run(), DrawChoice::Failed);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(recorder.Recording().calls.back(), 'E');  // the game's states were put back

    frame.settingsMenuOpen = false;
    frame.wheelOpen = true;
    recorder.throwOnMeasure = false;
    throwInWheelView = true;
    EXPECT_EQ(Run(), DrawChoice::Failed);
    EXPECT_EQ(closes, 2);

    frame.wheelOpen = false;
    throwInHud = true;
    EXPECT_EQ(Run(), DrawChoice::Failed);
    EXPECT_EQ(Run(), DrawChoice::Failed);
    // Four failed runs leave three lines, because the HUD failure is logged for the first of its
    // two frames and not repeated.
    EXPECT_EQ(logs, (std::vector<std::string>{kSettingsDrawFailed, kWheelDrawFailed, kHudDrawFailed}));

    // Even a failing close and log stay inside.
    frame.settingsMenuOpen = true;
    recorder.throwOnMeasure = true;
    // The close call made while handling the first failure now throws too, and that second
    // exception must not leave the handler either.
    seams.closeMenusNow = [] { throw std::runtime_error("close"); };
    EXPECT_EQ(Run(), DrawChoice::Failed);
}

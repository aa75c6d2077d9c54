/*
 * Checks the drawing primitives under the menus against a recorder that notes each backend call as
 * a letter. Triangles collect in a batch and reach the backend when it is full, before a text or
 * at the end, so the letters prove the drawing order. Other tests cover arcs, text shrinking, the
 * clean-up after an exception, and the pure layout helpers for panel size and line wrapping, which
 * need no batch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "ombrix/hub/overlay/MenuLayout.h"
#include "ombrix/hub/overlay/Overlay.h"
#include "tests/fixtures/RecordingOverlay.h"

using namespace ombrix;

namespace {

struct OverlayFixture : ::testing::Test {
    fixtures::RecordingOverlay recorder;
    std::unique_ptr<OverlayBatch> batch = std::make_unique<OverlayBatch>();
    fixtures::OverlayRecording& rec = recorder.Recording();
    // Ties the batch to this test's recorder, which every drawing function then reaches through
    // the batch.
    void SetUp() override { ResetOverlayBatch(*batch, recorder.Backend()); }
};

constexpr OverlayColour kRed{255, 0, 0, 128};

}  // namespace

TEST_F(OverlayFixture, BatchesTrianglesAndFlushesOnlyWhenFullBeforeTextAndAtTheEnd) {
    BeginOverlay(*batch);
    // The batch holds 1024 triangles, 3072 vertices, so the last one forces a flush and is drawn
    // alone with 3 vertices. The states are set again before that second draw.
    for (int i = 0; i < 1025; ++i) AddTriangle(*batch, kRed, 0, 0, 1, 0, 0, 1);
    EndOverlay(*batch);
    EXPECT_EQ(rec.drawSizes, (std::vector<std::uint32_t>{3072, 3}));
    EXPECT_EQ(rec.calls, "BSSDSDE");
    EXPECT_EQ(rec.triangles.front().argb, 0x80FF0000u);  // A-R-G-B in the device's order

    rec.Clear();
    ResetOverlayBatch(*batch, recorder.Backend());
    BeginOverlay(*batch);
    AddRect(*batch, 10, 20, 30, 40, kRed);
    DrawOverlayText(*batch, "HI", 5, 6, 1, 2, kRed, 100, true);
    DrawOverlayQuad(*batch, 0x1234, 1, 2, 3, 4, kRed);
    EndOverlay(*batch);
    // The rectangle is drawn before the text so the text lies above it; the quad gets fresh states.
    EXPECT_EQ(rec.calls, "BSSDTSQE");
    // A rectangle becomes two triangles: the first has the right edge at its second vertex, the
    // second has the bottom edge at its third.
    ASSERT_EQ(rec.triangles.size(), 2u);
    EXPECT_EQ(rec.triangles[0].x[1], 30);
    EXPECT_EQ(rec.triangles[1].y[2], 40);
}

TEST_F(OverlayFixture, ArcBandsAreRingsOrFansOf32Steps) {
    AddArcBand(*batch, 100, 100, 0, 50, 0, 2 * 3.14159265f, kRed);
    // With an inner radius of 0 one triangle per step is enough, and each starts at the centre. A
    // ring needs two per step, hence 64 further down.
    EXPECT_EQ(batch->vertexCount, 32u * 3);
    for (std::uint32_t i = 0; i < batch->vertexCount; i += 3) {
        EXPECT_EQ(batch->vertices[i].x, 100);
        EXPECT_NEAR(std::hypot(batch->vertices[i + 1].x - 100, batch->vertices[i + 1].y - 100), 50, 1e-3);
    }
    batch->vertexCount = 0;
    AddArcBand(*batch, 0, 0, 20, 30, 0, 1, kRed);
    EXPECT_EQ(batch->vertexCount, 64u * 3);
    // The vertex before the last lies on the end angle, which shows that the 32 steps reach
    // exactly 1 radian.
    EXPECT_NEAR(std::atan2(batch->vertices[batch->vertexCount - 2].y, batch->vertices[batch->vertexCount - 2].x), 1.0,
                1e-5);
}

TEST_F(OverlayFixture, TextsAreShrunkToTheirWidthNeverWidened) {
    struct Case {
        const char* text;
        float maxWidth;
        bool left;
        float scaleX, wrap;
    };
    // Four characters at 17 pixels each and scale 1 are 68 pixels wide.
    const Case cases[] = {{"ABCD", 100, true, 1.0f, 15 + 100 + 8}, {"ABCD", 34, false, 0.5f, 42},
                          {"ABCD", 68, true, 1.0f, 15 + 68 + 8}};
    // At a limit of 34 the 68-pixel text is halved, and the height shrinks by the same factor, so
    // 2 becomes 1. The wrap value is the limit plus 8, with x added when the text is left-aligned:
    // 15 + 100 + 8 = 123 against 34 + 8 = 42.
    for (const Case& c : cases) {
        rec.Clear();
        DrawOverlayText(*batch, c.text, 15, 3, 1, 2, kRed, c.maxWidth, c.left);
        ASSERT_EQ(rec.texts.size(), 1u);
        EXPECT_FLOAT_EQ(rec.texts[0].scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(rec.texts[0].scaleY, 2 * c.scaleX);
        EXPECT_FLOAT_EQ(rec.texts[0].wrap, c.wrap);
    }
    // A measurement that is not finite leaves the scale alone.
    OverlayBackend odd = recorder.Backend();
    // Dividing by an infinite width would give a scale of 0 and make the text vanish; 0.5 has to
    // survive although the limit is 1.
    odd.measureText = [](void*, const char*, float, float, bool) { return std::numeric_limits<float>::infinity(); };
    ResetOverlayBatch(*batch, odd);
    rec.Clear();
    DrawOverlayText(*batch, "ABCD", 0, 0, 0.5f, 1, kRed, 1, false);
    EXPECT_FLOAT_EQ(rec.texts[0].scaleX, 0.5f);
}

TEST_F(OverlayFixture, AScopedOverlayEndsWhenAnExceptionLeavesIt) {
    recorder.throwOnMeasure = true;
    EXPECT_THROW(
        {
            ScopedOverlay scope(*batch);
            AddRect(*batch, 0, 0, 1, 1, kRed);
            DrawOverlayText(*batch, "X", 0, 0, 1, 1, kRed, 10, true);
        },
        std::runtime_error);
    EXPECT_EQ(rec.calls.back(), 'E');
}

TEST(MenuLayout, ScalesThePanelWithTheScreen) {
    const MenuLayout hd = ComputeMenuLayout(4, 1280, 720);
    EXPECT_FLOAT_EQ(hd.scale, 1.0f);
    EXPECT_FLOAT_EQ(hd.textScale, 1.0f);
    EXPECT_FLOAT_EQ(hd.panelLeft, 24);
    EXPECT_FLOAT_EQ(hd.panelTop, 45);
    EXPECT_FLOAT_EQ(hd.panelWidth, 560);
    EXPECT_FLOAT_EQ(hd.panelHeight, 212 + 4 * 32);
    // Height stops growing at ten rows, so 14 rows give the same panel as 10.
    EXPECT_FLOAT_EQ(ComputeMenuLayout(14, 1280, 720).panelHeight, 212 + 10 * 32);

    const MenuLayout small = ComputeMenuLayout(0, 800, 600);
    // The scale comes from the height here, 600 / 720 = 0.833. Text does not follow below 0.85, to
    // stay readable.
    EXPECT_NEAR(small.scale, 0.8333333f, 1e-6);
    EXPECT_FLOAT_EQ(small.textScale, 0.85f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, negative, infinite and not-a-number sizes all give a layout of zeros, so a caller can
    // test the scale for 0.
    for (auto [w, h] : {std::pair{0.0f, 720.0f}, {1280.0f, -1.0f}, {nan, 720.0f},
                        {1280.0f, std::numeric_limits<float>::infinity()}}) {
        const MenuLayout none = ComputeMenuLayout(4, w, h);
        EXPECT_EQ(none.scale, 0);
        EXPECT_EQ(none.panelHeight, 0);
    }
}

TEST(MenuLayout, WrapsIntoAtMostTwoLines) {
    using Lines = std::vector<std::string>;
    // After "ABC" the rest is too long for 5, so it keeps two characters and the dots fill the
    // line.
    EXPECT_EQ(WrapTwoLines("ABC DEF GHI", 5), (Lines{"ABC", "DE..."}));
    EXPECT_EQ(WrapTwoLines("ABC DEF GHI", 7), (Lines{"ABC DEF", "GHI"}));
    EXPECT_EQ(WrapTwoLines("ABCDEFGHIJ", 4), (Lines{"ABCD", "E..."}));
    // At a width of 3 the dots alone would fill the line, so they are added to three full
    // characters and the result is longer than the width.
    EXPECT_EQ(WrapTwoLines("ABCDEFGHIJ", 3), (Lines{"ABC", "DEF..."}));
    EXPECT_EQ(WrapTwoLines("", 10), Lines{});
    EXPECT_EQ(WrapTwoLines("FITS", 10), Lines{"FITS"});
    // A space at the very start is no place to break, as it would leave an empty first line.
    EXPECT_EQ(WrapTwoLines(" LEADING SPACE", 8), (Lines{" LEADING", "SPACE"}));
    EXPECT_EQ(WrapTwoLines("AB    CD", 3), (Lines{"AB ", "CD"}));  // cut at the last space within reach
    // The space just after the fifth character counts as a break, so a line that fits exactly is
    // not shortened.
    EXPECT_EQ(WrapTwoLines("AB CD EF", 5), (Lines{"AB CD", "EF"}));
}

/*
 * Checks the weapon wheel from its geometry and text helpers up to whole drawn frames, and the
 * structural check of its texture dictionary. The drawing tests fill a WheelView, pass it through
 * WheelFixture::Draw and read the calls, texts, quads and triangles back from a recording backend.
 * Expected positions are wheel units times the layout scale plus the wheel centre, written out as
 * numbers in the tests, so a change to the layout constants has to be repeated here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "ombrix/hub/wheel/TexDictionaryCheck.h"
#include "ombrix/hub/wheel/WeaponWheel.h"
#include "ombrix/hub/wheel/WheelIcons.h"
#include "ombrix/hub/wheel/WheelTables.h"
#include "tests/fixtures/RecordingOverlay.h"
#include "tests/fixtures/TxdWriter.h"

using namespace ombrix;
using fixtures::RecordedText;

namespace {

constexpr std::uint32_t kInf = weaponlib::kInfiniteReserve;
constexpr float kPi = std::numbers::pi_v<float>;

// Baseline view in which the slots all share one available state with infinite reserve, so a test
// changes just the fields it is about. Highlight, pointer, icon and equipped fields keep their
// defaults, and NothingLitReadsAsTheOriginalInventory relies on that.
WheelView AllAvailable(float w, float h) {
    WheelView view;
    view.screenWidth = w;
    view.screenHeight = h;
    for (WheelSlotView& slot : view.slots) {
        slot.available = true;
        slot.reserve = kInf;
        slot.rounds = 6;
    }
    return view;
}

struct WheelFixture : ::testing::Test {
    // Must stay declared before rec, whose initializer calls into it: members are built in
    // declaration order.
    fixtures::RecordingOverlay recorder;
    std::unique_ptr<OverlayBatch> batch = std::make_unique<OverlayBatch>();
    fixtures::OverlayRecording& rec = recorder.Recording();

    void Draw(const WheelView& view) {
        // Clearing first lets a test draw twice and judge the second frame alone.
        rec.Clear();
        ResetOverlayBatch(*batch, recorder.Backend());
        DrawWeaponWheel(view, *batch);
    }
    // Throws when the text was not drawn, which GoogleTest reports as a failure of the running
    // test, so callers need no null check. Finish with the reference before the next Draw, which
    // clears the recording.
    const RecordedText& Text(const std::string& text) {
        const RecordedText* found = rec.FindText(text);
        if (!found) throw std::runtime_error("no text " + text);
        return *found;
    }
};

}  // namespace

TEST(WheelGeometry, ScaleCentreAndRingOnAFullHdScreen) {
    const WheelLayout layout = ComputeWheelLayout(1920, 1080);
    // The expected scales agree with height / 900: 1080 / 900 = 1.2 here and 600 / 900 = 0.6667
    // below. The centre lies at 46 percent of the height, 0.46 * 1080 = 496.8.
    EXPECT_FLOAT_EQ(layout.scale, 1.2f);
    EXPECT_FLOAT_EQ(layout.centreX, 960);
    EXPECT_FLOAT_EQ(layout.centreY, 496.8f);
    EXPECT_FLOAT_EQ(kWheelInnerRadius * layout.scale, 110.4f);
    EXPECT_FLOAT_EQ(kWheelOuterRadius * layout.scale, 266.4f);
    const WheelLayout small = ComputeWheelLayout(800, 600);
    EXPECT_NEAR(small.scale, 0.6667f, 1e-4);
    // Text shrinks less than the geometry: at a scale of 0.6667 it is still drawn at 0.85.
    EXPECT_FLOAT_EQ(small.textScale, 0.85f);
    // Zero, negative and NaN sizes must all hide the wheel. NaN needs its own case because a test
    // such as w <= 0 is false for it.
    for (auto [w, h] : {std::pair{0.0f, 1080.0f}, {1920.0f, -5.0f}, {std::nanf(""), 1080.0f}}) {
        EXPECT_FALSE(ComputeWheelLayout(w, h).visible);
    }
}

TEST(WheelGeometry, TenSegmentsFromTheTopWithEqualGaps) {
    for (int i = 0; i < 10; ++i) {
        const WheelSegmentAngles a = ComputeWheelSegment(i);
        // Segment 0 is centred on -pi/2, straight up on a screen whose y grows downwards, and each
        // index adds a tenth of a turn, 36 degrees.
        EXPECT_NEAR(a.centre, 2 * kPi * i / 10 - kPi / 2, 1e-6);
        EXPECT_NEAR(a.end - a.start, kPi / 5 - 0.028f, 1e-6);
        // The last pass asks for segment 10, so the angles must go on past a full turn; wrapping
        // back to segment 0 would break the gap check below.
        const WheelSegmentAngles next = ComputeWheelSegment(i + 1);
        EXPECT_NEAR(next.start - a.end, 0.028f, 1e-5);
    }
    EXPECT_EQ(ClampWheelPointer(1000), 225);
    EXPECT_EQ(ClampWheelPointer(-1000), -225);
    // Infinity goes to the centre like NaN, not to the 225 limit that large finite values get.
    EXPECT_EQ(ClampWheelPointer(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(ClampWheelPointer(std::nanf("")), 0);
    EXPECT_EQ(ClampWheelPointer(88), 88);
}

TEST(WheelText, AmmunitionLines) {
    struct Case {
        int index;
        WheelSlotView slot;
        const char* text;
    };
    auto slot = [](bool available, std::uint32_t rounds, std::uint32_t reserve, bool noReload, std::uint32_t total) {
        WheelSlotView s;
        s.available = available;
        s.rounds = rounds;
        s.reserve = reserve;
        s.noReload = noReload;
        s.total = total;
        return s;
    };
    // The infinite reserve is tested before the numbers, and the slot index changes the wording.
    // With noReload and a finite reserve, slot 0 shows the total (20 + 160 = 180), while slot 4
    // keeps the rounds / reserve form (1 / 3). With an infinite reserve slot 4 reads SUPPLY
    // whether or not noReload is set. The last row holds values near the 32-bit limit, which must
    // print as unsigned numbers and not as INF or negatives.
    const Case cases[] = {
        {1, slot(false, 8, kInf, false, 8), "UNAVAILABLE"},
        {1, slot(true, 14, kInf, false, 14), "AMMO  14 / INF"},
        {1, slot(true, 14, kInf, true, 14), "AMMO  INF"},
        {0, slot(true, 20, 160, true, 180), "AMMO  180 TOTAL"},
        {3, slot(true, 4, 32, false, 36), "AMMO  4 / 32"},
        {4, slot(true, 1, kInf, true, 1), "SUPPLY  INF"},
        {4, slot(true, 1, 3, true, 4), "AMMO  1 / 3"},
        {4, slot(true, 1, kInf, false, 1), "SUPPLY  INF"},
        {9, slot(true, 4294967295u, 4294967294u, false, 0), "AMMO  4294967295 / 4294967294"},
    };
    for (const Case& c : cases) EXPECT_EQ(WheelAmmoText(c.slot, c.index), c.text) << c.text;
}

TEST(WheelView, SlotsTakeTheColouredIconOverTheHudIcon) {
    weaponlib::WeaponStateV1 state{40, 1, 1, 1, 5, kInf, 0, 0x1000, 1, 5};
    // The second argument is the coloured raster. Zero there means there is none and the raster in
    // the state is used; when both are zero the slot has no icon.
    WheelSlotView slot = MakeWheelSlotView(state, 0x2000);
    EXPECT_TRUE(slot.available && slot.equipped && slot.hasIcon && slot.noReload);
    EXPECT_EQ(slot.iconRaster, 0x2000u);
    EXPECT_EQ(MakeWheelSlotView(state, 0).iconRaster, 0x1000u);
    state.iconRaster = 0;
    EXPECT_FALSE(MakeWheelSlotView(state, 0).hasIcon);
}

TEST_F(WheelFixture, NothingLitReadsAsTheOriginalInventory) {
    Draw(AllAvailable(1920, 1080));
    EXPECT_EQ(rec.calls.front(), 'B');
    EXPECT_EQ(rec.calls.back(), 'E');
    for (const char* text : {"OMBRIX WEAPONS", "CHOOSE YOUR WEAPON", "HOLSTER", "USE GTA WEAPONS",
                             "ORIGINAL INVENTORY", "ALL NORMAL GTA WEAPONS ARE PRESERVED",
                             "SELECT THE CENTER TO HOLSTER"}) {
        EXPECT_NE(rec.FindText(text), nullptr) << text;
    }
    const RecordedText& name = Text("ORIGINAL INVENTORY");
    // The caption hangs 251 units under the centre: 496.8 + 301.2 = 798 pixels.
    EXPECT_FLOAT_EQ(name.y, 496.8f + 251 * 1.2f);
    // Ten dimmed segments, no lit colour: 2 dim + 10 x (64 body + 64 rim) + 32 disc + 2 pointer.
    EXPECT_EQ(rec.triangles.size(), 2u + 10 * 128 + 32 + 2);
    // The idle colour belongs to the segment bodies alone: 10 x 64 = 640 of the 1316 triangles.
    const std::uint32_t idle = ToDeviceColour({29, 39, 49, 240});
    EXPECT_EQ(std::count_if(rec.triangles.begin(), rec.triangles.end(),
                            [&](const auto& t) { return t.argb == idle; }),
              640);
}

TEST_F(WheelFixture, ALitUnavailableWeaponWithAnIcon) {
    WheelView view = AllAvailable(1280, 720);
    view.highlight = 4;
    // Slot 4 is highlighted and unavailable at once, so its name, colour and description must
    // still appear together with the UNAVAILABLE line.
    view.slots[4].available = false;
    view.slots[4].hasIcon = true;
    view.slots[4].iconRaster = 0xABCD;
    view.slots[2].equipped = true;
    Draw(view);
    const float s = 0.8f;
    EXPECT_NE(rec.FindText("EQUIP"), nullptr);
    EXPECT_NE(rec.FindText("CLICK / ENTER"), nullptr);
    EXPECT_EQ(Text("ZIMBLE BOMB").colour, kWheelColours[4]);
    EXPECT_NE(rec.FindText("UNAVAILABLE"), nullptr);
    EXPECT_NE(rec.FindText("DECOY / TIMED EXPLOSIVE"), nullptr);
    ASSERT_EQ(rec.quads.size(), 1u);
    const fixtures::RecordedQuad& quad = rec.quads[0];
    EXPECT_EQ(quad.raster, 0xABCDu);
    // An unavailable weapon keeps its icon, faded to an alpha of 75 out of 255.
    EXPECT_EQ(quad.colour.a, 75);
    // Half the side is 34 units times 0.7, so at scale 0.8 the quad is 38.08 pixels wide.
    EXPECT_NEAR(quad.right - quad.left, 2 * 0.7f * 34 * s, 1e-3);
    // The Zimble Bomb sits at 54 degrees below the right: its label under its icon, in the lit colour.
    const RecordedText& label = Text("ZIMBLE");
    // Segment 4 is centred on 2 * pi * 4 / 10 - pi / 2 = 0.3 * pi. Its anchor lies 158 units out,
    // 126.4 pixels at this scale, which puts the label at x = 640 + 74.3 = 714.3. The label is 30
    // units below that anchor and the icon centre 1 unit above it.
    EXPECT_NEAR(label.x, 640 + std::cos(0.3f * kPi) * 158 * s, 1e-3);
    EXPECT_NEAR(label.y, 720 * 0.46f + std::sin(0.3f * kPi) * 158 * s + 30 * s, 1e-3);
    EXPECT_NEAR((quad.top + quad.bottom) / 2, 720 * 0.46f + std::sin(0.3f * kPi) * 158 * s - s, 1e-3);
    EXPECT_EQ(label.colour, (OverlayColour{8, 16, 18, 255}));
    // Each of the two colours must cover 64 triangles, the size of one segment body or one rim, so
    // a colour spilling onto a second segment fails the count.
    const std::uint32_t lit = ToDeviceColour({247, 91, 88, 210});
    const std::uint32_t mark = ToDeviceColour({245, 255, 245, 255});
    EXPECT_EQ(std::count_if(rec.triangles.begin(), rec.triangles.end(), [&](const auto& t) { return t.argb == lit; }),
              64);
    EXPECT_EQ(std::count_if(rec.triangles.begin(), rec.triangles.end(), [&](const auto& t) { return t.argb == mark; }),
              64);
    // Without an icon a label takes the icon's place.
    const RecordedText& plain = Text("MARK II");
    EXPECT_GT(plain.scaleY, 0);
}

TEST_F(WheelFixture, PointerIsClampedAndNothingIsDrawnWithoutAScreen) {
    WheelView view = AllAvailable(1920, 1080);
    view.pointerX = 1000;
    view.pointerY = std::nanf("");
    view.highlight = 12;  // out of range: the centre
    Draw(view);
    EXPECT_NE(rec.FindText("HOLSTER"), nullptr);
    // The pointer is drawn last, so it lies over the rest of the wheel and is the final triangle.
    // Its x is clamped from 1000 to 225, giving 222 * 1.2 + 960 = 1226.4; the NaN y becomes 0,
    // giving 3.6 + 496.8 = 500.4.
    const fixtures::RecordedTriangle& pointer = rec.triangles.back();
    EXPECT_FLOAT_EQ(pointer.x[0], (225 - 3) * 1.2f + 960);
    EXPECT_FLOAT_EQ(pointer.y[1], (0 + 3) * 1.2f + 496.8f);

    view.screenWidth = 0;
    Draw(view);
    // Not even the begin and end calls may reach the backend when the screen has no width.
    EXPECT_EQ(rec.calls, "");
}

TEST(WheelIcons, PathAndStructuralCheckOfTheTextureFile) {
    EXPECT_EQ(WheelIconPath(L"C:\\Games\\SA"), L"C:\\Games\\SA\\OmbrixWeapons\\assets\\wheel.txd");
    EXPECT_EQ(WheelIconPath(L"C:\\Games\\SA\\"), L"C:\\Games\\SA\\OmbrixWeapons\\assets\\wheel.txd");

    using fixtures::TxdTexture;
    // The second texture has four levels, the full chain 8, 4, 2, 1 of an 8 by 8 image. An empty
    // dictionary, below, is also well formed.
    const auto good = fixtures::WriteTexDictionary({{"wheel_lumvex"}, {"wheel_vorthen", 8, 8, 4}});
    EXPECT_TRUE(IsWellFormedTexDictionary(good));
    EXPECT_TRUE(IsWellFormedTexDictionary(fixtures::WriteTexDictionary({})));
    for (const std::uint32_t platform : {8u, 9u}) {
        for (const std::uint8_t dxt : {1, 3, 5}) {
            EXPECT_TRUE(IsWellFormedTexDictionary(
                fixtures::WriteTexDictionary({{"wheel_lumvex", 8, 8, 2, 0, platform, dxt}})))
                << "platform " << platform << ", DXT" << int{dxt};
        }
    }

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"truncated", {good.begin(), good.end() - 1}});
    auto grown = good;
    grown[4] += 1;  // the dictionary claims one byte more than the file holds
    bad.push_back({"size beyond the file", grown});
    auto count = good;
    // Byte 24 follows two 12-byte chunk headers, the dictionary's and that of its struct chunk,
    // and is the low byte of the texture count.
    count[24] = 3;  // three textures announced, two present
    bad.push_back({"count", count});
    bad.push_back({"level larger than its raster", fixtures::WriteTexDictionary({{"wheel_lumvex", 4, 4, 1, 4}})});
    // 32 characters fill the name field and leave no room for the terminating zero.
    bad.push_back({"unterminated name", fixtures::WriteTexDictionary({{std::string(32, 'x')}})});
    bad.push_back({"no levels", fixtures::WriteTexDictionary({{"wheel_lumvex", 4, 4, 0}})});
    bad.push_back({"zero width", fixtures::WriteTexDictionary({{"wheel_lumvex", 0, 4, 1}})});
    // A Direct3D 8 DXT1 texture keeps its kind in the compression byte, not where the FourCC would be.
    bad.push_back({"Direct3D 8 DXT1 with blocks of 16 bytes",
                   fixtures::WriteTexDictionary({{"wheel_lumvex", 8, 8, 1, 4 * 8, 8, 1}})});
    // An 8 by 8 DXT1 level has four blocks of 8 bytes, 32 in all. The additional 4 * 8 bytes make
    // it 64, the size that 16-byte blocks would give.
    bad.push_back({"Direct3D 9 DXT1 with blocks of 16 bytes",
                   fixtures::WriteTexDictionary({{"wheel_lumvex", 8, 8, 1, 4 * 8, 9, 1}})});
    auto clump = good;
    clump[0] = 0x10;
    bad.push_back({"no dictionary chunk", clump});
    for (const Case& c : bad) EXPECT_FALSE(IsWellFormedTexDictionary(c.bytes)) << c.name;

    // Another chunk first is skipped, as the game's reader does.
    std::vector<std::uint8_t> prefixed = {0x02, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0x03, 0x18, 'h', 'i'};
    // Taken before the resize: 12 header bytes plus a 2-byte payload, so the dictionary starts at
    // offset 14.
    const std::size_t prefix = prefixed.size();
    prefixed.resize(prefix + good.size());
    std::copy(good.begin(), good.end(), prefixed.begin() + static_cast<std::ptrdiff_t>(prefix));
    EXPECT_TRUE(IsWellFormedTexDictionary(prefixed));
}

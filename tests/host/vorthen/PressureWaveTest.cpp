/*
 * Checks the timing and geometry of the pressure wave with plain numbers, without a graphics
 * device. AddWave fills eight slots in turn. From a slot and the clock, Ring works out the centre,
 * size and alpha of one ring, Axes turns the aim into two side vectors, and BuildQuad makes four
 * projected corners from them. What is out of time or cannot be projected is expected to be left
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vorthen/effects/PressureWave.h"

using vorthen::PressureWave;
using vorthen::PressureWaveSlot;
using vorthen::Vec3;
using vorthen::WaveMatrix;
using vorthen::WaveVertex;
using vorthen::WaveViewport;

namespace {

WaveMatrix Identity() {
    WaveMatrix m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// A perspective projection (row vectors, depth 0 at near = 1, 1 at far = 100) looking along +z.
WaveMatrix Projection() {
    WaveMatrix m{};
    const float nearZ = 1.0f;
    const float farZ = 100.0f;
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    return m;
}

const WaveViewport kViewport{0, 0, 800, 600, 0.0f, 1.0f};

TEST(PressureWave, NineBlastsKeepEightWavesAndOldOnesRetire) {
    PressureWave wave;
    wave.ClearWaves();
    // Wave i starts at 100 + i ms. The ninth goes back to slot 0, while waveCounter runs on to 9
    // and is not wrapped.
    for (std::uint32_t i = 0; i < 9; ++i) wave.AddWave({static_cast<float>(i), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 100 + i);
    EXPECT_EQ(wave.waveCounter, 9u);
    EXPECT_FLOAT_EQ(wave.waves[0].origin.x, 8.0f);  // the first was overwritten
    EXPECT_EQ(wave.waves[0].startMs, 108u);
    for (const auto& slot : wave.waves) EXPECT_TRUE(slot.active);

    // A wave lives 620 ms: the one of 101 ms ends at 721, the newest (108 ms) at 728.
    EXPECT_TRUE(wave.RetireOldWaves(720));
    EXPECT_TRUE(wave.waves[1].active);
    EXPECT_TRUE(wave.RetireOldWaves(721));
    EXPECT_FALSE(wave.waves[1].active);
    EXPECT_TRUE(wave.waves[2].active);
    // The result tells whether a wave is still active. At 728 the newest is 620 ms old, so it
    // turns false.
    EXPECT_FALSE(wave.RetireOldWaves(728));
    wave.AddWave({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1000);
    wave.ClearWaves();
    EXPECT_EQ(wave.waveCounter, 0u);
    EXPECT_FALSE(wave.RetireOldWaves(1000));
}

TEST(PressureWave, RingScheduleTravelWidthAlphaAndTiming) {
    PressureWaveSlot slot;
    slot.active = 1;
    slot.origin = {1.0f, 2.0f, 3.0f};
    slot.direction = {1.0f, 0.0f, 0.0f};
    slot.startMs = 1000;

    // Ring 3 starts 84 ms after the shot, at alpha 0.44 x 255.
    EXPECT_FALSE(PressureWave::Ring(slot, 3, 1083).visible);
    const auto ring3 = PressureWave::Ring(slot, 3, 1084);
    ASSERT_TRUE(ring3.visible);
    // 0.44 x 255 is 112.2, cut to 112. The ring has not travelled yet, so its half size is the
    // bare 0.55.
    EXPECT_EQ(ring3.alpha, static_cast<std::uint8_t>(0.44f * 255.0f));
    EXPECT_NEAR(ring3.halfSize, 0.55f, 1e-3f);

    // At 0.25 s the ring has travelled 50.8 x 0.25 = 12.7 units: the centre is at x = 13.7 and the
    // half size is 0.57735 x 12.7 + 0.55, about 7.88. The alpha falls in a straight line towards
    // zero at 0.49 s and stands at 92 here.
    const auto ring0 = PressureWave::Ring(slot, 0, 1250);
    ASSERT_TRUE(ring0.visible);
    EXPECT_NEAR(ring0.centre.x, 1.0f + 50.8f * 0.25f, 1e-3f);
    EXPECT_NEAR(ring0.halfSize, 0.57735026f * 50.8f * 0.25f + 0.55f, 1e-3f);
    EXPECT_EQ(ring0.alpha, static_cast<std::uint8_t>(0.74f * (1.0f - 0.25f / 0.49f) * 255.0f));
    EXPECT_NEAR(ring0.timing[0], 7.0f, 1e-4f);
    EXPECT_NEAR(ring0.timing[1], (1.0f - 0.25f / 0.6f) * 0.014f, 1e-6f);
    EXPECT_FLOAT_EQ(ring0.timing[2], 0.28f);

    // Drawn until 0.49 s after its start: the last ring ends at 0.574 s.
    EXPECT_TRUE(PressureWave::Ring(slot, 0, 1490).visible);
    EXPECT_FALSE(PressureWave::Ring(slot, 0, 1491).visible);
    // A wave's 620 ms outlast this ring's end at 574 ms, so the wave is not retired while the ring
    // still shows.
    EXPECT_TRUE(PressureWave::Ring(slot, 3, 1574).visible);
    EXPECT_FALSE(PressureWave::Ring(slot, 3, 1575).visible);
}

TEST(PressureWave, AxesFaceAlongTheAimAndUseTheSideAxisStraightUp) {
    const auto level = PressureWave::Axes({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(level.right.y, -1.0f, 1e-6f);  // x cross z
    EXPECT_NEAR(level.up.z, -1.0f, 1e-6f);  // x cross right
    const auto up = PressureWave::Axes({0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(up.right.x, -1.0f, 1e-6f);  // z cross y
    EXPECT_NEAR(std::fabs(up.up.y), 1.0f, 1e-6f);
    // This aim is not quite upright but already uses the side axis: crossed with y it gives x =
    // -0.9, scaled to -1, where z would have given +1.
    const auto steep = PressureWave::Axes({0.0f, std::sqrt(1.0f - 0.81f), 0.9f});
    EXPECT_NEAR(vorthen::Dot(steep.right, steep.right), 1.0f, 1e-5f);
    EXPECT_NEAR(steep.right.x, -1.0f, 1e-5f);
}

TEST(PressureWave, BuildGeometryProjectsAndRefusesBehindOrBeyond) {
    WaveVertex v{};
    ASSERT_TRUE(PressureWave::BuildGeometry(Identity(), Projection(), {0.0f, 0.0f, 10.0f}, kViewport, 800, 600, v));
    EXPECT_NEAR(v.x, 399.5f, 1e-3f);
    EXPECT_NEAR(v.y, 299.5f, 1e-3f);
    EXPECT_NEAR(v.rhw, 0.1f, 1e-6f);
    EXPECT_NEAR(v.pw, 10.0f, 1e-5f);
    // px and py carry the position in the scene times pw, so dividing by pw gives it back: 0.5 is
    // the middle.
    EXPECT_NEAR(v.px / v.pw, 0.5f, 1e-6f);
    EXPECT_NEAR(v.py / v.pw, 0.5f, 1e-6f);

    // A half-size scene copy still maps the pixel onto [0, 1].
    ASSERT_TRUE(PressureWave::BuildGeometry(Identity(), Projection(), {5.0f, 5.0f, 10.0f}, kViewport, 800, 600, v));
    // 5 / 10 puts the point halfway to the edge: x is 599.5, and y, which grows downwards on the
    // screen, is 149.5.
    EXPECT_NEAR(v.x, 800.0f * 1.5f * 0.5f - 0.5f, 1e-3f);
    EXPECT_NEAR(v.y, -0.5f + 600.0f * 0.5f * 0.5f, 1e-3f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec3 point;
    };
    // Depth here is 100/99 x (z - 1) / z: 0.5 gives about -1.01 and 101 just over 1, both outside
    // 0 to 1. At -5 the w is negative, and dividing by it would mirror the point back into view.
    const Case refused[] = {
        {"behind the camera", {0.0f, 0.0f, -5.0f}},
        {"w at 0.05", {0.0f, 0.0f, 0.05f}},
        {"before the near plane", {0.0f, 0.0f, 0.5f}},
        {"beyond the far plane", {0.0f, 0.0f, 101.0f}},
        {"NaN point", {nan, 0.0f, 10.0f}},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(PressureWave::BuildGeometry(Identity(), Projection(), c.point, kViewport, 800, 600, v)) << c.name;
    }
    EXPECT_FALSE(PressureWave::BuildGeometry(Identity(), Projection(), {0.0f, 0.0f, 10.0f}, kViewport, 0, 600, v));
}

TEST(PressureWave, QuadIsSkippedWhenACornerFailsWhileOtherRingsDraw) {
    PressureWaveSlot slot;
    slot.active = 1;
    slot.origin = {0.0f, 0.0f, 1.2f};
    slot.direction = {0.0f, 0.0f, 1.0f};
    slot.startMs = 0;
    const auto axes = PressureWave::Axes(slot.direction);
    WaveVertex corners[4];
    // Ring 0 at 10 ms is 0.5 units out: its centre at z = 1.7 with corners on that plane, all in view.
    const auto nearRing = PressureWave::Ring(slot, 0, 10);
    ASSERT_TRUE(PressureWave::BuildQuad(nearRing, axes, Identity(), Projection(), kViewport, 800, 600, corners));
    EXPECT_EQ(corners[0].diffuse >> 24, nearRing.alpha);
    EXPECT_EQ(corners[0].diffuse & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(corners[2].u, 1.0f);
    EXPECT_EQ(corners[2].v, 1.0f);
    // A wave from behind the camera: its first rings are not drawn, its later ones are.
    PressureWaveSlot behind = slot;
    behind.origin = {0.0f, 0.0f, -20.0f};
    EXPECT_FALSE(PressureWave::BuildQuad(PressureWave::Ring(behind, 0, 10), axes, Identity(), Projection(), kViewport,
                                         800, 600, corners));
    // By 490 ms the ring has moved 24.9 units, from z = -20 to about 4.9. With a half size near
    // 14.9 its corners lie beyond the screen's edges, which is no ground for refusal; depth is.
    EXPECT_TRUE(PressureWave::BuildQuad(PressureWave::Ring(behind, 0, 490), axes, Identity(), Projection(), kViewport,
                                        800, 600, corners));
}

}  // namespace

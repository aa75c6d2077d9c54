/*
 * Checks PlanReloadFrame row by row: clock readings, a reload time and an animation length go in,
 * and an animation position, a finished flag and a blend rate come out. The calls share no state.
 */
#include <gtest/gtest.h>

#include "weaponlib/reload/ReloadTimeline.h"

using weaponlib::PlanReloadFrame;

TEST(PlanReloadFrame, MapsTheClockOntoTheAnimationLength) {
    struct Case {
        std::uint32_t now;
        std::uint32_t start;
        std::uint32_t reloadMs;
        float length;
        float time;
        bool finished;
    };
    // In the wrap row the start lies 200 ms before zero, so 400 of 800 ms have passed: half of
    // 1.6.
    const Case cases[] = {
        {1000, 1000, 3000, 3.0f, 0.0f, false},
        {2500, 1000, 3000, 3.0f, 1.5f, false},
        {3999, 1000, 3000, 3.0f, 3.0f * 2999.0f / 3000.0f, false},
        {4000, 1000, 3000, 3.0f, 3.0f, true},
        {9000, 1000, 3000, 3.0f, 3.0f, true},
        // A throw shown faster than its animation, and a reload shown slower.
        {500, 0, 1000, 2.0f, 1.0f, false},
        {1000, 0, 4000, 2.0f, 0.5f, false},
        // Across the wrap of the game's clock.
        {200, 0xFFFFFF38u, 800, 1.6f, 0.8f, false},
        // A play of no length is over at once.
        {0, 0, 0, 3.0f, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const auto frame = PlanReloadFrame(c.now, c.start, c.reloadMs, c.length, 0.0f);
        EXPECT_FLOAT_EQ(c.time, frame.currentTime);
        EXPECT_EQ(c.finished, frame.finished);
    }
}

TEST(PlanReloadFrame, BlendsInWhilePlayingAndOutWhenDone) {
    EXPECT_FLOAT_EQ(14.0f, PlanReloadFrame(10, 0, 100, 1.0f, 0.0f).blendDelta);
    // While playing, the rate is 14 times what the last argument lacks to 1, here 14 * 0.25. A
    // finished play expects the full -14 even at 0.5.
    EXPECT_FLOAT_EQ(3.5f, PlanReloadFrame(10, 0, 100, 1.0f, 0.75f).blendDelta);
    EXPECT_FLOAT_EQ(0.0f, PlanReloadFrame(10, 0, 100, 1.0f, 1.0f).blendDelta);
    EXPECT_FLOAT_EQ(-14.0f, PlanReloadFrame(100, 0, 100, 1.0f, 0.5f).blendDelta);
}

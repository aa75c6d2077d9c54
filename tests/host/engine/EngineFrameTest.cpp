/*
 * Checks the per-frame decisions of the engine: the length of the time step, what is paused,
 * whether the reload key was newly pressed, and which settings records are taken. PlanWeaponFrame
 * carries the last time and key state between calls through two reference arguments, so repeated
 * calls with the same inputs can give different answers.
 */
#include <gtest/gtest.h>

#include "ombrix/engine/services/EngineFrame.h"

using ombrix::FrameInputs;
using ombrix::PlanWeaponFrame;

TEST(EngineFrame, StepIsZeroFirstAndCappedAfterAFreeze) {
    // A previous time of 0 means there was no earlier frame. Without that rule the first step
    // would be a capped 0.1 s.
    EXPECT_FLOAT_EQ(0.0f, ombrix::FrameStepSeconds(5000, 0));
    EXPECT_FLOAT_EQ(0.016f, ombrix::FrameStepSeconds(5016, 5000));
    EXPECT_FLOAT_EQ(0.1f, ombrix::FrameStepSeconds(10000, 5000));
    // Unsigned subtraction gives 5 - 0xFFFFFFFB = 10 ms, so the wrap needs no special case.
    EXPECT_FLOAT_EQ(0.01f, ombrix::FrameStepSeconds(5, 0xFFFFFFFBu));  // across the clock's wrap
}

TEST(EngineFrame, AudioPausesForPauseMenuOrLostFocus) {
    struct Case {
        bool user, code, menu, front, paused, gamePaused;
    };
    // User and code pauses stop both game and audio. An open menu or lost focus silences the audio
    // while the game is not marked as paused.
    const Case cases[] = {
        {false, false, false, true, false, false}, {true, false, false, true, true, true},
        {false, true, false, true, true, true},    {false, false, true, true, true, false},
        {false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        std::uint32_t last = 0;
        bool wasDown = false;
        const auto plan = PlanWeaponFrame({100, c.user, c.code, c.menu, c.front, false}, false, last, wasDown);
        EXPECT_EQ(c.paused, plan.audioPaused);
        EXPECT_EQ(c.gamePaused, plan.gamePaused);
        // The time is stored on paused frames as well.
        EXPECT_EQ(100u, last);
    }
}

TEST(EngineFrame, ReloadKeyActsOnANewPressOnly) {
    std::uint32_t last = 0;
    // This holds the key state of the previous call. Setting it back to false stands for releasing
    // the key between frames.
    bool wasDown = false;
    FrameInputs in{100, false, false, false, true, true};
    EXPECT_TRUE(PlanWeaponFrame(in, false, last, wasDown).reloadPressed);
    EXPECT_FALSE(PlanWeaponFrame(in, false, last, wasDown).reloadPressed);  // still held

    // Pressed during a pause: tracked, not acted on; unpausing with R held is no new press.
    wasDown = false;
    in.userPause = true;
    EXPECT_FALSE(PlanWeaponFrame(in, false, last, wasDown).reloadPressed);
    // The held key is recorded during the pause; otherwise the next call would take it for a new
    // press.
    EXPECT_TRUE(wasDown);
    in.userPause = false;
    EXPECT_FALSE(PlanWeaponFrame(in, false, last, wasDown).reloadPressed);

    // A hub menu swallows the press.
    wasDown = false;
    EXPECT_FALSE(PlanWeaponFrame(in, true, last, wasDown).reloadPressed);
}

TEST(EngineFrame, SettingsRecordsTheEngineTakes) {
    // This is the accepted baseline. The refused records below each depart from it in a single
    // value.
    weaponlib::WeaponSettingsV1 record{24, 1, 1, 0, 100, 0};
    EXPECT_TRUE(ombrix::IsAcceptableEngineSettings(&record));
    record.size = 28;  // a larger record from a newer hub is taken
    EXPECT_TRUE(ombrix::IsAcceptableEngineSettings(&record));
    // A record shorter than 24 bytes would lack fields the engine reads, so a smaller size is
    // refused while a larger one passes.
    record.size = 20;
    EXPECT_FALSE(ombrix::IsAcceptableEngineSettings(&record));
    record = {24, 2, 1, 0, 100, 0};
    EXPECT_FALSE(ombrix::IsAcceptableEngineSettings(&record));
    record = {24, 1, 2, 0, 100, 0};
    EXPECT_FALSE(ombrix::IsAcceptableEngineSettings(&record));
    // 100 is the highest accepted value of the fifth field.
    record = {24, 1, 1, 0, 101, 0};
    EXPECT_FALSE(ombrix::IsAcceptableEngineSettings(&record));
    EXPECT_FALSE(ombrix::IsAcceptableEngineSettings(nullptr));
}

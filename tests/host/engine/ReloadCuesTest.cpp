#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/engine/runtime/ReloadCues.h"

using ombrix::CueTimeMs;
using ombrix::ReloadCue;

TEST(ReloadCues, CueTimeFollowsTheAnimationTimeline) {
    struct Case {
        std::uint32_t elapsed, anim, action, cue;
    };
    const Case cases[] = {
        {0, 3500, 2000, 0},
        {1000, 3500, 2000, 1750},       // an empty reload of the Mark II runs faster than its animation
        {2000, 3500, 2000, 3500},
        {5000, 3500, 2000, 3500},       // capped at the animation's end
        {1500, 3500, 3000, 1750},
        {100, 2500, 0, 2500},           // a zero length counts as 1 ms
        // The product needs 64 bits: 4e9 x 10000 overflows 32.
        {4000000000u, 10000, 4000000000u, 10000},
        {2000000000u, 10000, 4000000000u, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elapsed << " " << c.anim << " " << c.action);
        EXPECT_EQ(c.cue, CueTimeMs(c.elapsed, c.anim, c.action));
    }
}

TEST(ReloadCues, BuiltInCuesPlayOnceInOrderAsTheirTimeComes) {
    const std::vector<ReloadCue> none;
    std::vector<std::string> played;
    std::uint32_t next = 0;
    const auto play = [&](const char* f) { played.push_back(f); };
    // "putin.wav" of the Mark II comes at 2467 of 3500: 2467/3500 into a 2000 ms empty reload.
    ombrix::PlayDueCues(2, none, CueTimeMs(1409, 3500, 2000), next, play);
    EXPECT_EQ((std::vector<std::string>{"switch.wav", "pullout.wav"}), played);
    ombrix::PlayDueCues(2, none, CueTimeMs(1410, 3500, 2000), next, play);
    EXPECT_EQ((std::vector<std::string>{"switch.wav", "pullout.wav", "putin.wav"}), played);
    ombrix::PlayDueCues(2, none, 3500, next, play);
    EXPECT_EQ(3u, played.size());
    EXPECT_EQ(3u, next);
}

TEST(ReloadCues, ThrowCuesAndFileCues) {
    std::vector<std::string> played;
    const auto play = [&](const char* f) { played.push_back(f); };
    std::uint32_t next = 0;
    ombrix::PlayDueCues(4, {}, 2900, next, play);
    ASSERT_EQ(11u, played.size());
    EXPECT_EQ("cloth_enter.wav", played.front());
    EXPECT_EQ("throw.wav", played.back());

    // Weapons 5 to 9 play the cues of their file; the others ignore a file list.
    const std::vector<ReloadCue> file{{100, "a.wav"}, {100, "b.wav"}, {900, "c.wav"}};
    played.clear();
    next = 0;
    ombrix::PlayDueCues(7, file, 100, next, play);
    EXPECT_EQ((std::vector<std::string>{"a.wav", "b.wav"}), played);
    ombrix::PlayDueCues(7, file, 5000, next, play);
    EXPECT_EQ(3u, played.size());
    played.clear();
    next = 0;
    ombrix::PlayDueCues(3, file, 5000, next, play);
    EXPECT_EQ((std::vector<std::string>{"reload_open.wav", "reload_insert.wav", "reload_close.wav"}), played);

    std::vector<std::string> all;
    ombrix::ForEachCueFile(9, file, [&](const char* f) { all.push_back(f); });
    EXPECT_EQ((std::vector<std::string>{"a.wav", "b.wav", "c.wav"}), all);
}

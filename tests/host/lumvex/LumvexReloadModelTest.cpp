/*
 * Checks which reload clips ParseLxr accepts, using files built in memory by MakeLxrClip and
 * WriteLxr, and which text ReloadModelLine gives for a ready, missing or wrongly timed clip. The
 * table moves one property at a time while the others stay within range.
 */
#include <gtest/gtest.h>

#include <string>

#include "lumvex/reload/ReloadClip.h"
#include "tests/fixtures/LxrWriter.h"

using fixtures::MakeLxrClip;
using fixtures::WriteLxr;

TEST(LumvexReloadClip, ReducedRulesJustInsideAndOutsideEachLimit) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    // Accepted are 500 to 10,000 ms and 2 to 600 frames, both ends included, with at most 32
    // parts. MakeLxrClip takes frames, parts and milliseconds in that order.
    const Case cases[] = {
        {"499 ms", WriteLxr(MakeLxrClip(3, 2, 499)), false},
        {"500 ms", WriteLxr(MakeLxrClip(3, 2, 500)), true},
        {"10,000 ms", WriteLxr(MakeLxrClip(3, 2, 10000)), true},
        {"10,001 ms", WriteLxr(MakeLxrClip(3, 2, 10001)), false},
        {"LXR2, which the weapon motion takes", WriteLxr(MakeLxrClip(3, 2, 3000, "LXR2")), false},
        {"1 frame", WriteLxr(MakeLxrClip(1, 2, 3000)), false},
        {"600 frames", WriteLxr(MakeLxrClip(600, 1, 3000)), true},
        {"601 frames", WriteLxr(MakeLxrClip(601, 1, 3000)), false},
        {"32 parts", WriteLxr(MakeLxrClip(2, 32, 3000)), true},
        {"33 parts", WriteLxr(MakeLxrClip(2, 33, 3000)), false},
    };
    for (const Case& c : cases) {
        // With a fresh track for each case, a non-zero duration can only come from that case's own
        // parse.
        weaponlib::LxrTrack track;
        EXPECT_EQ(lumvex::ParseLxr(track, c.bytes.data(), c.bytes.size()), c.accepted) << c.name;
        EXPECT_EQ(track.durationMs != 0, c.accepted) << c.name << ": a refused clip leaves the track empty";
    }
    // The file's size gate: 16 to 600,000 bytes.
    EXPECT_FALSE(weaponlib::IsLxrFileSizeAllowed(15));
    EXPECT_TRUE(weaponlib::IsLxrFileSizeAllowed(16));
    EXPECT_TRUE(weaponlib::IsLxrFileSizeAllowed(600000));
    EXPECT_FALSE(weaponlib::IsLxrFileSizeAllowed(600001));
}

TEST(LumvexReloadClip, AssetLineSaysWhyTheReloadPresentationIsOff) {
    EXPECT_EQ(lumvex::ReloadModelLine(true, 3000, 3000), "Animated reload weapon model ready; duration=3000ms.");
    EXPECT_EQ(lumvex::ReloadModelLine(false, 0, 3000), "Animated reload weapon model unavailable; duration=0ms.");
    // Being 1 ms short is enough for the extra sentence. A missing clip does not get it, although
    // its 0 ms differs from 3000 too.
    EXPECT_EQ(lumvex::ReloadModelLine(true, 2999, 3000),
              "Animated reload weapon model ready; duration=2999ms. CJ reload presentation off: the clip must last "
              "exactly 3000ms.");
}

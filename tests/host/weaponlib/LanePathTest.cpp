/*
 * Checks that lane path names survive a round trip through the parser, that unknown text gives no
 * path, and that a cap can only lower the widest path. Null text must be refused as well.
 */
#include <gtest/gtest.h>

#include <optional>

#include "weaponlib/lanes/LanePath.h"

using weaponlib::LanePath;

TEST(LanePath, NamesParseBackAndAnythingElseIsNoCap) {
    for (const LanePath path : {LanePath::Sse2, LanePath::Avx, LanePath::Avx2, LanePath::Avx512}) {
        EXPECT_EQ(path, weaponlib::ParseLanePath(weaponlib::LanePathName(path)));
    }
    // Letter case is ignored, but a trailing blank or a longer name is not forgiven.
    EXPECT_EQ(LanePath::Avx2, weaponlib::ParseLanePath("AVX2"));
    for (const char* other : {"", "avx5", "avx2 ", "sse", "avx512f"}) {
        EXPECT_EQ(std::nullopt, weaponlib::ParseLanePath(other)) << other;
    }
    EXPECT_EQ(std::nullopt, weaponlib::ParseLanePath(nullptr));
}

TEST(LanePath, ACapLowersThePathButNeverRaisesIt) {
    struct Case {
        LanePath widest;
        std::optional<LanePath> cap;
        LanePath taken;
    };
    const Case cases[] = {
        {LanePath::Avx512, std::nullopt, LanePath::Avx512}, {LanePath::Avx512, LanePath::Avx2, LanePath::Avx2},
        {LanePath::Avx512, LanePath::Sse2, LanePath::Sse2}, {LanePath::Avx2, LanePath::Avx512, LanePath::Avx2},
        {LanePath::Avx, LanePath::Avx2, LanePath::Avx},     {LanePath::Sse2, LanePath::Avx, LanePath::Sse2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.taken, weaponlib::CapLanePath(c.widest, c.cap)) << weaponlib::LanePathName(c.widest);
    }
    // This comparison relies on the enumerators being declared from narrowest to widest. It holds
    // on any processor because it names no particular path.
    EXPECT_LE(weaponlib::ActiveLanePath(), weaponlib::ProcessorLanePath());
}

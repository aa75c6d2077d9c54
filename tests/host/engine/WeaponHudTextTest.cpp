/*
 * Checks the two lines of text shown for the weapon in hand and where they are placed. Small
 * helpers format a state into a buffer of the real capacity and return it as a string, so the
 * tests can compare content and length.
 */
#include <gtest/gtest.h>

#include <string>

#include "ombrix/engine/services/WeaponHudText.h"

using ombrix::WeaponHudState;

namespace {

std::string Line(const WeaponHudState& s) {
    // Left uninitialised: the formatter has to write the terminating zero itself.
    char out[ombrix::kAmmoLineCapacity];
    ombrix::FormatAmmoLine(s, out);
    return out;
}
std::string Hint(const WeaponHudState& s, const char* key) {
    char out[ombrix::kKeyHintCapacity];
    ombrix::FormatKeyHint(s, key, out);
    return out;
}

}  // namespace

TEST(WeaponHudText, AmmunitionLineInEachFormat) {
    struct Case {
        WeaponHudState state;
        const char* line;
    };
    // After the name come busy, infinite magazine, infinite reserve, rounds and reserve. Busy wins
    // over the rest. With an infinite magazine the line shows one sum, 3 + 90 = 93, unless the
    // reserve is infinite too.
    const Case cases[] = {
        {{2, "LUMVEX MARK II", true, false, false, 3, 4}, "LUMVEX MARK II ~w~ RELOADING"},
        {{4, "ZIMBLE BOMB", true, false, true, 3, 0}, "ZIMBLE BOMB ~w~ WINDING"},
        {{5, "VARDEL OF FIRE", false, true, true, 3, 90}, "VARDEL OF FIRE ~w~ INF / NO RELOAD"},
        {{5, "VARDEL OF FIRE", false, true, false, 3, 90}, "VARDEL OF FIRE ~w~ 93 / NO RELOAD"},
        {{2, "LUMVEX MARK II", false, false, false, 21, 162}, "LUMVEX MARK II ~w~ 21 / 162"},
        {{4, "ZIMBLE BOMB", false, false, true, 3, 0}, "ZIMBLE BOMB ~w~ INF"},
        {{4, "ZIMBLE BOMB", false, true, true, 3, 0}, "ZIMBLE BOMB ~w~ INF"},  // infinite magazine means nothing to it
        {{3, "SCORVANE", false, false, true, 1, 60}, "SCORVANE ~w~ 1 / INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, Line(c.state));
}

TEST(WeaponHudText, KeyHintPerWeaponKind) {
    EXPECT_EQ("FIRE: THROW     F9: WEAPONS", Hint({4, "ZIMBLE BOMB"}, "F9"));
    // With an infinite magazine there is nothing to reload, so that half of the hint is dropped.
    EXPECT_EQ("F9: WEAPONS", Hint({2, "LUMVEX MARK II", false, true}, "F9"));
    EXPECT_EQ("R: RELOAD     TAB: WEAPONS", Hint({3, "SCORVANE"}, "TAB"));
    // A null key name prints as nothing.
    EXPECT_EQ("R: RELOAD     : WEAPONS", Hint({3, "SCORVANE"}, nullptr));
}

TEST(WeaponHudText, LongTextsAreCutToTheirBuffers) {
    const std::string longName(300, 'N');
    // One less than the 120 byte buffer, which leaves room for the terminating zero; the hint's
    // 127 follows from 128 in the same way.
    EXPECT_EQ(119u, Line({2, longName.c_str(), false, false, false, 1, 2}).size());
    EXPECT_EQ(127u, Hint({2, "X"}, longName.c_str()).size());
}

TEST(WeaponHudText, LayoutScalesWithTheScreenHeight) {
    const ombrix::WeaponHudLayout at900 = ombrix::ComputeWeaponHudLayout(1600, 900);
    EXPECT_FLOAT_EQ(0.55f, at900.ammoLine.scaleX);
    EXPECT_FLOAT_EQ(1.1f, at900.ammoLine.scaleY);
    // A margin of 36 from the right edge of 1600. At twice the height it doubles as well: 3200 -
    // 72 = 3128.
    EXPECT_FLOAT_EQ(1564.0f, at900.ammoLine.x);
    EXPECT_FLOAT_EQ(240.0f, at900.ammoLine.y);
    EXPECT_FLOAT_EQ(0.33f, at900.keyHint.scaleX);
    EXPECT_FLOAT_EQ(0.7f, at900.keyHint.scaleY);
    EXPECT_FLOAT_EQ(270.0f, at900.keyHint.y);
    const ombrix::WeaponHudLayout at1800 = ombrix::ComputeWeaponHudLayout(3200, 1800);
    EXPECT_FLOAT_EQ(3128.0f, at1800.keyHint.x);
    EXPECT_FLOAT_EQ(540.0f, at1800.keyHint.y);
    EXPECT_FLOAT_EQ(2.2f, at1800.ammoLine.scaleY);
}

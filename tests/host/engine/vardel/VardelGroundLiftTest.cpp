/*
 * Checks the parts of the ground correction that need no game: lifting and restoring matrices
 * through a save block, deciding whether a floor counts, and choosing when a trace line is due and
 * with what reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "ombrix/engine/vardel/ground/VardelGroundLift.h"

using namespace ombrix;

TEST(VardelGroundLiftTest, LiftAndPutBackRestoreTheMatricesByteForByte) {
    game::RwMatrix m[3];
    for (int i = 0; i < 3; ++i) {
        // Each matrix gets its own byte pattern, 0x11, 0x22 or 0x33, so a restore that mixed up
        // two matrices would fail the comparison.
        std::memset(&m[i], 0x11 * (i + 1), sizeof(m[i]));  // the padding words too
        m[i].flags = 0x20003;
        m[i].pos = {1.0f, 2.0f, 0.5f * i};
    }
    game::RwMatrix before[3];
    std::memcpy(before, m, sizeof(m));
    auto block = std::make_unique<VardelGroundSave>();
    ASSERT_TRUE(LiftVardelBoneMatrices(*block, m, 3, 0.208f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(0.5f * i + 0.208f, m[i].pos.z);
        EXPECT_EQ(0x3u, m[i].flags);
        EXPECT_EQ(before[i].pos.x, m[i].pos.x);
    }
    PutBackVardelBoneMatrices(*block, m);
    EXPECT_EQ(0, std::memcmp(before, m, sizeof(m)));
    EXPECT_FALSE(LiftVardelBoneMatrices(*block, m, 0, 0.1f));
    // The array holds three matrices, so a count of 129 must be refused before any of them is
    // touched.
    EXPECT_FALSE(LiftVardelBoneMatrices(*block, m, 129, 0.1f));
}

TEST(VardelGroundLiftTest, FloorAndTraceLines) {
    EXPECT_TRUE(VardelHasFloor(true, 10.0f, 0.0f, true, 11.0f));
    EXPECT_FALSE(VardelHasFloor(false, 10.0f, 0.0f, true, 11.0f));
    EXPECT_FALSE(VardelHasFloor(true, NAN, 0.0f, true, 11.0f));
    EXPECT_FALSE(VardelHasFloor(true, 10.0f, -0.03f, true, 11.0f));  // falling
    EXPECT_FALSE(VardelHasFloor(true, 10.0f, 0.0f, false, 11.0f));   // thrown into the air
    // The height above the floor is 11.7 - 10 = 1.7 here, against 1.0 in the accepted case.
    EXPECT_FALSE(VardelHasFloor(true, 10.0f, 0.0f, true, 11.7f));    // too far above it

    // Wrapping the expected text in std::string compares characters instead of addresses; a null
    // result means no line is due.
    EXPECT_EQ(std::string("skin-residual"), VardelGroundTraceReason(true, false, 1000, 0, true));
    EXPECT_EQ(nullptr, VardelGroundTraceReason(true, false, 1249, 1000, false));
    EXPECT_EQ(std::string("airborne-or-no-floor"), VardelGroundTraceReason(false, false, 1250, 1000, false));
    // After a hand-off 16 ms are enough for a new line, while the same millisecond gives none.
    EXPECT_EQ(std::string("native-handoff-support"), VardelGroundTraceReason(true, true, 1016, 1000, false));
    EXPECT_EQ(nullptr, VardelGroundTraceReason(true, true, 1000, 1000, false));
}

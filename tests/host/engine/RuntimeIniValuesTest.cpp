/*
 * Checks two parsers that turn ini text into a bounded number, or into an empty result when the
 * text cannot be used.
 */
#include <gtest/gtest.h>

#include "ombrix/engine/assets/RuntimeIniValues.h"

TEST(RuntimeIniValues, MuzzleComponents) {
    EXPECT_FLOAT_EQ(2.99f, *ombrix::MuzzleComponent(L"2.99"));
    EXPECT_FLOAT_EQ(-2.5f, *ombrix::MuzzleComponent(L"  -2.5"));
    // Text after the number is ignored, as are blanks before it.
    EXPECT_FLOAT_EQ(0.5f, *ombrix::MuzzleComponent(L"0.5cm"));
    EXPECT_FALSE(ombrix::MuzzleComponent(L"3"));
    // The limit holds for both signs: 2.99 passes, 3 does not.
    EXPECT_FALSE(ombrix::MuzzleComponent(L"-3.0"));
    EXPECT_FALSE(ombrix::MuzzleComponent(L"abc"));
    EXPECT_FALSE(ombrix::MuzzleComponent(L""));
    EXPECT_FALSE(ombrix::MuzzleComponent(nullptr));
    EXPECT_FALSE(ombrix::MuzzleComponent(L"nan"));
    EXPECT_FALSE(ombrix::MuzzleComponent(L"inf"));
    // Too large even for a double.
    EXPECT_FALSE(ombrix::MuzzleComponent(L"1e400"));
}

TEST(RuntimeIniValues, ReleaseMatrixComponents) {
    EXPECT_FLOAT_EQ(1.01f, *ombrix::ReleaseMatrixComponent(L"1.01"));
    EXPECT_FLOAT_EQ(-1.01f, *ombrix::ReleaseMatrixComponent(L"-1.01"));
    // Just past the accepted 1.01.
    EXPECT_FALSE(ombrix::ReleaseMatrixComponent(L"1.02"));
    EXPECT_FLOAT_EQ(0.0f, *ombrix::ReleaseMatrixComponent(L"0"));
}

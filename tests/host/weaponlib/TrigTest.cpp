/*
 * Compares the library's own sine, arc, angle-wrapping, exponential and logarithm functions with
 * the standard ones. Each test sweeps a range in small steps and then pins the ends by hand:
 * clamped arguments, signed zeros, overflow, NaN and infinity. The tolerances are close to the
 * rounding error of a double, so a less exact approximation fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "weaponlib/math/Trig.h"

TEST(TrigTest, SineAndCosineMatchTheLibraryAcrossTurnsAndSigns) {
    // The range covers more than six turns each way, so the reduction to one turn is tested along
    // with the curve itself.
    for (double x = -40.0; x <= 40.0; x += 0.0137) {
        double s = 0.0;
        double c = 0.0;
        weaponlib::SinCos(x, s, c);
        ASSERT_NEAR(std::sin(x), s, 2e-15) << x;
        ASSERT_NEAR(std::cos(x), c, 2e-15) << x;
    }
    float s = 0.0f;
    float c = 0.0f;
    weaponlib::SinCosF(0.3926991f, s, c);
    EXPECT_FLOAT_EQ(std::sin(0.3926991f), s);
    EXPECT_FLOAT_EQ(std::cos(0.3926991f), c);
    weaponlib::SinCosF(std::numeric_limits<float>::infinity(), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(TrigTest, ArcCosineMatchesTheLibraryAndClampsItsArgument) {
    for (double x = -1.0; x <= 1.0; x += 0.00093) ASSERT_NEAR(std::acos(x), weaponlib::Acos(x), 1e-12) << x;
    EXPECT_NEAR(std::acos(0.9999999), weaponlib::Acos(0.9999999), 1e-12);
    // Arguments past the ends count as 1 or -1, giving 0 and pi where the standard function would
    // give NaN. A NaN argument still comes back as NaN.
    EXPECT_EQ(0.0, weaponlib::Acos(1.5));
    EXPECT_DOUBLE_EQ(std::acos(-1.0), weaponlib::Acos(-3.0));
    EXPECT_TRUE(std::isnan(weaponlib::Acos(std::numeric_limits<double>::quiet_NaN())));
}

TEST(TrigTest, ArcTangentMatchesTheLibraryAroundTheCircleAndOnItsAxes) {
    // The angle depends on the ratio of y to x alone, so the same sweep has to hold at tiny and at
    // huge radii.
    for (const double radius : {1e-9, 1.0, 150.0, 1e7}) {
        for (double angle = -3.2; angle <= 3.2; angle += 0.00071) {
            const double x = radius * std::cos(angle);
            const double y = radius * std::sin(angle);
            ASSERT_NEAR(std::atan2(y, x), weaponlib::Atan2(y, x), 2e-15) << x << "," << y;
        }
    }
    // Axes, diagonals and signed zeros exactly as the library has them.
    const double cases[][2] = {{0.0, 0.0},  {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}, {0.0, -2.0}, {-0.0, -2.0},
                               {3.0, 0.0},  {-3.0, 0.0}, {5.0, 5.0},  {-5.0, -5.0}, {1e-300, 1e300}, {1e300, -1e-300}};
    for (const auto& c : cases) {
        const double want = std::atan2(c[0], c[1]);
        const double got = weaponlib::Atan2(c[0], c[1]);
        EXPECT_NEAR(want, got, 1e-15) << c[0] << "," << c[1];
        // The sign needs its own check because 0.0 and -0.0 are equal to EXPECT_NEAR.
        EXPECT_EQ(std::signbit(want), std::signbit(got)) << c[0] << "," << c[1];
    }
    EXPECT_TRUE(std::isnan(weaponlib::Atan2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
    // Here the function departs from the standard one, which returns 0 for an infinite x.
    EXPECT_TRUE(std::isnan(weaponlib::Atan2(1.0, std::numeric_limits<double>::infinity())));
}

TEST(TrigTest, WrappedAnglesMatchTheLibraryRemainderOfATurn) {
    const double turn = 2.0 * std::acos(-1.0);
    for (const double x : {0.0, 1.0, -1.0, 3.1, -3.1, 3.2, -3.2, 6.3, -6.3, 9.5, -9.5, 100.0, -12345.678}) {
        // The result lies within half a turn of zero: 3.2 is just past pi and becomes 3.2 - 6.283,
        // about -3.083.
        EXPECT_NEAR(std::remainder(x, turn), weaponlib::WrapAngle(x), 1e-12) << x;
    }
    EXPECT_TRUE(std::isnan(weaponlib::WrapAngle(std::numeric_limits<double>::infinity())));
}

TEST(TrigTest, PhasesEqualTheLibraryRemainderExactly) {
    struct Case {
        double t;
        float length;
    } cases[] = {
        {0.0, 1.0f},       {0.25, 1.0f},          {3.0, 1.0f},            {7.3, 1.0f},  // whole cycles and parts
        {0.5, 2.75f},      {11.0, 2.75f},         {4294967.295, 1.3333f},  // a day-long game clock
        {1.7f, 0.0333f},   {123.456, 0.1f},       {2.75, 2.75f},
    };
    for (const Case& c : cases) {
        // Exact equality is fair because fmod has no rounding error. The length is widened to
        // double first, so both sides divide by the same value; 0.1f is not 0.1. A time equal to
        // the length, as with 2.75, wraps to 0.
        EXPECT_EQ(std::fmod(c.t, double(c.length)), weaponlib::WrapPhase(c.t, c.length)) << c.t << " " << c.length;
    }
    // Outside the fast range: the library's answer.
    EXPECT_EQ(std::fmod(-2.5, 1.0), weaponlib::WrapPhase(-2.5, 1.0));
    EXPECT_EQ(std::fmod(1e20, 3.0), weaponlib::WrapPhase(1e20, 3.0));
}

TEST(TrigTest, ExponentialMatchesTheLibraryFromUnderflowToOverflow) {
    for (double x = -740.0; x <= 709.0; x += 0.173) {
        const double want = std::exp(x);
        // The tolerance scales with the result. Near -740 it rounds to zero, so those tiny values
        // must match exactly.
        ASSERT_NEAR(want, weaponlib::Exp(x), want * 4e-16) << x;
    }
    for (const double x : {-1e-3, -0.7, 1e-9, 0.3466, -0.3466}) EXPECT_NEAR(std::exp(x), weaponlib::Exp(x), 4e-16) << x;
    EXPECT_EQ(1.0, weaponlib::Exp(0.0));
    EXPECT_EQ(0.0, weaponlib::Exp(-800.0));
    EXPECT_TRUE(std::isinf(weaponlib::Exp(710.0)));
    EXPECT_TRUE(std::isnan(weaponlib::Exp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(TrigTest, DecimalLogarithmMatchesTheLibraryOverTheNormalRange) {
    for (double x = 1e-300; x < 1e300; x *= 1.37) {
        const double want = std::log10(x);
        // Near 1 the logarithm approaches zero and a purely relative tolerance would vanish, hence
        // the small fixed floor.
        ASSERT_NEAR(want, weaponlib::Log10(x), std::max(std::fabs(want) * 4e-16, 1e-17)) << x;
    }
    // Either side of 1, where the result has no exponent part to hide an error in.
    for (const double x : {0.999999, 1.0000001, 0.7071, 1.4142, 0.0001}) {
        EXPECT_NEAR(std::log10(x), weaponlib::Log10(x), std::fabs(std::log10(x)) * 4e-16) << x;
    }
    EXPECT_EQ(0.0, weaponlib::Log10(1.0));
    // 0.1f lies slightly above 0.1, but the difference is lost when the logarithm is rounded to
    // float, leaving exactly -1.
    EXPECT_EQ(-1.0f, static_cast<float>(weaponlib::Log10(0.1f)));
    // Zero gives NaN here, unlike the standard function's negative infinity.
    EXPECT_TRUE(std::isnan(weaponlib::Log10(0.0)) && std::isnan(weaponlib::Log10(-2.0)));
    EXPECT_TRUE(std::isinf(weaponlib::Log10(std::numeric_limits<double>::infinity())));
}

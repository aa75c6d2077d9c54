#include "weaponlib/math/Trig.h"

#include <array>
#include <cmath>
#include <limits>

namespace weaponlib {
namespace {

constexpr double kPiOver2 = 1.57079632679489661923;
constexpr double kTwoOverPi = 0.63661977236758134308;
// pi/2 in three parts, so k * part is exact for the k a float argument can reach.
constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
constexpr double kPiOver2Mid = 6.07710050650619224932e-11;
constexpr double kPiOver2Lo = 2.02226624879595063154e-21;

// Taylor series on |r| <= pi/4, to the term below double's precision there.
double SinKernel(double r) {
    const double r2 = r * r;
    return r * (1.0 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
           r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));
}

double CosKernel(double r) {
    const double r2 = r * r;
    return 1.0 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
           r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
}

// The coefficients of asin's series in x^2, computed once by the compiler, so that a call divides
// nothing: term n is term n - 1 times (2n - 1)^2 / (2n (2n + 1)).
constexpr int kAsinTerms = 26;
constexpr std::array<double, kAsinTerms> kAsinCoefficients = [] {
    std::array<double, kAsinTerms> c{};
    c[0] = 1.0;
    for (int n = 1; n < kAsinTerms; ++n) {
        c[n] = c[n - 1] * (2.0 * n - 1.0) * (2.0 * n - 1.0) / ((2.0 * n) * (2.0 * n + 1.0));
    }
    return c;
}();

// asin on [0, 0.5] by its series (the terms fall by at least a quarter each), smallest term first.
double AsinSmall(double x) {
    const double x2 = x * x;
    double sum = kAsinCoefficients[kAsinTerms - 1];
    for (int n = kAsinTerms - 2; n >= 0; --n) sum = sum * x2 + kAsinCoefficients[n];
    return x * sum;
}

}  // namespace

void SinCos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Angles this large never come from the game; the library's answer is good enough there.
    if (std::fabs(x) > 1.0e9) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    const double scaled = x * kTwoOverPi;
    const long long k = static_cast<long long>(scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    const double kd = static_cast<double>(k);
    const double r = ((x - kd * kPiOver2Hi) - kd * kPiOver2Mid) - kd * kPiOver2Lo;
    const double sr = SinKernel(r);
    const double cr = CosKernel(r);
    switch (static_cast<int>(k & 3)) {
        case 0: s = sr; c = cr; break;
        case 1: s = cr; c = -sr; break;
        case 2: s = -sr; c = -cr; break;
        default: s = -cr; c = sr; break;
    }
}

void SinCosF(float x, float& s, float& c) {
    double sd = 0.0;
    double cd = 0.0;
    SinCos(x, sd, cd);
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}

double Sin(double x) {
    double s = 0.0;
    double c = 0.0;
    SinCos(x, s, c);
    return s;
}

double Cos(double x) {
    double s = 0.0;
    double c = 0.0;
    SinCos(x, s, c);
    return c;
}

double Acos(double x) {
    if (std::isnan(x)) return x;
    if (x >= 1.0) return 0.0;
    if (x <= -1.0) return 2.0 * kPiOver2;
    const double ax = std::fabs(x);
    if (ax <= 0.5) return kPiOver2 - (x < 0 ? -AsinSmall(ax) : AsinSmall(ax));
    // acos(a) = 2 asin(sqrt((1 - a) / 2)) for a in (0.5, 1).
    const double half = 2.0 * AsinSmall(std::sqrt((1.0 - ax) * 0.5));
    return x > 0 ? half : 2.0 * kPiOver2 - half;
}

}  // namespace weaponlib

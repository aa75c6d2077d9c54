#include "weaponlib/math/Trig.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// c[0] + c[1] x + c[2] x^2 + ..., the highest power's term added first.
template <std::size_t N>
double Series(const std::array<double, N>& c, double x) {
    double sum = c[N - 1];
    for (std::size_t n = N - 1; n-- > 0;) sum = sum * x + c[n];
    return sum;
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

// asin on [0, 0.5] by its series (the terms fall by at least a quarter each).
double AsinSmall(double x) { return x * Series(kAsinCoefficients, x * x); }

// atan on [-tan(pi/12), tan(pi/12)] by its series; the terms fall by at least 0.071 each, so 14 of
// them reach double's precision.
constexpr int kAtanTerms = 14;
constexpr std::array<double, kAtanTerms> kAtanCoefficients = [] {
    std::array<double, kAtanTerms> c{};
    for (int n = 0; n < kAtanTerms; ++n) c[n] = (n % 2 == 0 ? 1.0 : -1.0) / (2.0 * n + 1.0);
    return c;
}();

double AtanSmall(double x) { return x * Series(kAtanCoefficients, x * x); }

// 1/n! for e^r on |r| <= ln2 / 2, where r^15/15! falls below double's precision.
constexpr int kExpTerms = 15;
constexpr std::array<double, kExpTerms> kExpCoefficients = [] {
    std::array<double, kExpTerms> c{};
    c[0] = 1.0;
    for (int n = 1; n < kExpTerms; ++n) c[n] = c[n - 1] / n;
    return c;
}();

// 2^k for k within double's normal exponents, built from its bits.
double PowerOfTwo(int k) {
    const std::uint64_t bits = static_cast<std::uint64_t>(k + 1023) << 52;
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// 2 atanh(s) = ln((1 + s) / (1 - s)) by its odd series on |s| <= 0.1716, where the terms fall by
// s^2 <= 0.0295 each.
constexpr int kLogTerms = 12;
constexpr std::array<double, kLogTerms> kLogCoefficients = [] {
    std::array<double, kLogTerms> c{};
    for (int n = 0; n < kLogTerms; ++n) c[n] = 2.0 / (2.0 * n + 1.0);
    return c;
}();

// x as k * pi/2 + r with r in [-pi/4, pi/4]: the quadrant k & 3 and r. |x| <= 1e9 keeps k within
// 32 bits, which SSE2 converts without x87 help in the 32-bit build.
struct Reduced {
    int quadrant;
    double r;
};

Reduced Reduce(double x) {
    const double scaled = x * kTwoOverPi;
    const int k = static_cast<int>(scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    const double kd = static_cast<double>(k);
    return {k & 3, ((x - kd * kPiOver2Hi) - kd * kPiOver2Mid) - kd * kPiOver2Lo};
}

// Angles this large never come from the game; the library's answer is good enough there.
constexpr double kLargestReduced = 1.0e9;

}  // namespace

void SinCos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (std::fabs(x) > kLargestReduced) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    const Reduced reduced = Reduce(x);
    const double sr = SinKernel(reduced.r);
    const double cr = CosKernel(reduced.r);
    switch (reduced.quadrant) {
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

// Sin and Cos evaluate only the one series their quadrant needs; they give SinCos's values.
double Sin(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) > kLargestReduced) return std::sin(x);
    const Reduced reduced = Reduce(x);
    switch (reduced.quadrant) {
        case 0: return SinKernel(reduced.r);
        case 1: return CosKernel(reduced.r);
        case 2: return -SinKernel(reduced.r);
        default: return -CosKernel(reduced.r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) > kLargestReduced) return std::cos(x);
    const Reduced reduced = Reduce(x);
    switch (reduced.quadrant) {
        case 0: return CosKernel(reduced.r);
        case 1: return -SinKernel(reduced.r);
        case 2: return -CosKernel(reduced.r);
        default: return SinKernel(reduced.r);
    }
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

double Atan2(double y, double x) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::numeric_limits<double>::quiet_NaN();
    constexpr double kPi = 2.0 * kPiOver2;
    constexpr double kPiOver6 = kPi / 6.0;
    constexpr double kTanPiOver12 = 0.26794919243112270;
    constexpr double kInvSqrt3 = 0.57735026918962576;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    // The angle from the nearer axis, in [0, pi/4]: a ratio of at most 1.
    const bool steep = ay > ax;
    const double t = ax == ay ? (ax == 0.0 ? 0.0 : 1.0) : (steep ? ax / ay : ay / ax);
    // atan(t) = pi/6 + atan((t - 1/sqrt3) / (1 + t/sqrt3)) brings t above tan(pi/12) down below it.
    double a = t > kTanPiOver12 ? kPiOver6 + AtanSmall((t - kInvSqrt3) / (1.0 + t * kInvSqrt3)) : AtanSmall(t);
    if (steep) a = kPiOver2 - a;
    if (std::signbit(x)) a = kPi - a;
    return std::signbit(y) ? -a : a;
}

double WrapAngle(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) > kLargestReduced) return std::remainder(x, 4.0 * kPiOver2);
    const double turns = x * (kTwoOverPi / 4.0);
    const double k = static_cast<double>(static_cast<int>(turns + (turns >= 0.0 ? 0.5 : -0.5)));
    // 2 pi in the same three parts as the reduction above, so k * part stays exact.
    return ((x - k * (4.0 * kPiOver2Hi)) - k * (4.0 * kPiOver2Mid)) - k * (4.0 * kPiOver2Lo);
}

double WrapPhase(double t, double length) {
    constexpr double kLargestQuotient = 536870912.0;  // 2^29
    const double quotient = t / length;
    if (!(t >= 0.0) || !(length > 0.0) || !(quotient < kLargestQuotient)) return std::fmod(t, length);
    // k * length is exact for a float length and k < 2^29; the differences below are exact too, as
    // the result needs no more bits than t or length has.
    const double k = static_cast<double>(static_cast<int>(quotient));
    double r = t - k * length;
    if (r < 0.0) r += length;
    if (r >= length) r -= length;
    return r;
}

double Exp(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 with its low bits zero
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kInvLn2 = 1.44269504088896338700e+00;
    if (std::isnan(x)) return x;
    if (x > 709.782712893384) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    // x = k ln2 + r with |r| <= ln2 / 2; k * kLn2Hi is exact for the k this range reaches.
    const double scaled = x * kInvLn2;
    const int k = static_cast<int>(scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    const double sum = Series(kExpCoefficients, r);
    // 2^k in two factors, each a normal double, so that results below the normal range come out too.
    const int half = k / 2;
    return sum * PowerOfTwo(half) * PowerOfTwo(k - half);
}

double Log10(double x) {
    constexpr double kLn2 = 0.69314718055994530942;
    constexpr double kInvLn10 = 0.43429448190325182765;
    constexpr double kSqrtHalf = 0.70710678118654752440;
    if (!(x > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(x)) return x;
    if (x < std::numeric_limits<double>::min()) return std::log10(x);
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)), read from the bits.
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = static_cast<int>(bits >> 52) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | (1023ull << 52);
    double m;
    std::memcpy(&m, &bits, sizeof m);
    if (m >= 2.0 * kSqrtHalf) {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    return (e * kLn2 + s * Series(kLogCoefficients, s * s)) * kInvLn10;
}

}  // namespace weaponlib

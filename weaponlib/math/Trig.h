#pragma once

// Sine, cosine, arc cosine, arc tangent, exponential and logarithm in plain SSE2 arithmetic. The 32-bit runtime library answers these
// with x87 instructions that cost far more than the per-frame paths can spend; these are accurate to
// a few units in the last place of a float, and to about 1e-12 in double.

namespace weaponlib {

// sin and cos of x (radians) at once; any finite x. A non-finite x gives NaN for both.
void SinCos(double x, double& s, double& c);
void SinCosF(float x, float& s, float& c);

double Sin(double x);
double Cos(double x);

// acos of x clamped to [-1, 1]; NaN stays NaN.
double Acos(double x);

// The angle of (x, y) in [-pi, pi], as std::atan2 gives it for finite arguments (signed zeros
// included), to about 1e-15; a NaN or infinite argument gives NaN.
double Atan2(double y, double x);

// x less the nearest whole number of turns, in [-pi, pi], as std::remainder(x, 2 pi); NaN for a
// non-finite x.
double WrapAngle(double x);

// t less the whole lengths it holds, for t >= 0 and length > 0: exactly std::fmod(t, length) when
// length is a float's value and t / length < 2^29 (a phase within a clip or a repeating cycle);
// other arguments go to std::fmod.
double WrapPhase(double t, double length);

// e^x to a few units in the last place; 0 below about -745, infinity above about 709.8, NaN for NaN.
double Exp(double x);

// log10 of x to a few units in the last place, for x > 0 within double's normal range (any finite
// x > 2^-1022); NaN for x <= 0 or NaN, infinity for infinity.
double Log10(double x);

}  // namespace weaponlib

#include "weaponlib/carry/LxhRotations.h"

#include <immintrin.h>

#include <bit>

#include "weaponlib/lanes/Avx512Lanes.h"

namespace weaponlib {

namespace {

// Keys are copied from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "LXH files are little-endian");
static_assert(sizeof(CarryPoseKey) == 32, "eight packed floats, as in the file");

constexpr float kSquaredLengthTolerance = 0.002f;

// 1 / length in double precision for lengths within 0.0011 of 1 (the square roots of the allowed
// squared lengths), without a division: the series 1 - e + e^2 in e = length - 1 (error below
// 1.4e-9) and one Newton step, which squares the error. What is left is the step's rounding, a few
// units in the last place of a double: a float divided by a float never lies within 2^-48 of a float
// rounding boundary, so c * (1 / length) rounds to exactly the float quotient c / length.
__m128d InverseLengths(__m128d length) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d e = _mm_sub_pd(length, one);
    const __m128d y = _mm_add_pd(one, _mm_mul_pd(e, _mm_sub_pd(e, one)));
    return _mm_mul_pd(y, _mm_sub_pd(two, _mm_mul_pd(length, y)));
}

// c[i] / length[i] for four lanes, rounded as a float division.
__m128 DivideLanes(__m128 c, __m128d inverseLow, __m128d inverseHigh) {
    const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(c), inverseLow));
    const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(c, c)), inverseHigh));
    return _mm_movelh_ps(low, high);
}

// Judges and stores four rotations. One packed square root serves the four. A component that is
// not finite, or whose square overflows, makes the squared length infinite or NaN, so the length
// test refuses it on its own.
bool AcceptFourRotations(const float* in, float* out) {
    __m128 x = _mm_loadu_ps(in);
    __m128 y = _mm_loadu_ps(in + 4);
    __m128 z = _mm_loadu_ps(in + 8);
    __m128 w = _mm_loadu_ps(in + 12);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 squared =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_mul_ps(w, w));
    const __m128 distance = _mm_and_ps(_mm_sub_ps(squared, _mm_set1_ps(1.0f)),
                                       _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    if (_mm_movemask_ps(_mm_cmple_ps(distance, _mm_set1_ps(kSquaredLengthTolerance))) != 0xF) return false;
    const __m128 length = _mm_sqrt_ps(squared);
    const __m128d inverseLow = InverseLengths(_mm_cvtps_pd(length));
    const __m128d inverseHigh = InverseLengths(_mm_cvtps_pd(_mm_movehl_ps(length, length)));
    x = DivideLanes(x, inverseLow, inverseHigh);
    y = DivideLanes(y, inverseLow, inverseHigh);
    z = DivideLanes(z, inverseLow, inverseHigh);
    w = DivideLanes(w, inverseLow, inverseHigh);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_storeu_ps(out, x);
    _mm_storeu_ps(out + 4, y);
    _mm_storeu_ps(out + 8, z);
    _mm_storeu_ps(out + 12, w);
    return true;
}

// Sixteen rotations at a time where the processor has AVX-512: each lane goes through the same
// operations in the same order as AcceptFourRotations, each rounded on its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__attribute__((target("avx512f"))) __m512d InverseLengths8(__m512d length) {
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d two = _mm512_set1_pd(2.0);
    const __m512d e = _mm512_sub_round_pd(length, one, kRoundEach);
    const __m512d y =
        _mm512_add_round_pd(one, _mm512_mul_round_pd(e, _mm512_sub_round_pd(e, one, kRoundEach), kRoundEach),
                            kRoundEach);
    return _mm512_mul_round_pd(
        y, _mm512_sub_round_pd(two, _mm512_mul_round_pd(length, y, kRoundEach), kRoundEach), kRoundEach);
}

__attribute__((target("avx512f"))) __m512 DivideLanes16(__m512 c, __m512d inverseLow, __m512d inverseHigh) {
    const __m256 low =
        _mm512_cvtpd_ps(_mm512_mul_round_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(c)), inverseLow, kRoundEach));
    const __m256 high = _mm512_cvtpd_ps(_mm512_mul_round_pd(_mm512_cvtps_pd(UpperHalf(c)), inverseHigh, kRoundEach));
    return JoinHalves(low, high);
}

__attribute__((target("avx512f"))) __m512 Multiply16(__m512 a, __m512 b) {
    return _mm512_mul_round_ps(a, b, kRoundEach);
}

__attribute__((target("avx512f"))) bool AcceptSixteenRotations(const float* in, float* out) {
    __m512 x = _mm512_loadu_ps(in);
    __m512 y = _mm512_loadu_ps(in + 16);
    __m512 z = _mm512_loadu_ps(in + 32);
    __m512 w = _mm512_loadu_ps(in + 48);
    TransposeInLanes(x, y, z, w);
    const __m512 squared = _mm512_add_round_ps(
        _mm512_add_round_ps(_mm512_add_round_ps(Multiply16(x, x), Multiply16(y, y), kRoundEach), Multiply16(z, z),
                            kRoundEach),
        Multiply16(w, w), kRoundEach);
    const __m512 distance = _mm512_abs_ps(_mm512_sub_round_ps(squared, _mm512_set1_ps(1.0f), kRoundEach));
    if (_mm512_cmp_ps_mask(distance, _mm512_set1_ps(kSquaredLengthTolerance), _CMP_LE_OQ) != 0xFFFF) return false;
    const __m512 length = _mm512_sqrt_ps(squared);
    const __m512d inverseLow = InverseLengths8(_mm512_cvtps_pd(_mm512_castps512_ps256(length)));
    const __m512d inverseHigh = InverseLengths8(_mm512_cvtps_pd(UpperHalf(length)));
    x = DivideLanes16(x, inverseLow, inverseHigh);
    y = DivideLanes16(y, inverseLow, inverseHigh);
    z = DivideLanes16(z, inverseLow, inverseHigh);
    w = DivideLanes16(w, inverseLow, inverseHigh);
    TransposeInLanes(x, y, z, w);
    _mm512_storeu_ps(out, x);
    _mm512_storeu_ps(out + 16, y);
    _mm512_storeu_ps(out + 32, z);
    _mm512_storeu_ps(out + 48, w);
    return true;
}

// How many rotations from the start pass, in whole blocks of sixteen: it stops before the first
// block with a failing rotation, which the four-lane loop then finds again.
__attribute__((target("avx512f"))) std::size_t AcceptSixteenAtATime(const float* in, std::size_t rotations,
                                                                    float* out) {
    std::size_t done = 0;
    while (done + 16 <= rotations && AcceptSixteenRotations(in + 4 * done, out + 4 * done)) done += 16;
    return done;
}
#pragma GCC diagnostic pop

}  // namespace

bool ReadLxhKeys(const std::uint8_t* file, std::size_t keyCount, CarryPoseKey* out, LxhLanes lanes) {
    if (keyCount % 2 != 0) return false;
    // The file's floats are read where they lie (the packed loads need no alignment).
    const float* in = reinterpret_cast<const float*>(file);
    float* stored = &out->first.x;
    const std::size_t rotations = 2 * keyCount;
    std::size_t done = 0;
    if (lanes == LxhLanes::Widest && RunsAvx512()) done = AcceptSixteenAtATime(in, rotations, stored);
    for (; done < rotations; done += 4) {
        if (!AcceptFourRotations(in + 4 * done, stored + 4 * done)) return false;
    }
    return true;
}

}  // namespace weaponlib

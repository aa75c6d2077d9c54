#pragma once

// What the readers' AVX-512 loops share. Such a loop takes sixteen floats (or eight doubles) a
// register where the processor runs AVX-512, and puts each lane through the same operations in the
// same order as the SSE2 loop beside it. AVX-512 carries fused multiply-adds, which the compiler may
// form from a plain product and sum; the explicitly rounded forms (kRoundEach) keep every product
// and sum rounded on its own, so both loops give the same verdicts and floats.

#include <immintrin.h>

#include "weaponlib/lanes/LanePath.h"

namespace weaponlib {

// Whether the AVX-512 loops run: the processor and the system run AVX-512 and OMBRIX_LANES allows it.
inline bool RunsAvx512() { return Runs(LanePath::Avx512); }

// GCC 12's AVX-512 header trips its own uninitialised-value warning inside these intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

inline constexpr int kRoundEach = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// Four rows of four quadruples each transposed within every 128-bit lane: row r's lane j becomes
// component r of the rows' lane j, and back again.
__attribute__((target("avx512f"))) inline void TransposeInLanes(__m512& a, __m512& b, __m512& c, __m512& d) {
    const __m512d t0 = _mm512_castps_pd(_mm512_unpacklo_ps(a, b));
    const __m512d t1 = _mm512_castps_pd(_mm512_unpackhi_ps(a, b));
    const __m512d t2 = _mm512_castps_pd(_mm512_unpacklo_ps(c, d));
    const __m512d t3 = _mm512_castps_pd(_mm512_unpackhi_ps(c, d));
    a = _mm512_castpd_ps(_mm512_unpacklo_pd(t0, t2));
    b = _mm512_castpd_ps(_mm512_unpackhi_pd(t0, t2));
    c = _mm512_castpd_ps(_mm512_unpacklo_pd(t1, t3));
    d = _mm512_castpd_ps(_mm512_unpackhi_pd(t1, t3));
}

__attribute__((target("avx512f"))) inline __m256 UpperHalf(__m512 v) {
    return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
}

__attribute__((target("avx512f"))) inline __m512 JoinHalves(__m256 low, __m256 high) {
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

#pragma GCC diagnostic pop

}  // namespace weaponlib

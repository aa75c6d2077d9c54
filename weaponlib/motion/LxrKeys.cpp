#include "weaponlib/motion/LxrKeys.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstring>

#include "weaponlib/lanes/Avx512Lanes.h"

namespace weaponlib {

namespace {

// Keys are copied from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "LXR files are little-endian");
static_assert(sizeof(LxrKey) == 28, "seven packed floats, as in the file");

constexpr std::size_t kKeyFloats = 7;
constexpr double kMinSquaredLength = 0.99;
constexpr double kMaxSquaredLength = 1.01;

// Judges and stores keys first and second (the same key for an odd last one). Their rotations are
// widened to double precision in two lanes; one packed square root and one packed division give
// both inverse lengths, by which the components are multiplied. A component that is not finite, or
// so large that its square overflows, makes the squared length infinite or NaN, so the length test
// refuses every such rotation on its own.
bool AcceptTwoKeys(const float* a, const float* b, LxrKey& first, LxrKey* second) {
    const __m128 translationLimit = _mm_set1_ps(kLxrMaxTranslation);
    const __m128 signless = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 headA = _mm_loadu_ps(a);
    const __m128 headB = _mm_loadu_ps(b);
    // tx, ty, tz of both keys within the limit (NaN compares false).
    const int translationsAllowed = _mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(headA, signless), translationLimit)) &
                                    _mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(headB, signless), translationLimit));
    if ((translationsAllowed & 7) != 7) return false;
    const __m128 qa = _mm_loadu_ps(a + 3);
    const __m128 qb = _mm_loadu_ps(b + 3);
    const __m128 xy = _mm_unpacklo_ps(qa, qb);  // xa xb ya yb
    const __m128 zw = _mm_unpackhi_ps(qa, qb);  // za zb wa wb
    const __m128d x = _mm_cvtps_pd(xy);
    const __m128d y = _mm_cvtps_pd(_mm_movehl_ps(xy, xy));
    const __m128d z = _mm_cvtps_pd(zw);
    const __m128d w = _mm_cvtps_pd(_mm_movehl_ps(zw, zw));
    const __m128d squared =
        _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)), _mm_mul_pd(w, w));
    const __m128d allowed = _mm_and_pd(_mm_cmpge_pd(squared, _mm_set1_pd(kMinSquaredLength)),
                                       _mm_cmple_pd(squared, _mm_set1_pd(kMaxSquaredLength)));
    if (_mm_movemask_pd(allowed) != 3) return false;
    const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(squared));
    const __m128 nx = _mm_cvtpd_ps(_mm_mul_pd(x, inverse));
    const __m128 ny = _mm_cvtpd_ps(_mm_mul_pd(y, inverse));
    const __m128 nz = _mm_cvtpd_ps(_mm_mul_pd(z, inverse));
    const __m128 nw = _mm_cvtpd_ps(_mm_mul_pd(w, inverse));
    const __m128 nxy = _mm_unpacklo_ps(nx, ny);  // xa ya xb yb
    const __m128 nzw = _mm_unpacklo_ps(nz, nw);  // za wa zb wb
    std::memcpy(&first.tx, a, 3 * sizeof(float));
    _mm_storeu_ps(&first.rotation.x, _mm_movelh_ps(nxy, nzw));
    if (second) {
        std::memcpy(&second->tx, b, 3 * sizeof(float));
        _mm_storeu_ps(&second->rotation.x, _mm_movehl_ps(nzw, nxy));
    }
    return true;
}

// Sixteen keys at a time where the processor has AVX-512, each lane through the operations of
// AcceptTwoKeys in the same order, each rounded on its own. GCC 12's AVX-512 header trips its own
// uninitialised-value warnings inside these intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// Which lanes of the seven rows of sixteen floats that hold sixteen keys are translations.
constexpr std::array<std::uint16_t, kKeyFloats> TranslationLanes() {
    std::array<std::uint16_t, kKeyFloats> lanes{};
    for (std::size_t i = 0; i < 16 * kKeyFloats; ++i) {
        if (i % kKeyFloats < 3) lanes[i / 16] = static_cast<std::uint16_t>(lanes[i / 16] | 1u << (i % 16));
    }
    return lanes;
}
constexpr std::array<std::uint16_t, kKeyFloats> kTranslationLanes = TranslationLanes();

// Judges eight rotations, one a lane, and divides them by their lengths in place.
__attribute__((target("avx512f"))) bool AcceptEightRotations(__m256& x8, __m256& y8, __m256& z8, __m256& w8) {
    const __m512d x = _mm512_cvtps_pd(x8);
    const __m512d y = _mm512_cvtps_pd(y8);
    const __m512d z = _mm512_cvtps_pd(z8);
    const __m512d w = _mm512_cvtps_pd(w8);
    const __m512d squared = _mm512_add_round_pd(
        _mm512_add_round_pd(_mm512_add_round_pd(_mm512_mul_round_pd(x, x, kRoundEach),
                                                _mm512_mul_round_pd(y, y, kRoundEach), kRoundEach),
                            _mm512_mul_round_pd(z, z, kRoundEach), kRoundEach),
        _mm512_mul_round_pd(w, w, kRoundEach), kRoundEach);
    const __mmask8 allowed = _mm512_cmp_pd_mask(squared, _mm512_set1_pd(kMinSquaredLength), _CMP_GE_OQ) &
                             _mm512_cmp_pd_mask(squared, _mm512_set1_pd(kMaxSquaredLength), _CMP_LE_OQ);
    if (allowed != 0xFF) return false;
    const __m512d inverse =
        _mm512_div_round_pd(_mm512_set1_pd(1.0), _mm512_sqrt_round_pd(squared, kRoundEach), kRoundEach);
    x8 = _mm512_cvtpd_ps(_mm512_mul_round_pd(x, inverse, kRoundEach));
    y8 = _mm512_cvtpd_ps(_mm512_mul_round_pd(y, inverse, kRoundEach));
    z8 = _mm512_cvtpd_ps(_mm512_mul_round_pd(z, inverse, kRoundEach));
    w8 = _mm512_cvtpd_ps(_mm512_mul_round_pd(w, inverse, kRoundEach));
    return true;
}

// The rotations of keys first, first + 4, first + 8 and first + 12, one a 128-bit lane.
__attribute__((target("avx512f"))) __m512 LoadFourRotations(const float* keys, std::size_t first) {
    const float* rotation = keys + first * kKeyFloats + 3;
    __m512 row = _mm512_castps128_ps512(_mm_loadu_ps(rotation));
    row = _mm512_insertf32x4(row, _mm_loadu_ps(rotation + 4 * kKeyFloats), 1);
    row = _mm512_insertf32x4(row, _mm_loadu_ps(rotation + 8 * kKeyFloats), 2);
    return _mm512_insertf32x4(row, _mm_loadu_ps(rotation + 12 * kKeyFloats), 3);
}

__attribute__((target("avx512f"))) void StoreFourRotations(float* keys, std::size_t first, __m512 row) {
    float* rotation = keys + first * kKeyFloats + 3;
    _mm_storeu_ps(rotation, _mm512_castps512_ps128(row));
    _mm_storeu_ps(rotation + 4 * kKeyFloats, _mm512_extractf32x4_ps(row, 1));
    _mm_storeu_ps(rotation + 8 * kKeyFloats, _mm512_extractf32x4_ps(row, 2));
    _mm_storeu_ps(rotation + 12 * kKeyFloats, _mm512_extractf32x4_ps(row, 3));
}

// The keys are copied whole as seven rows of sixteen floats, whose translation lanes are judged on
// the way; the rotations, gathered four keys a row and transposed into components, are then judged
// eight at a time in double precision and written over the copied ones.
__attribute__((target("avx512f"))) bool AcceptSixteenKeys(const float* in, float* out) {
    const __m512 translationLimit = _mm512_set1_ps(kLxrMaxTranslation);
    __mmask16 refused = 0;
    for (std::size_t r = 0; r < kKeyFloats; ++r) {
        const __m512 row = _mm512_loadu_ps(in + 16 * r);
        // Not within the limit, NaN included.
        refused |= _mm512_mask_cmp_ps_mask(kTranslationLanes[r], _mm512_abs_ps(row), translationLimit, _CMP_NLE_UQ);
        _mm512_storeu_ps(out + 16 * r, row);
    }
    if (refused != 0) return false;
    __m512 x = LoadFourRotations(in, 0);
    __m512 y = LoadFourRotations(in, 1);
    __m512 z = LoadFourRotations(in, 2);
    __m512 w = LoadFourRotations(in, 3);
    TransposeInLanes(x, y, z, w);
    __m256 lowX = _mm512_castps512_ps256(x), lowY = _mm512_castps512_ps256(y);
    __m256 lowZ = _mm512_castps512_ps256(z), lowW = _mm512_castps512_ps256(w);
    __m256 highX = UpperHalf(x), highY = UpperHalf(y), highZ = UpperHalf(z), highW = UpperHalf(w);
    if (!AcceptEightRotations(lowX, lowY, lowZ, lowW) || !AcceptEightRotations(highX, highY, highZ, highW)) {
        return false;
    }
    x = JoinHalves(lowX, highX);
    y = JoinHalves(lowY, highY);
    z = JoinHalves(lowZ, highZ);
    w = JoinHalves(lowW, highW);
    TransposeInLanes(x, y, z, w);
    StoreFourRotations(out, 0, x);
    StoreFourRotations(out, 1, y);
    StoreFourRotations(out, 2, z);
    StoreFourRotations(out, 3, w);
    return true;
}

// Whole blocks of sixteen keys from the start; false at the first block with a failing key.
__attribute__((target("avx512f"))) bool AcceptSixteenAtATime(const float* in, std::size_t blocks, float* out) {
    for (std::size_t b = 0; b < blocks; ++b) {
        if (!AcceptSixteenKeys(in + 16 * kKeyFloats * b, out + 16 * kKeyFloats * b)) return false;
    }
    return true;
}
#pragma GCC diagnostic pop

}  // namespace

bool ReadLxrKeys(const std::uint8_t* file, std::size_t keyCount, LxrKey* out, LxrLanes lanes) {
    // The file's floats are read where they lie (the packed loads need no alignment).
    const float* in = reinterpret_cast<const float*>(file);
    std::size_t done = 0;
    if (lanes == LxrLanes::Widest && RunsAvx512()) {
        if (!AcceptSixteenAtATime(in, keyCount / 16, &out->tx)) return false;
        done = keyCount / 16 * 16;
    }
    for (; done < keyCount; done += 2) {
        // An odd last key is read twice, as both lanes, and stored once.
        const bool pair = done + 1 < keyCount;
        const float* first = in + done * kKeyFloats;
        if (!AcceptTwoKeys(first, pair ? first + kKeyFloats : first, out[done], pair ? &out[done + 1] : nullptr)) {
            return false;
        }
    }
    return true;
}

}  // namespace weaponlib

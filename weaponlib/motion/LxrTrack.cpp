#include "weaponlib/motion/LxrTrack.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "weaponlib/files/AssetName.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

// Keys are copied from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "LXR files are little-endian");

namespace {

constexpr std::uint64_t kHeaderBytes = 16;
constexpr std::uint64_t kKeyBytes = 28;
constexpr double kMinSquaredLength = 0.99;
constexpr double kMaxSquaredLength = 1.01;

// Reads the file's keys into `keys`, judging each, and stores every rotation divided by its
// length; false at the first broken key. Two keys at a time: their rotations widened to double
// precision in two lanes, one packed square root and one packed division give both inverse
// lengths, by which the components are multiplied. A component that is not finite, or so large that
// its square overflows, makes the squared length infinite or NaN, so the length test refuses every
// such rotation on its own.
bool ReadKeys(const std::uint8_t* file, std::vector<LxrKey>& keys) {
    const __m128 translationLimit = _mm_set1_ps(kLxrMaxTranslation);
    const __m128 signless = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128d lowest = _mm_set1_pd(kMinSquaredLength);
    const __m128d highest = _mm_set1_pd(kMaxSquaredLength);
    const __m128d one = _mm_set1_pd(1.0);
    const std::size_t count = keys.size();
    for (std::size_t k = 0; k < count; k += 2) {
        // An odd last key is read twice, as both lanes.
        const std::size_t second = k + 1 < count ? k + 1 : k;
        const float* a = reinterpret_cast<const float*>(file + k * kKeyBytes);
        const float* b = reinterpret_cast<const float*>(file + second * kKeyBytes);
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
        const __m128d squared = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)), _mm_mul_pd(w, w));
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(squared, lowest), _mm_cmple_pd(squared, highest))) != 3) {
            return false;
        }
        const __m128d inverse = _mm_div_pd(one, _mm_sqrt_pd(squared));
        const __m128 nx = _mm_cvtpd_ps(_mm_mul_pd(x, inverse));
        const __m128 ny = _mm_cvtpd_ps(_mm_mul_pd(y, inverse));
        const __m128 nz = _mm_cvtpd_ps(_mm_mul_pd(z, inverse));
        const __m128 nw = _mm_cvtpd_ps(_mm_mul_pd(w, inverse));
        const __m128 nxy = _mm_unpacklo_ps(nx, ny);  // xa ya xb yb
        const __m128 nzw = _mm_unpacklo_ps(nz, nw);  // za wa zb wb
        std::memcpy(&keys[k].tx, a, 3 * sizeof(float));
        _mm_storeu_ps(&keys[k].rotation.x, _mm_movelh_ps(nxy, nzw));
        if (second != k) {
            std::memcpy(&keys[second].tx, b, 3 * sizeof(float));
            _mm_storeu_ps(&keys[second].rotation.x, _mm_movehl_ps(nzw, nxy));
        }
    }
    return true;
}

bool HoldsSampleableClip(const LxrTrack& track) {
    return track.frameCount >= 2 && track.durationMs != 0 &&
           track.keys.size() == static_cast<std::size_t>(track.frameCount) * track.partNames.size();
}

}  // namespace

bool IsLxrFileSizeAllowed(std::uint64_t size) { return size >= kLxrMinFileBytes && size <= kLxrMaxFileBytes; }

bool ParseLxr(LxrTrack& track, const std::uint8_t* data, std::size_t size, const LxrFormatRules& rules) {
    track = LxrTrack{};
    LittleEndianReader reader(data, size);
    char magic[4];
    std::uint32_t frameCount = 0, partCount = 0, durationMs = 0;
    if (!reader.ReadBytes(magic, 4) || !reader.ReadU32(frameCount) || !reader.ReadU32(partCount) ||
        !reader.ReadU32(durationMs)) {
        return false;
    }
    const bool hasMasks = std::memcmp(magic, "LXR2", 4) == 0;
    if (!hasMasks && std::memcmp(magic, "LXR1", 4) != 0) return false;
    if (hasMasks && !rules.acceptVisibilityMasks) return false;
    if (frameCount < kLxrMinFrames || frameCount > kLxrMaxFrames) return false;
    if (partCount < kLxrMinParts || partCount > kLxrMaxParts) return false;
    if (durationMs < rules.minDurationMs || durationMs > kLxrMaxDurationMs) return false;

    const std::uint64_t keyCount = static_cast<std::uint64_t>(frameCount) * partCount;
    const std::uint64_t expected = kHeaderBytes + kAssetNameFieldBytes * partCount + kKeyBytes * keyCount +
                                   (hasMasks ? 4ull * frameCount : 0ull);
    if (size != expected) return false;

    std::vector<std::uint32_t> masks;
    if (hasMasks) {
        // The masks follow the key block; they are judged before the names and keys are read.
        const std::size_t maskOffset = static_cast<std::size_t>(expected - 4ull * frameCount);
        LittleEndianReader maskReader(data + maskOffset, size - maskOffset);
        const std::uint32_t allowed = partCount >= 32 ? 0xFFFFFFFFu : (1u << partCount) - 1u;
        masks.resize(frameCount);
        for (std::uint32_t& mask : masks) {
            if (!maskReader.ReadU32(mask) || (mask & ~allowed) != 0) return false;
        }
    }

    std::vector<std::string> names;
    names.reserve(partCount);
    for (std::uint32_t p = 0; p < partCount; ++p) {
        std::uint8_t field[kAssetNameFieldBytes];
        std::string name;
        if (!reader.ReadBytes(field, sizeof field) || !ReadAssetNameField(field, NameTail::Ignored, name)) return false;
        if (std::find(names.begin(), names.end(), name) != names.end()) return false;
        names.push_back(std::move(name));
    }

    // The size rule above puts every key inside the file, right after the names.
    static_assert(sizeof(LxrKey) == kKeyBytes, "seven packed floats, as in the file");
    std::vector<LxrKey> keys(static_cast<std::size_t>(keyCount));
    if (!ReadKeys(data + kHeaderBytes + kAssetNameFieldBytes * partCount, keys)) return false;

    track.partNames = std::move(names);
    track.keys = std::move(keys);
    track.visibilityMasks = std::move(masks);
    track.frameCount = frameCount;
    track.durationMs = durationMs;
    return true;
}

LxrKey SampleLxr(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs) {
    if (part >= track.partNames.size() || !HoldsSampleableClip(track)) return LxrKey{};
    const std::uint32_t last = track.frameCount - 1;
    const float t = static_cast<float>(std::min(timeMs, track.durationMs));
    const float u = t / static_cast<float>(track.durationMs) * static_cast<float>(last);
    // u cannot leave [0, last] for t within the clip; the clamp keeps any rounding inside the keys.
    const std::uint32_t i0 = std::min(static_cast<std::uint32_t>(std::clamp(u, 0.0f, static_cast<float>(last))), last);
    const float f = std::clamp(u - static_cast<float>(i0), 0.0f, 1.0f);
    const std::uint32_t i1 = std::min(i0 + 1, last);
    const std::size_t partCount = track.partNames.size();
    const LxrKey& k0 = track.keys[i0 * partCount + part];
    const LxrKey& k1 = track.keys[i1 * partCount + part];

    LxrKey out;
    out.tx = k0.tx + (k1.tx - k0.tx) * f;
    out.ty = k0.ty + (k1.ty - k0.ty) * f;
    out.tz = k0.tz + (k1.tz - k0.tz) * f;

    const Quaternion& q0 = k0.rotation;
    const Quaternion& q1 = k1.rotation;
    const float d = Dot(q0, q1);
    const float s = d < 0.0f ? -1.0f : 1.0f;
    const float c = std::clamp(std::fabs(d), 0.0f, 1.0f);
    float w0, w1;
    if (c < 0.9995f) {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        w0 = std::sin((1.0f - f) * theta) / sinTheta;
        w1 = std::sin(f * theta) / sinTheta;
    } else {
        w0 = 1.0f - f;
        w1 = f;
    }
    w1 *= s;
    Quaternion q{q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1, q0.w * w0 + q1.w * w1};
    const float length = std::sqrt(Dot(q, q));
    out.rotation = {q.x / length, q.y / length, q.z / length, q.w / length};
    return out;
}

std::uint32_t LxrMaskFrame(const LxrTrack& track, std::uint32_t timeMs) {
    if (track.frameCount == 0 || track.durationMs == 0) return 0;
    const std::uint64_t t = std::min(timeMs, track.durationMs);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(track.frameCount - 1) * t / track.durationMs);
}

bool IsLxrPartVisible(const LxrTrack& track, std::uint32_t part, std::uint32_t timeMs) {
    if (track.visibilityMasks.empty()) return true;
    const std::uint32_t frame = LxrMaskFrame(track, timeMs);
    if (frame >= track.visibilityMasks.size() || part >= 32) return false;
    return (track.visibilityMasks[frame] >> part & 1u) != 0;
}

}  // namespace weaponlib

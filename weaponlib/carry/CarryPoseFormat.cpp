#include "weaponlib/carry/CarryPoseFormat.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

CarryPoseClip::CarryPoseClip() : durationSeconds(0.0f), frameCount(0) {}

CarryPoseClip::~CarryPoseClip() = default;

Quaternion SampleLxhClip(const CarryPoseClip& clip, std::size_t bone, float timeSeconds) {
    const std::size_t frames = clip.frameCount;
    if (frames == 0 || bone >= kCarryBoneCount || clip.keys.size() < frames * kCarryBoneCount) return Quaternion{};
    // A time the game could not measure counts as the clip's start.
    if (!std::isfinite(timeSeconds)) timeSeconds = 0.0f;
    float p = timeSeconds / clip.durationSeconds;
    p = (p >= 0.0f) ? (p <= 1.0f ? p : 1.0f) : 0.0f;  // also turns a NaN from a zero duration into 0
    const float u = static_cast<float>(frames - 1) * p;
    std::size_t i0 = static_cast<std::size_t>(u);
    if (i0 > frames - 1) i0 = frames - 1;
    const std::size_t i1 = i0 + 1 < frames ? i0 + 1 : frames - 1;
    const float f = u - static_cast<float>(i0);
    return SlerpQuaternion(clip.keys[i0 * kCarryBoneCount + bone].second,
                           clip.keys[i1 * kCarryBoneCount + bone].second, f);
}

namespace {

// Keys are copied from the file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "LXH files are little-endian");
static_assert(sizeof(CarryPoseKey) == 32, "eight packed floats, as in the file");

bool ReadI32(LittleEndianReader& reader, std::int32_t& out) {
    std::uint32_t bits;
    if (!reader.ReadU32(bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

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

// Judges and stores four rotations as the file holds them: squared length within 0.002 of 1 (in
// single precision, summed x, y, z, w in this order), stored divided by the single-precision square
// root of it. One packed square root serves the four. A component that is not finite, or whose square
// overflows, makes the squared length infinite or NaN, so the length test refuses it on its own.
bool AcceptFourRotations(const std::uint8_t* file, Quaternion* out) {
    const float* in = reinterpret_cast<const float*>(file);
    __m128 x = _mm_loadu_ps(in);
    __m128 y = _mm_loadu_ps(in + 4);
    __m128 z = _mm_loadu_ps(in + 8);
    __m128 w = _mm_loadu_ps(in + 12);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 squared =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_mul_ps(w, w));
    const __m128 distance = _mm_and_ps(_mm_sub_ps(squared, _mm_set1_ps(1.0f)),
                                       _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    if (_mm_movemask_ps(_mm_cmple_ps(distance, _mm_set1_ps(0.002f))) != 0xF) return false;
    const __m128 length = _mm_sqrt_ps(squared);
    const __m128d inverseLow = InverseLengths(_mm_cvtps_pd(length));
    const __m128d inverseHigh = InverseLengths(_mm_cvtps_pd(_mm_movehl_ps(length, length)));
    x = DivideLanes(x, inverseLow, inverseHigh);
    y = DivideLanes(y, inverseLow, inverseHigh);
    z = DivideLanes(z, inverseLow, inverseHigh);
    w = DivideLanes(w, inverseLow, inverseHigh);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_storeu_ps(&out[0].x, x);
    _mm_storeu_ps(&out[1].x, y);
    _mm_storeu_ps(&out[2].x, z);
    _mm_storeu_ps(&out[3].x, w);
    return true;
}

bool ReadBones(LittleEndianReader& reader, std::vector<CarryPoseBone>& bones) {
    bones.assign(kCarryBoneCount, CarryPoseBone{});
    for (std::size_t i = 0; i < kCarryBoneCount; ++i) {
        std::uint32_t id;
        std::int32_t parentId;
        if (!reader.ReadU32(id) || !ReadI32(reader, parentId)) return false;
        if (id > kLxhMaxBoneId) return false;
        CarryPoseBone& bone = bones[i];
        bone.boneId = id;
        bone.parentBoneId = parentId;
        if (i == 0) {
            if (id != 0 || parentId != -1) return false;
            continue;
        }
        // Parents come before children, so the parent is looked up among the earlier entries only.
        for (std::size_t j = 0; j < i; ++j) {
            if (bones[j].boneId == id) return false;
            if (static_cast<std::int64_t>(bones[j].boneId) == parentId) bone.parentIndex = static_cast<std::int32_t>(j);
        }
        if (bone.parentIndex < 0) return false;
    }
    for (std::uint32_t required : kRequiredCarryBoneIds) {
        bool found = false;
        for (const CarryPoseBone& bone : bones) found = found || bone.boneId == required;
        if (!found) return false;
    }
    return true;
}

bool ReadClip(LittleEndianReader& reader, std::size_t index, CarryPoseClip& clip) {
    if (reader.Remaining() < 16) return false;
    char name[16];
    if (!reader.ReadBytes(name, sizeof name)) return false;
    const char* expected = kCarryClipNames[index];
    if (std::memcmp(name, expected, std::strlen(expected) + 1) != 0) return false;

    float duration;
    std::uint32_t frames;
    if (!reader.ReadF32(duration) || !reader.ReadU32(frames)) return false;
    if (!std::isfinite(duration) || !(std::fabs(duration - kCarryClipSeconds[index]) <= kCarryClipSecondsTolerance)) {
        return false;
    }
    if (frames < kLxhMinFrames || frames > kLxhMaxFrames) return false;
    // The keys must be there before anything is sized for them.
    if (reader.Remaining() < static_cast<std::size_t>(frames) * kLxhFrameBytes) return false;

    clip.durationSeconds = duration;
    clip.frameCount = frames;
    clip.keys.resize(static_cast<std::size_t>(frames) * kCarryBoneCount);
    // Two keys (four rotations) at a time: a frame holds 32 keys.
    for (std::size_t k = 0; k < clip.keys.size(); k += 2) {
        const std::uint8_t* at = nullptr;
        if (!reader.Take(2 * sizeof(CarryPoseKey), at) || !AcceptFourRotations(at, &clip.keys[k].first)) return false;
    }
    return true;
}

}  // namespace

bool CarryPose::ParseLxh(const std::uint8_t* data, std::size_t size) {
    bones.clear();
    for (CarryPoseClip& clip : clips) clip = CarryPoseClip{};
    loaded = false;

    if (!data || size < 16 || size > kLxhMaxFileBytes) return false;
    LittleEndianReader reader(data, size);
    char magic[4];
    std::uint32_t version, boneCount, clipCount;
    if (!reader.ReadBytes(magic, 4) || std::memcmp(magic, "LXH1", 4) != 0) return false;
    if (!reader.ReadU32(version) || version != kLxhVersion) return false;
    if (!reader.ReadU32(boneCount) || boneCount != kCarryBoneCount) return false;
    if (!reader.ReadU32(clipCount) || clipCount != kCarryClipCount) return false;

    std::vector<CarryPoseBone> readBones;
    std::array<CarryPoseClip, kCarryClipCount> readClips;
    if (!ReadBones(reader, readBones)) return false;
    for (std::size_t i = 0; i < kCarryClipCount; ++i) {
        if (!ReadClip(reader, i, readClips[i])) return false;
    }
    if (reader.Remaining() != 0) return false;

    bones = std::move(readBones);
    clips = std::move(readClips);
    loaded = true;
    return true;
}

}  // namespace weaponlib

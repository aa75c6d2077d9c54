#include "weaponlib/reload/ReloadIfp.h"

#include <cmath>
#include <cstring>

namespace weaponlib {
namespace {

constexpr std::uint32_t kObjectHeaderBytes = 36;
constexpr std::uint32_t kKeyBytes = 20;
constexpr std::uint32_t kNameBytes = 24;
constexpr std::uint32_t kMinKeys = 2;
constexpr std::uint32_t kMaxKeys = 240;
constexpr std::uint32_t kFrameTypeRotation = 1;  // a quaternion and a time per key
constexpr float kMinSquaredLength = 0.98f;
constexpr float kMaxSquaredLength = 1.02f;
constexpr float kEvenKeyTolerance = 0.0002f;
// Rising keys: the first at most this far from 0, the last within this of the length, and none
// later than the length plus that tolerance.
constexpr float kFirstKeyLimit = 0.0001f;
constexpr float kLastKeyTolerance = 0.002f;

constexpr std::uint64_t kReloadAllowedBones = IfpBoneRange(2, 8) | IfpBoneRange(21, 26) | IfpBoneRange(31, 36);
constexpr std::uint64_t kReloadRequiredBones = IfpBoneRange(22, 24) | IfpBoneRange(32, 34);
static_assert((kReloadRequiredBones & ~kReloadAllowedBones) == 0);

std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float LoadF32(const std::uint8_t* p) {
    const std::uint32_t bits = LoadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool HasNul(const std::uint8_t* field) {
    return std::memchr(field, 0, kNameBytes) != nullptr;
}

// The field must hold a NUL, so the comparison never leaves its 24 bytes.
bool NameEquals(const std::uint8_t* field, const char* expected) {
    return expected != nullptr && std::strcmp(reinterpret_cast<const char*>(field), expected) == 0;
}

bool KeyTimeFits(float time, std::uint32_t k, std::uint32_t keyCount, float lengthSeconds, IfpKeyTiming timing) {
    if (timing == IfpKeyTiming::EvenlySpaced) {
        const float slotTime = lengthSeconds * static_cast<float>(k) / static_cast<float>(keyCount - 1);
        return std::fabs(time - slotTime) <= kEvenKeyTolerance;
    }
    if (!(time >= 0.0f && time <= lengthSeconds + kLastKeyTolerance)) return false;
    if (k == 0 && !(time <= kFirstKeyLimit)) return false;
    if (k + 1 == keyCount && !(std::fabs(time - lengthSeconds) <= kLastKeyTolerance)) return false;
    return true;
}

bool ValidateKeys(const std::uint8_t* keys, std::uint32_t keyCount, const IfpRules& rules) {
    const float lengthSeconds = static_cast<float>(rules.durationMs) / 1000.0f;
    float previousTime = -1.0f;
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        const std::uint8_t* key = keys + k * kKeyBytes;
        float values[5];
        for (int i = 0; i < 5; ++i) {
            values[i] = LoadF32(key + i * 4);
            if (!std::isfinite(values[i])) return false;
        }
        const float squaredLength =
            values[0] * values[0] + values[1] * values[1] + values[2] * values[2] + values[3] * values[3];
        if (!(squaredLength >= kMinSquaredLength && squaredLength <= kMaxSquaredLength)) return false;
        const float time = values[4];
        if (!(time > previousTime)) return false;
        if (!KeyTimeFits(time, k, keyCount, lengthSeconds, rules.timing)) return false;
        previousTime = time;
    }
    return true;
}

bool ValidateBody(const std::uint8_t* data, std::uint32_t size, const char* blockName, const char* animName,
                  const IfpRules& rules) {
    if (data == nullptr || size < kReloadIfpMinBytes || size > kReloadIfpMaxBytes) return false;
    if (std::memcmp(data, "ANP3", 4) != 0) return false;
    if (LoadU32(data + 4) != size - 8) return false;
    if (!HasNul(data + 8) || !NameEquals(data + 8, blockName)) return false;
    if (LoadU32(data + 32) != 1) return false;
    if (!HasNul(data + 36) || !NameEquals(data + 36, animName)) return false;
    const std::uint32_t objectCount = LoadU32(data + 60);
    if (objectCount < rules.minObjects || objectCount > rules.maxObjects) return false;
    const std::uint32_t frameDataSize = LoadU32(data + 64);
    if (LoadU32(data + 68) != 0) return false;

    // offset never passes size, so the bytes left never wrap.
    std::uint32_t offset = kReloadIfpMinBytes;
    std::uint64_t bonesSeen = 0;
    std::uint32_t firstKeyCount = 0;
    std::uint32_t keyBytesTotal = 0;
    for (std::uint32_t object = 0; object < objectCount; ++object) {
        if (size - offset < kObjectHeaderBytes) return false;
        const std::uint8_t* header = data + offset;
        if (!HasNul(header)) return false;
        if (LoadU32(header + 24) != kFrameTypeRotation) return false;
        const std::uint32_t keyCount = LoadU32(header + 28);
        if (keyCount < kMinKeys || keyCount > kMaxKeys) return false;
        const std::uint32_t bone = LoadU32(header + 32);
        if (bone >= 64) return false;
        const std::uint64_t boneBit = std::uint64_t{1} << bone;
        if ((rules.allowedBones & boneBit) == 0 || (bonesSeen & boneBit) != 0) return false;
        bonesSeen |= boneBit;
        if (object == 0) firstKeyCount = keyCount;
        if (keyCount != firstKeyCount) return false;
        offset += kObjectHeaderBytes;

        const std::uint32_t keyBytes = keyCount * kKeyBytes;
        if (size - offset < keyBytes) return false;
        if (!ValidateKeys(data + offset, keyCount, rules)) return false;
        offset += keyBytes;
        keyBytesTotal += keyBytes;
    }
    if (offset != size) return false;
    if (keyBytesTotal != frameDataSize) return false;
    return (bonesSeen & rules.requiredBones) == rules.requiredBones;
}

}  // namespace

IfpRules ReloadIfpRules(std::uint32_t durationMs) {
    return {8, 20, kReloadAllowedBones, kReloadRequiredBones, IfpKeyTiming::EvenlySpaced, durationMs};
}

bool ValidateIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                 const char* animName, const IfpRules& rules, const char* invalidSentence) {
    if (error != nullptr) *error = invalidSentence;
    if (!ValidateBody(data, size, blockName, animName, rules)) return false;
    if (error != nullptr) *error = nullptr;
    return true;
}

bool ValidateReloadIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                       const char* animName, std::uint32_t durationMs, const ReloadAnimationBuild& build) {
    return ValidateIfp(data, size, error, blockName, animName, ReloadIfpRules(durationMs), build.messages.invalidFile);
}

}  // namespace weaponlib

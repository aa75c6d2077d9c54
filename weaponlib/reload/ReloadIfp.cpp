/*
 * Decides whether the bytes of an animation file may be handed to the game. ValidateIfp runs
 * ValidateBody, which reads the headers and then each object's keys in file order through one
 * reader, and stops at the first broken rule. The rules come in as an IfpRules value, and
 * ReloadIfpRules builds the one for reloads. Every failure gives the same sentence, so callers
 * learn that a file is invalid but not why.
 */
#include "weaponlib/reload/ReloadIfp.h"

#include <cmath>

#include "weaponlib/files/IfpHeaders.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {
namespace {

// Five 4-byte floats: the four parts of the quaternion and the time.
constexpr std::uint32_t kKeyBytes = 20;
constexpr std::uint32_t kMinKeys = 2;
constexpr std::uint32_t kMaxKeys = 240;
constexpr std::uint32_t kFrameTypeRotation = 1;  // a quaternion and a time per key
// Bounds on the squared length, which spares a square root: lengths from about 0.990 to 1.010 pass
// as unit quaternions.
constexpr float kMinSquaredLength = 0.98f;
constexpr float kMaxSquaredLength = 1.02f;
constexpr float kEvenKeyTolerance = 0.0002f;
// Rising keys: the first at most this far from 0, the last within this of the length, and none
// later than the length plus that tolerance.
constexpr float kFirstKeyLimit = 0.0001f;
constexpr float kLastKeyTolerance = 0.002f;

constexpr std::uint64_t kReloadAllowedBones = IfpBoneRange(2, 8) | IfpBoneRange(21, 26) | IfpBoneRange(31, 36);
constexpr std::uint64_t kReloadRequiredBones = IfpBoneRange(22, 24) | IfpBoneRange(32, 34);
// A required bone outside the allowed set would make every file fail, since ValidateBody refuses
// bones that are not allowed.
static_assert((kReloadRequiredBones & ~kReloadAllowedBones) == 0);

// keyCount must be at least 2, because even spacing divides by keyCount - 1; ValidateBody checks
// this first. With 31 keys over 3 seconds, key 10 belongs at 3 * 10 / 30 = 1.0 s.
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

// The keys that follow an object's header: a quaternion and a time each.
bool ValidateKeys(LittleEndianReader& in, std::uint32_t keyCount, const IfpRules& rules) {
    const float lengthSeconds = static_cast<float>(rules.durationMs) / 1000.0f;
    // Below any accepted first time, even one slightly under 0 that the even-spacing tolerance
    // lets through.
    float previousTime = -1.0f;
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        float values[5];
        for (int i = 0; i < 5; ++i) {
            if (!in.ReadF32(values[i]) || !std::isfinite(values[i])) return false;
        }
        const float squaredLength =
            values[0] * values[0] + values[1] * values[1] + values[2] * values[2] + values[3] * values[3];
        if (!(squaredLength >= kMinSquaredLength && squaredLength <= kMaxSquaredLength)) return false;
        const float time = values[4];
        // Times must rise strictly, so two keys at the same time are refused.
        if (!(time > previousTime)) return false;
        if (!KeyTimeFits(time, k, keyCount, lengthSeconds, rules.timing)) return false;
        previousTime = time;
    }
    return true;
}

bool ValidateBody(const std::uint8_t* data, std::uint32_t size, const char* blockName, const char* animName,
                  const IfpRules& rules) {
    if (data == nullptr || size < kReloadIfpMinBytes || size > kReloadIfpMaxBytes) return false;
    LittleEndianReader in(data, size);
    std::uint32_t objectCount = 0, frameDataSize = 0;
    if (!ReadIfpFileHeader(in, blockName, 1) || !ReadIfpAnimationHeader(in, animName, objectCount, frameDataSize))
        return false;
    if (objectCount < rules.minObjects || objectCount > rules.maxObjects) return false;

    std::uint64_t bonesSeen = 0;
    std::uint32_t firstKeyCount = 0;
    std::uint32_t keyBytesTotal = 0;
    for (std::uint32_t object = 0; object < objectCount; ++object) {
        std::uint32_t frameType = 0, keyCount = 0, bone = 0;
        if (!ReadIfpObjectHeader(in, frameType, keyCount, bone)) return false;
        if (frameType != kFrameTypeRotation) return false;
        if (keyCount < kMinKeys || keyCount > kMaxKeys) return false;
        // Tested before the shift, which is undefined for 64 or more.
        if (bone >= 64) return false;
        const std::uint64_t boneBit = std::uint64_t{1} << bone;
        // A bone may appear once only; the bit set in bonesSeen exposes a second object for it.
        if ((rules.allowedBones & boneBit) == 0 || (bonesSeen & boneBit) != 0) return false;
        bonesSeen |= boneBit;
        // The first object sets the key count that all the others must match.
        if (object == 0) firstKeyCount = keyCount;
        if (keyCount != firstKeyCount) return false;

        // Cannot overflow: at most 240 keys give 4800 bytes.
        const std::uint32_t keyBytes = keyCount * kKeyBytes;
        if (in.Remaining() < keyBytes) return false;
        if (!ValidateKeys(in, keyCount, rules)) return false;
        keyBytesTotal += keyBytes;
    }
    // Bytes left over after the last object make the file invalid.
    if (in.Remaining() != 0) return false;
    if (keyBytesTotal != frameDataSize) return false;
    return (bonesSeen & rules.requiredBones) == rules.requiredBones;
}

}  // namespace

IfpRules ReloadIfpRules(std::uint32_t durationMs) {
    return {8, 20, kReloadAllowedBones, kReloadRequiredBones, IfpKeyTiming::EvenlySpaced, durationMs};
}

// Writes the sentence before the check and clears it on success, so *error is null exactly when
// the result is true. error itself may be null.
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

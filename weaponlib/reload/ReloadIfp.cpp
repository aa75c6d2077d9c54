#include "weaponlib/reload/ReloadIfp.h"

#include <cmath>
#include <cstring>

namespace weaponlib {
namespace {

constexpr std::uint32_t kObjectHeaderBytes = 36;
constexpr std::uint32_t kKeyBytes = 20;
constexpr std::uint32_t kNameBytes = 24;
constexpr std::uint32_t kMinObjects = 8;
constexpr std::uint32_t kMaxObjects = 20;
constexpr std::uint32_t kMinKeys = 2;
constexpr std::uint32_t kMaxKeys = 240;
constexpr std::uint32_t kFrameTypeRotation = 1;  // a quaternion and a time per key
constexpr float kMinSquaredLength = 0.98f;
constexpr float kMaxSquaredLength = 1.02f;
constexpr float kKeyTimeTolerance = 0.0002f;

constexpr std::uint64_t BoneRange(unsigned first, unsigned last) {
    std::uint64_t mask = 0;
    for (unsigned id = first; id <= last; ++id) mask |= std::uint64_t{1} << id;
    return mask;
}

// The arms (upper arm, forearm and hand of each side) must all be animated.
constexpr std::uint64_t kAllowedBones = BoneRange(2, 8) | BoneRange(21, 26) | BoneRange(31, 36);
constexpr std::uint64_t kRequiredBones = BoneRange(22, 24) | BoneRange(32, 34);
static_assert((kRequiredBones & ~kAllowedBones) == 0);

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

bool ValidateKeys(const std::uint8_t* keys, std::uint32_t keyCount, std::uint32_t durationMs) {
    const float lengthSeconds = static_cast<float>(durationMs) / 1000.0f;
    const float lastSlot = static_cast<float>(keyCount - 1);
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
        const float slotTime = lengthSeconds * static_cast<float>(k) / lastSlot;
        if (!(std::fabs(time - slotTime) <= kKeyTimeTolerance)) return false;
        previousTime = time;
    }
    return true;
}

bool ValidateBody(const std::uint8_t* data, std::uint32_t size, const char* blockName, const char* animName,
                  std::uint32_t durationMs) {
    if (data == nullptr || size < kReloadIfpMinBytes || size > kReloadIfpMaxBytes) return false;
    if (std::memcmp(data, "ANP3", 4) != 0) return false;
    if (LoadU32(data + 4) != size - 8) return false;
    if (!HasNul(data + 8) || !NameEquals(data + 8, blockName)) return false;
    if (LoadU32(data + 32) != 1) return false;
    if (!HasNul(data + 36) || !NameEquals(data + 36, animName)) return false;
    const std::uint32_t objectCount = LoadU32(data + 60);
    if (objectCount < kMinObjects || objectCount > kMaxObjects) return false;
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
        if ((kAllowedBones & boneBit) == 0 || (bonesSeen & boneBit) != 0) return false;
        bonesSeen |= boneBit;
        if (object == 0) firstKeyCount = keyCount;
        if (keyCount != firstKeyCount) return false;
        offset += kObjectHeaderBytes;

        const std::uint32_t keyBytes = keyCount * kKeyBytes;
        if (size - offset < keyBytes) return false;
        if (!ValidateKeys(data + offset, keyCount, durationMs)) return false;
        offset += keyBytes;
        keyBytesTotal += keyBytes;
    }
    if (offset != size) return false;
    if (keyBytesTotal != frameDataSize) return false;
    return (bonesSeen & kRequiredBones) == kRequiredBones;
}

}  // namespace

bool ValidateReloadIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                       const char* animName, std::uint32_t durationMs, const ReloadAnimationBuild& build) {
    if (error != nullptr) *error = build.messages.invalidFile;
    if (!ValidateBody(data, size, blockName, animName, durationMs)) return false;
    if (error != nullptr) *error = nullptr;
    return true;
}

}  // namespace weaponlib

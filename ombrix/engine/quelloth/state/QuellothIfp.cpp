#include "ombrix/engine/quelloth/state/QuellothIfp.h"

#include <cmath>
#include <cstring>

#include "ombrix/engine/assets/PedSkeletonBones.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

// One object for each bone of the victim's skeleton.
constexpr std::uint32_t kObjectCount = kPedSkeletonBoneCount;
constexpr std::uint32_t kKeySize = 20;
constexpr std::uint32_t kNameSize = 24;

}  // namespace

bool ValidateQuellothIfp(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size < kQuellothIfpMinSize || size > kQuellothIfpMaxSize) return false;
    weaponlib::LittleEndianReader in(bytes, size);
    const std::uint8_t* magic = nullptr;
    std::uint32_t rest = 0, animations = 0, objects = 0, frameDataSize = 0, zero = 1;
    if (!in.Take(4, magic) || std::memcmp(magic, "ANP3", 4) != 0) return false;
    if (!in.ReadU32(rest) || rest != size - 8) return false;
    if (!in.ExpectFixedText(kNameSize, kQuellothBlockName)) return false;
    if (!in.ReadU32(animations) || animations != 1) return false;
    if (!in.ExpectFixedText(kNameSize, kQuellothPullName)) return false;
    if (!in.ReadU32(objects) || objects != kObjectCount) return false;
    if (!in.ReadU32(frameDataSize) || !in.ReadU32(zero) || zero != 0) return false;

    std::uint64_t keyTotal = 0;
    bool seen[kObjectCount] = {};
    float firstLast = 0.0f;
    for (std::uint32_t object = 0; object < kObjectCount; ++object) {
        if (in.Remaining() < kNameSize + 12) return false;
        const char* name = nullptr;
        std::uint32_t type = 0, keys = 0, bone = 0;
        if (!in.ReadFixedText(kNameSize, name)) return false;
        if (!in.ReadU32(type) || type != 1) return false;
        if (!in.ReadU32(keys) || keys < 2 || keys > 600) return false;
        if (!in.ReadU32(bone)) return false;
        const int slot = PedSkeletonSlot(bone);
        if (slot < 0 || seen[slot]) return false;
        seen[slot] = true;
        if (in.Remaining() < static_cast<std::size_t>(keys) * kKeySize) return false;
        float previous = -1.0f;
        float time = 0.0f;
        for (std::uint32_t k = 0; k < keys; ++k) {
            float sum = 0.0f;
            for (int c = 0; c < 4; ++c) {
                float q = 0.0f;
                if (!in.ReadF32(q) || !std::isfinite(q)) return false;
                sum += q * q;
            }
            if (sum < 0.98f || sum > 1.02f) return false;
            if (!in.ReadF32(time)) return false;
            if (!std::isfinite(time) || time < 0.0f || time > 10.0f || !(time > previous)) return false;
            if (k == 0 && time > 0.0001f) return false;
            previous = time;
        }
        if (time < 0.05f) return false;
        if (object == 0) {
            firstLast = time;
        } else if (std::fabs(time - firstLast) > 0.001f) {
            return false;
        }
        keyTotal += keys;
    }
    return keyTotal * kKeySize == frameDataSize && in.Remaining() == 0;
}

}  // namespace ombrix

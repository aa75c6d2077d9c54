/*
 * Walks the victim animation once from front to back and stops at the first broken rule, so that
 * true means the whole buffer was consumed and agreed with its headers. The file and animation
 * headers come first, then each bone's object header followed by its keys. The bone marks, the key
 * total and the first object's end time carry over from object to object and tie them together.
 */
#include "ombrix/engine/quelloth/state/QuellothIfp.h"

#include <cmath>

#include "ombrix/engine/assets/PedSkeletonBones.h"
#include "weaponlib/files/IfpHeaders.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

// One object for each bone of the victim's skeleton.
constexpr std::uint32_t kObjectCount = kPedSkeletonBoneCount;
// A key is five 32-bit floats: four rotation components, then the time in seconds.
constexpr std::uint32_t kKeySize = 20;

}  // namespace

bool ValidateQuellothIfp(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size < kQuellothIfpMinSize || size > kQuellothIfpMaxSize) return false;
    weaponlib::LittleEndianReader in(bytes, size);
    std::uint32_t objects = 0, frameDataSize = 0;
    if (!weaponlib::ReadIfpFileHeader(in, kQuellothBlockName, 1)) return false;
    if (!weaponlib::ReadIfpAnimationHeader(in, kQuellothPullName, objects, frameDataSize)) return false;
    if (objects != kObjectCount) return false;

    std::uint64_t keyTotal = 0;
    bool seen[kObjectCount] = {};
    float firstLast = 0.0f;
    for (std::uint32_t object = 0; object < kObjectCount; ++object) {
        std::uint32_t type = 0, keys = 0, bone = 0;
        if (!weaponlib::ReadIfpObjectHeader(in, type, keys, bone)) return false;
        if (type != 1 || keys < 2 || keys > 600) return false;
        if (!MarkPedSkeletonBone(bone, seen)) return false;
        if (in.Remaining() < static_cast<std::size_t>(keys) * kKeySize) return false;
        // Starting below zero lets a first key at 0 pass the strictly increasing test.
        float previous = -1.0f;
        float time = 0.0f;
        for (std::uint32_t k = 0; k < keys; ++k) {
            float sum = 0.0f;
            for (int c = 0; c < 4; ++c) {
                float q = 0.0f;
                if (!in.ReadF32(q) || !std::isfinite(q)) return false;
                sum += q * q;
            }
            // The squared length must be near 1, as a rotation quaternion needs; all zeros would
            // fail here.
            if (sum < 0.98f || sum > 1.02f) return false;
            if (!in.ReadF32(time)) return false;
            if (!std::isfinite(time) || time < 0.0f || time > 10.0f || !(time > previous)) return false;
            if (k == 0 && time > 0.0001f) return false;
            previous = time;
        }
        if (time < 0.05f) return false;
        // All bones must end together: after a first object ending at 1.200, one ending at 1.2005
        // passes and one at 1.202 fails.
        if (object == 0) {
            firstLast = time;
        } else if (std::fabs(time - firstLast) > 0.001f) {
            return false;
        }
        keyTotal += keys;
    }
    // With two keys in each of 32 objects, the header must state 64 * 20 = 1280 bytes.
    return keyTotal * kKeySize == frameDataSize && in.Remaining() == 0;
}

}  // namespace ombrix

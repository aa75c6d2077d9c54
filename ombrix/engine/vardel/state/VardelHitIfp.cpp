/*
 * Judges the bytes of a hit-animation file against a fixed layout, so that a file with a wrong
 * name, bone set, timing or pose is turned away before the game parses it. One reader runs through
 * file header, animation headers and frames in order, each step starting where the last one
 * stopped. The first broken rule ends the walk, and the caller gets the same sentence whichever
 * rule it was.
 */
#include "ombrix/engine/vardel/state/VardelHitIfp.h"

#include <cmath>

#include "ombrix/engine/assets/PedSkeletonBones.h"
#include "ombrix/engine/vardel/state/VardelKinds.h"
#include "weaponlib/files/IfpHeaders.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

// Indexed by kind + 4 x variant. The file must hold its animations in this same order, because
// Valid compares them one by one.
constexpr const char* kNames[16] = {
    "vardel_fire_hit",      "vardel_ice_hit",      "vardel_lightning_hit",      "vardel_wind_hit",
    "vardel_fire_hit_f",    "vardel_ice_hit_f",    "vardel_lightning_hit_f",    "vardel_wind_hit_f",
    "vardel_fire_hit_cj",   "vardel_ice_hit_cj",   "vardel_lightning_hit_cj",   "vardel_wind_hit_cj",
    "vardel_fire_hit_h",    "vardel_ice_hit_h",    "vardel_lightning_hit_h",    "vardel_wind_hit_h"};

// One object's frames, read on from its header; frameBytes receives the size of its frames.
bool ValidObject(weaponlib::LittleEndianReader& in, float length, std::uint64_t& frameBytes,
                 bool (&seen)[kPedSkeletonBoneCount]) {
    std::uint32_t type = 0, count = 0, bone = 0;
    if (!weaponlib::ReadIfpObjectHeader(in, type, count, bone)) return false;
    if (!MarkPedSkeletonBone(bone, seen)) return false;
    // Bone 0 must be of type 2, whose frames carry a translation; the others are of type 1, with
    // rotation only.
    if (type != (bone == 0 ? 2u : 1u) || count < 2 || count > 240) return false;
    // Four rotation floats and a time make 20 bytes; three translation floats more make 32.
    const std::uint64_t stride = type == 2 ? 32 : 20;
    if (in.Remaining() < stride * count) return false;
    float previous = 0.0f;
    for (std::uint32_t k = 0; k < count; ++k) {
        float q[4], t;
        for (int c = 0; c < 4; ++c) {
            if (!in.ReadF32(q[c]) || !std::isfinite(q[c])) return false;
        }
        const float sq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        // Near-unit quaternions only. The negated form also refuses a sum that is not a number.
        if (!(sq >= 0.98f && sq <= 1.02f)) return false;
        if (!in.ReadF32(t)) return false;
        if (!std::isfinite(t) || t < 0.0f || t > length + 0.03f) return false;
        // The first frame sits at the start and each later one is strictly after its predecessor,
        // so no two frames share a time.
        if (k == 0 ? t > 0.0001f : !(t > previous)) return false;
        // The last frame must reach the animation's end, within the same 0.03 s that the loader
        // allows for the hierarchy length.
        if (k + 1 == count && !(std::fabs(t - length) <= 0.03f)) return false;
        previous = t;
        if (type == 2) {
            float x, y, z;
            if (!in.ReadF32(x) || !in.ReadF32(y) || !in.ReadF32(z)) return false;
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
            // The root may move up and down, from -1.35 to 0.4, but not sideways.
            if (std::fabs(x) > 0.00001f || std::fabs(y) > 0.00001f || z < -1.35f || z > 0.4f) return false;
        }
    }
    frameBytes = stride * count;
    return true;
}

bool Valid(const std::uint8_t* bytes, std::size_t size) {
    if (size < kVardelHitIfpMinBytes || size > kVardelHitIfpMaxBytes) return false;
    weaponlib::LittleEndianReader in(bytes, size);
    if (!weaponlib::ReadIfpFileHeader(in, kVardelHitBlockName, 16)) return false;
    for (std::uint32_t a = 0; a < 16; ++a) {
        std::uint32_t objects = 0, dataSize = 0;
        if (!weaponlib::ReadIfpAnimationHeader(in, kNames[a], objects, dataSize)) return false;
        if (objects != kPedSkeletonBoneCount) return false;
        const float length = kVardelKinds[a % 4].hitAnimationSeconds;
        // Shared by the objects of one animation and cleared for the next.
        bool seen[kPedSkeletonBoneCount] = {};
        std::uint64_t sum = 0;
        for (std::size_t o = 0; o < kPedSkeletonBoneCount; ++o) {
            std::uint64_t frames = 0;
            if (!ValidObject(in, length, frames, seen)) return false;
            sum += frames;
        }
        // The declared size must match the frames read: a root with 30 frames adds 960 bytes,
        // another bone with 30 adds 600.
        if (sum != dataSize) return false;
    }
    // Bytes left over after the sixteenth animation make the file invalid.
    return in.Remaining() == 0;
}

}  // namespace

// Kind 3 with variant 2 gives index 11, "vardel_wind_hit_cj".
const char* VardelHitAnimationName(std::uint32_t kind, std::uint32_t variant) {
    return kind < 4 && variant < 4 ? kNames[kind + 4 * variant] : "";
}

bool ValidateVardelHitIfp(const std::uint8_t* bytes, std::size_t size, const char** error) {
    const bool ok = bytes != nullptr && Valid(bytes, size);
    if (error != nullptr) *error = ok ? nullptr : kInvalidVardelHitIfp;
    return ok;
}

}  // namespace ombrix

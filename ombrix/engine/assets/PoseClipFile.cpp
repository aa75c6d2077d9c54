/*
 * Turns the bytes of a pose clip file into a PoseClip, all or nothing. The header is checked field
 * by field, then the bone table, then the exact length of what remains, and only then are the
 * rotations read and tested one at a time.
 */
#include "ombrix/engine/assets/PoseClipFile.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "weaponlib/files/LittleEndianReader.h"

namespace ombrix {

namespace {

bool ReadRotation(weaponlib::LittleEndianReader& in, weaponlib::Quaternion& q) {
    if (!in.ReadF32(q.x) || !in.ReadF32(q.y) || !in.ReadF32(q.z) || !in.ReadF32(q.w)) return false;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    // The tolerance applies to the squared length, where a small error counts about double: a
    // length of 1.01 gives 1.0201, off by about 0.02.
    const double squared = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    return std::fabs(squared - 1.0) <= kSacUnitTolerance;
}

}  // namespace

bool ParseSac(PoseClip& clip, const std::uint8_t* data, std::size_t size) {
    clip = PoseClip{};
    if (data == nullptr || size < kSacMinBytes || size > kCatalogueFileMaxBytes) return false;
    weaponlib::LittleEndianReader in(data, size);
    char magic[4];
    std::uint32_t version = 0;
    std::uint32_t boneCount = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t durationMs = 0;
    if (!in.ReadBytes(magic, 4) || std::memcmp(magic, "SAC1", 4) != 0) return false;
    if (!in.ReadU32(version) || version != 1) return false;
    if (!in.ReadU32(boneCount) || boneCount != kPoseClipBones) return false;
    if (!in.ReadU32(frameCount) || frameCount < kSacMinFrames || frameCount > kSacMaxFrames) return false;
    if (!in.ReadU32(durationMs) || durationMs < 1 || durationMs > kSacMaxDurationMs) return false;
    // The file's bone ids must repeat kCarryBoneOrder exactly. The ids are not kept in the clip,
    // so a rotation's bone is known only by its position.
    for (const std::uint32_t expected : kCarryBoneOrder) {
        std::uint32_t id = 0;
        if (!in.ReadU32(id) || id != expected) return false;
    }
    // frameCount is at most 600 here, so the product cannot wrap.
    if (in.Remaining() != std::size_t{frameCount} * kSacFrameBytes) return false;
    std::vector<weaponlib::Quaternion> rotations(std::size_t{frameCount} * kPoseClipBones);
    for (weaponlib::Quaternion& q : rotations) {
        if (!ReadRotation(in, q)) return false;
    }
    // The clip is filled only after the last rotation has passed, so a failure leaves it empty.
    clip.durationMs = durationMs;
    clip.frameCount = frameCount;
    clip.rotations = std::move(rotations);
    return true;
}

}  // namespace ombrix

/*
 * Reads a binary carry-pose file into a bone list and four clips of keys, and interpolates one
 * bone's rotation out of such a clip. CarryPose::ParseLxh checks the header, then passes one
 * reader to ReadBones and on to ReadClip for each clip, so the order of the calls is the layout of
 * the file. The results are gathered in locals and moved into the pose only once the whole input
 * has been accepted. SampleLxhClip relies on the frame-by-frame key order that ReadClip builds.
 */
#include "weaponlib/carry/CarryPoseFormat.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/carry/LxhRotations.h"
#include "weaponlib/files/LittleEndianReader.h"

namespace weaponlib {

CarryPoseClip::CarryPoseClip() : durationSeconds(0.0f), frameCount(0) {}

CarryPoseClip::~CarryPoseClip() = default;

// The time is clamped to the clip, not wrapped, so a caller that wants a loop must wrap it first.
// With 5 frames and a time 30% into the clip, u is 4 * 0.3 = 1.2, so frames 1 and 2 are blended at
// f = 0.2. At the end u is 4, both indices are 4 and f is 0.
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

bool ReadI32(LittleEndianReader& reader, std::int32_t& out) {
    std::uint32_t bits;
    if (!reader.ReadU32(bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool ReadBones(LittleEndianReader& reader, std::vector<CarryPoseBone>& bones) {
    // The storage may come from an earlier read, so every entry is reset. The test after the inner
    // loop takes a parentIndex still at -1 to mean that no parent was found.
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
            // Widened to 64 bits so that the signed and unsigned ids compare by value. A parentId
            // of -1 on a later bone matches nothing, which keeps the root unique.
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
    // The comparison takes in the terminating zero, so "idle" needs five matching bytes and
    // "idler" is refused. Bytes after the zero are ignored.
    if (std::memcmp(name, expected, std::strlen(expected) + 1) != 0) return false;

    float duration;
    std::uint32_t frames;
    if (!reader.ReadF32(duration) || !reader.ReadU32(frames)) return false;
    // A jog clip passes from about 0.699 to 0.701 seconds. This also keeps the divisor in
    // SampleLxhClip finite and above zero.
    if (!std::isfinite(duration) || !(std::fabs(duration - kCarryClipSeconds[index]) <= kCarryClipSecondsTolerance)) {
        return false;
    }
    if (frames < kLxhMinFrames || frames > kLxhMaxFrames) return false;
    // The keys must be there before anything is sized for them.
    const std::uint8_t* keys = nullptr;
    if (!reader.Take(static_cast<std::size_t>(frames) * kLxhFrameBytes, keys)) return false;

    clip.durationSeconds = duration;
    clip.frameCount = frames;
    // A frame at a time into a block that is then appended whole: no key is built before it is read.
    clip.keys.reserve(static_cast<std::size_t>(frames) * kCarryBoneCount);
    std::array<CarryPoseKey, kCarryBoneCount> frame;
    for (std::uint32_t f = 0; f < frames; ++f) {
        if (!ReadLxhKeys(keys + f * kLxhFrameBytes, frame.size(), frame.data())) return false;
        // Appending needs keys to be empty on entry; ParseLxh clears the reused vectors for this.
        clip.keys.insert(clip.keys.end(), frame.begin(), frame.end());
    }
    return true;
}

}  // namespace

// The old contents go before the first check, so a failed read leaves the pose empty with loaded
// false, and ApplyWithBinding then writes nothing.
bool CarryPose::ParseLxh(const std::uint8_t* data, std::size_t size) {
    // The storage of the set read before takes this read's keys: a file read again allocates nothing.
    std::vector<CarryPoseBone> readBones = std::move(bones);
    std::array<CarryPoseClip, kCarryClipCount> readClips;
    for (std::size_t i = 0; i < kCarryClipCount; ++i) {
        readClips[i].keys = std::move(clips[i].keys);
        readClips[i].keys.clear();
    }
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

    if (!ReadBones(reader, readBones)) return false;
    for (std::size_t i = 0; i < kCarryClipCount; ++i) {
        if (!ReadClip(reader, i, readClips[i])) return false;
    }
    // Bytes left over after the fourth clip make the whole file invalid.
    if (reader.Remaining() != 0) return false;

    bones = std::move(readBones);
    clips = std::move(readClips);
    loaded = true;
    return true;
}

}  // namespace weaponlib

// The LXH reader, its clip sampler and the carry solvers fed by it: a refused file leaves the pose
// set empty, an accepted one keeps every limit, sampled rotations are finite and of unit length,
// and the solvers keep the skeleton finite.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/fixtures/LxhWriter.h"
#include "tests/fuzz/FuzzPromise.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/carry/CarrySolvers.h"
#include "weaponlib/carry/PoseMatrix.h"

namespace {

bool IsEmpty(const weaponlib::CarryPose& pose) {
    if (pose.loaded || !pose.bones.empty()) return false;
    for (const weaponlib::CarryPoseClip& clip : pose.clips) {
        if (clip.frameCount != 0 || !clip.keys.empty()) return false;
    }
    return true;
}

bool IsFinite(const weaponlib::Vector3& v) {
    return fuzzing::IsFinite(v.x) && fuzzing::IsFinite(v.y) && fuzzing::IsFinite(v.z);
}

bool IsFinite(const weaponlib::PoseMatrix& m) {
    return IsFinite(m.right) && IsFinite(m.up) && IsFinite(m.at) && IsFinite(m.position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    weaponlib::CarryPose pose;
    pose.loaded = true;  // a refusal must clear it
    if (!pose.ParseLxh(data, size)) {
        FUZZ_PROMISE(IsEmpty(pose));
        return 0;
    }
    FUZZ_PROMISE(pose.loaded && size <= weaponlib::kLxhMaxFileBytes);
    FUZZ_PROMISE(pose.bones.size() == weaponlib::kCarryBoneCount);
    for (std::size_t i = 0; i < pose.bones.size(); ++i) {
        const weaponlib::CarryPoseBone& bone = pose.bones[i];
        FUZZ_PROMISE(bone.boneId <= weaponlib::kLxhMaxBoneId);
        FUZZ_PROMISE(i == 0 ? bone.parentIndex == -1 : bone.parentIndex >= 0 && std::size_t(bone.parentIndex) < i);
    }
    for (const weaponlib::CarryPoseClip& clip : pose.clips) {
        FUZZ_PROMISE(clip.frameCount >= weaponlib::kLxhMinFrames && clip.frameCount <= weaponlib::kLxhMaxFrames);
        FUZZ_PROMISE(clip.keys.size() == clip.frameCount * weaponlib::kCarryBoneCount);
        for (const weaponlib::CarryPoseKey& key : clip.keys) {
            FUZZ_PROMISE(fuzzing::IsUnit(key.first) && fuzzing::IsUnit(key.second));
        }
    }

    // One frame of the pose: the clips sampled at a time taken from the input, then the solvers.
    const float seconds = static_cast<float>(fuzzing::TakeU32(data, size, 40) % 4000) / 1000.0f;
    weaponlib::Quaternion targets[weaponlib::kCarryBoneCount];
    for (const weaponlib::CarryPoseClip& clip : pose.clips) {
        for (std::size_t bone = 0; bone < weaponlib::kCarryBoneCount; ++bone) {
            targets[bone] = weaponlib::SampleLxhClip(clip, bone, seconds);
            FUZZ_PROMISE(fuzzing::IsUnit(targets[bone]));
        }
    }
    const std::vector<weaponlib::PoseMatrix> animated = fixtures::CarryBindPose(pose.bones);
    std::vector<weaponlib::PoseMatrix> result(animated.size());
    if (weaponlib::ApplyCarryLocalRotations(animated.data(), result.data(), pose.bones.data(), pose.bones.size(),
                                            targets, 0.7f, targets[3])) {
        weaponlib::LimitCarrySpineTwist(result.data(), pose.bones.data(), pose.bones.size(), 0.7f);
        weaponlib::AimCarriedWeapon(result.data(), pose.bones.data(), pose.bones.size(), {0.3f, 0.0f, 0.05f},
                                    {1.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 1.0f}, 0.7f);
        for (const weaponlib::PoseMatrix& m : result) FUZZ_PROMISE(IsFinite(m));
    }
    return 0;
}

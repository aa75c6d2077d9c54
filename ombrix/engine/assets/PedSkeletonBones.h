#pragma once

// The 32 bones of a ped's skeleton by id. A full-body animation the engine hands to the game must
// animate each of them exactly once; a bone's slot here is where a reader marks it as seen.

#include <cstddef>
#include <cstdint>

namespace ombrix {

inline constexpr std::size_t kPedSkeletonBoneCount = 32;
inline constexpr std::uint32_t kPedSkeletonBones[kPedSkeletonBoneCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 23, 24, 25, 26, 31,
    32, 33, 34, 35, 36, 41, 42, 43, 44, 51, 52, 53, 54, 201, 301, 302};

// The bone's slot in kPedSkeletonBones; -1 when the id is not one of them.
constexpr int PedSkeletonSlot(std::uint32_t bone) {
    for (std::size_t i = 0; i < kPedSkeletonBoneCount; ++i)
        if (kPedSkeletonBones[i] == bone) return static_cast<int>(i);
    return -1;
}

// Marks the bone as animated; false when it is not one of the skeleton's or was marked before.
constexpr bool MarkPedSkeletonBone(std::uint32_t bone, bool (&seen)[kPedSkeletonBoneCount]) {
    const int slot = PedSkeletonSlot(bone);
    if (slot < 0 || seen[slot]) return false;
    seen[slot] = true;
    return true;
}

}  // namespace ombrix

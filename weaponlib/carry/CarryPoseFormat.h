#pragma once

// The LXH carry-pose format: a fixed list of 32 upper-body bones and four clips (idle, walk, jog,
// aim) of per-bone rotations, and the sampling of one bone's rotation from a clip.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "weaponlib/motion/Quaternion.h"

namespace weaponlib {

inline constexpr std::uint32_t kLxhVersion = 1;
inline constexpr std::size_t kCarryBoneCount = 32;
inline constexpr std::size_t kCarryClipCount = 4;
inline constexpr std::uint32_t kLxhMinFrames = 2;
inline constexpr std::uint32_t kLxhMaxFrames = 241;
inline constexpr std::uint32_t kLxhMaxBoneId = 1023;
inline constexpr std::size_t kLxhMaxFileBytes = 1048576;
// Header (16 bytes), the bone records (32 x 8) and four clip headers (24 bytes each).
inline constexpr std::size_t kLxhFixedBytes = 16 + kCarryBoneCount * 8 + kCarryClipCount * 24;
inline constexpr std::size_t kLxhFrameBytes = kCarryBoneCount * 32;

enum CarryClipIndex : std::size_t { kCarryIdle = 0, kCarryWalk = 1, kCarryJog = 2, kCarryAim = 3 };

// Each clip's name in the file and the length it must have, in seconds.
inline constexpr const char* kCarryClipNames[kCarryClipCount] = {"idle", "walk", "jog", "aim"};
inline constexpr float kCarryClipSeconds[kCarryClipCount] = {1.4666667f, 1.0666667f, 0.7f, 3.0f};
inline constexpr float kCarryClipSecondsTolerance = 0.001f;

// The ids every carry skeleton must hold besides the root.
inline constexpr std::uint32_t kRequiredCarryBoneIds[] = {2,  3,  4,  5,  21, 22, 23, 24, 25,  26,  31, 32, 33,
                                                          34, 35, 36, 41, 42, 43, 44, 51, 52, 53, 54, 301, 302};

struct CarryPoseKey {
    Quaternion first;   // validated, not applied
    Quaternion second;  // the bone's rotation relative to its parent
};

struct CarryPoseBone {
    std::uint32_t boneId = 0;
    std::int32_t parentBoneId = -1;
    std::int32_t parentIndex = -1;  // position of the parent in the bone list; -1 for the root
};

struct CarryPoseClip {
    CarryPoseClip();
    ~CarryPoseClip();
    // Moving hands the keys over; without these the declared destructor would make every move a copy.
    CarryPoseClip(CarryPoseClip&&) noexcept = default;
    CarryPoseClip& operator=(CarryPoseClip&&) noexcept = default;
    CarryPoseClip(const CarryPoseClip&) = default;
    CarryPoseClip& operator=(const CarryPoseClip&) = default;

    float durationSeconds;
    std::uint32_t frameCount;
    std::vector<CarryPoseKey> keys;  // frame-major: frame f, bone b is keys[f * 32 + b]
};

// The interpolated rotation (second quaternion) of one bone of the list at a clip time. A time that
// is not finite counts as 0; an empty clip or a bone outside the list gives the identity.
Quaternion SampleLxhClip(const CarryPoseClip& clip, std::size_t bone, float timeSeconds);

}  // namespace weaponlib

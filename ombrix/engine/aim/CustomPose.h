#pragma once

// The custom pose clips of the five weapons with their own animation catalogue (fire, equip and
// aimed fire: 32 bone rotations a frame), the muzzle curves that follow them, and which muzzle
// offset applies at a given moment.

#include <array>
#include <cstdint>
#include <vector>

#include "weaponlib/motion/Quaternion.h"

namespace ombrix {

inline constexpr std::uint32_t kPoseClipBones = 32;
inline constexpr std::uint32_t kPoseBufferSize = 64;

struct PoseClip {
    std::uint32_t durationMs = 0;
    std::uint32_t frameCount = 0;
    std::vector<weaponlib::Quaternion> rotations;  // kPoseClipBones a frame

    bool IsUsable() const {
        return durationMs != 0 && frameCount >= 2 && rotations.size() >= std::size_t{frameCount} * kPoseClipBones;
    }
};

using PoseBuffer = std::array<weaponlib::Quaternion, kPoseBufferSize>;

struct RunningPose {
    const PoseClip* clip = nullptr;
    std::uint32_t startMs = 0;
    std::uint32_t durationMs = 0;

    bool IsRunning(std::uint32_t nowMs) const { return clip != nullptr && durationMs != 0 && nowMs - startMs < durationMs; }
    void Drop() {
        clip = nullptr;
        durationMs = 0;
    }
};

// How strongly a running pose applies elapsedMs into durationMs: in over 25 ms, out over the last 65.
float PoseWeight(std::uint32_t elapsedMs, std::uint32_t durationMs);

// Fills the buffer from the running clip and returns its weight, or returns 0 and leaves the buffer
// alone while an action plays or when no clip runs.
float SampleCustomPoseClip(const RunningPose& pose, bool actionPlaying, std::uint32_t nowMs, PoseBuffer& buffer);

// The clip's own time for a play stretched over playMs: 64-bit product, at most the clip's length.
std::uint32_t ClipTimeMs(std::uint32_t elapsedMs, std::uint32_t clipDurationMs, std::uint32_t playMs);

struct MuzzleCurve {
    std::vector<weaponlib::Vector3> points;
    std::uint32_t durationMs = 0;

    weaponlib::Vector3 Sample(std::uint32_t timeMs) const;
};

enum MuzzleCurveIndex : std::uint32_t { kAimCurve = 0, kFireCurve = 1, kAimedFireCurve = 2, kEquipCurve = 3 };

struct MuzzleInputs {
    std::uint32_t id = 0;
    std::uint32_t nowMs = 0;
    weaponlib::Vector3 fixedOffset;
    const RunningPose* pose = nullptr;
    const PoseClip* equipClip = nullptr;
    bool fireMotionPlaying = false;
    std::uint32_t fireMotionStartMs = 0;
    bool aimedShot = false;
    std::uint32_t fireMotionDurationMs = 0;
    std::uint32_t aimFireMotionDurationMs = 0;
    bool carryAiming = false;
    float aimBlend = 0.0f;
    std::uint32_t aimMotionDurationMs = 0;  // idle motion for the Quelloth Servant, aim motion for the vardels
    const std::array<MuzzleCurve, 4>* curves = nullptr;
};

// The muzzle in the hand's frame: fixed for weapons 2 to 4, else the curve of the current phase
// (equip, fire, aim) or the fixed offset.
weaponlib::Vector3 ComputeMuzzleOffset(const MuzzleInputs& in);

}  // namespace ombrix

#pragma once

// The custom pose clip file (".sac"): a header, the 32 bone ids in the engine's carry order, then
// frame-major bone rotations. The reader fills the clip only when every rule of the format holds.

#include <array>
#include <cstddef>
#include <cstdint>

#include "ombrix/engine/aim/CustomPose.h"

namespace ombrix {

// The player character's upper-body bones in the order of every pose clip and carry pose.
inline constexpr std::array<std::uint32_t, kPoseClipBones> kCarryBoneOrder = {
    0, 1, 51, 41, 2, 201, 3, 301, 302, 4, 21, 31, 5, 7, 6, 8, 32, 33, 34, 35, 36, 22, 23, 24, 25, 26, 42, 43, 44, 52, 53, 54};

inline constexpr std::uint32_t kSacMinFrames = 2;
inline constexpr std::uint32_t kSacMaxFrames = 600;
inline constexpr std::uint32_t kSacMaxDurationMs = 10000;
inline constexpr std::size_t kSacHeaderBytes = 20 + kPoseClipBones * 4;  // 148
inline constexpr std::size_t kSacFrameBytes = kPoseClipBones * 16;       // 512
inline constexpr std::size_t kSacMinBytes = 20;
// Every asset file the catalogue reads is refused above this before it is read.
inline constexpr std::size_t kCatalogueFileMaxBytes = 1u << 20;
// How far a stored rotation's squared length may lie from 1.
inline constexpr double kSacUnitTolerance = 0.002;

// Empties the clip, then fills it from the file's bytes when every rule holds.
bool ParseSac(PoseClip& clip, const std::uint8_t* data, std::size_t size);

}  // namespace ombrix

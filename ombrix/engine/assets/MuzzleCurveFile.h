#pragma once

// The muzzle curve file (".spt"): a header and the muzzle's points in the hand's frame, spread
// evenly over the curve's duration. The reader fills the curve only when every rule holds.

#include <cstddef>
#include <cstdint>

#include "ombrix/engine/aim/CustomPose.h"

namespace ombrix {

inline constexpr std::uint32_t kSptMinPoints = 2;
inline constexpr std::uint32_t kSptMaxPoints = 600;
inline constexpr std::uint32_t kSptMaxDurationMs = 10000;
inline constexpr std::size_t kSptHeaderBytes = 16;
inline constexpr std::size_t kSptPointBytes = 12;
inline constexpr float kSptMaxCoordinate = 3.0f;

// Empties the curve, then fills it from the file's bytes when every rule holds.
bool ParseSpt(MuzzleCurve& curve, const std::uint8_t* data, std::size_t size);

}  // namespace ombrix

#pragma once

// The rotations of an LXH clip as the reader takes them: each judged on its squared length and
// stored divided by its length, in packed lanes.

#include <cstddef>
#include <cstdint>

#include "weaponlib/carry/CarryPoseFormat.h"

namespace weaponlib {

// Which packed loop judges the rotations: the reader takes the widest that the processor runs
// (AVX-512's sixteen rotations, else SSE2's four); every choice gives the same verdicts and floats.
enum class LxhLanes { Widest, Four };

// Judges keyCount keys (an even count) that lie in the file at `file` and stores them in out. A key
// passes when each of its two rotations has a single-precision squared length (x, y, z, w summed in
// this order) within 0.002 of 1; it is stored as each component divided by the single-precision
// square root of that squared length. False as soon as a key fails; out is then partly written.
bool ReadLxhKeys(const std::uint8_t* file, std::size_t keyCount, CarryPoseKey* out,
                 LxhLanes lanes = LxhLanes::Widest);

}  // namespace weaponlib

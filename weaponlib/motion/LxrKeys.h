#pragma once

// The keys of an LXR clip as the reader takes them: each judged on its translation and on the
// squared length of its rotation, and stored with the rotation divided by its length, in packed
// lanes.

#include <cstddef>
#include <cstdint>

#include "weaponlib/motion/LxrTrack.h"

namespace weaponlib {

// Which packed loop judges the keys: the reader takes the widest that the processor runs
// (AVX-512's sixteen keys, else SSE2's two); every choice gives the same verdicts and floats.
enum class LxrLanes { Widest, Two };

// Judges keyCount keys that lie in the file at `file` and stores them in out. A key passes when each
// of tx, ty, tz is within kLxrMaxTranslation of 0 and its rotation's squared length (x, y, z, w
// widened to double, squared and summed in this order) lies within [0.99, 1.01]; its rotation is
// stored as each component times the double quotient 1 / sqrt(squared length), rounded to float.
// False as soon as a key fails; out is then partly written.
bool ReadLxrKeys(const std::uint8_t* file, std::size_t keyCount, LxrKey* out, LxrLanes lanes = LxrLanes::Widest);

}  // namespace weaponlib

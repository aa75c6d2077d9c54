#pragma once

// Which vector path the packed loops take. Each loop runs the widest path the processor has, and
// every path gives the same results; the environment variable OMBRIX_LANES ("sse2", "avx", "avx2"
// or "avx512"), read once, caps the choice so that every path can be measured and tested on one
// machine. A cap above what the processor runs changes nothing.

#include <cstdint>
#include <optional>

namespace weaponlib {

enum class LanePath : std::uint8_t { Sse2, Avx, Avx2, Avx512 };

inline constexpr const char* kLanePathVariable = "OMBRIX_LANES";

// The path a name spells (as above, case-insensitive); nothing for a null, empty or unknown name.
std::optional<LanePath> ParseLanePath(const char* name);
const char* LanePathName(LanePath path);
// The path taken where the processor runs `widest` and the cap, if any, asks for `cap`.
LanePath CapLanePath(LanePath widest, std::optional<LanePath> cap);

// The widest path this processor and its system run, asked once.
LanePath ProcessorLanePath();
// ProcessorLanePath capped by OMBRIX_LANES: the path SampleLxv, the readers and the blast take.
LanePath ActiveLanePath();

inline bool Runs(LanePath path) { return ActiveLanePath() >= path; }

}  // namespace weaponlib

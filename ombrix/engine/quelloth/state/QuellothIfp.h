#pragma once

// The victim animation file "quelloth_hit.ifp": the strict subset of the game's IFP format that
// the portal hands to the game's loader (one block, one animation of 32 bones, rotation keys).

#include <cstddef>
#include <cstdint>

namespace ombrix {

inline constexpr std::uint32_t kQuellothIfpMinSize = 72;
inline constexpr std::uint32_t kQuellothIfpMaxSize = 2097152;
inline constexpr const char* kQuellothBlockName = "quellothit";
inline constexpr const char* kQuellothPullName = "quelloth_pull";

// Every rule of the format, in file order; no read outside [bytes, bytes + size).
bool ValidateQuellothIfp(const std::uint8_t* bytes, std::size_t size);

}  // namespace ombrix

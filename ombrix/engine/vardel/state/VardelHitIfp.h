#pragma once

// The hit-animation file "wvardelhit.ifp": sixteen full-body animations, one per kind and
// variant, in the game's ANP3 layout under strict rules, judged before the game sees a byte.

#include <cstddef>
#include <cstdint>

namespace ombrix {

inline constexpr char kVardelHitBlockName[] = "wvardelhit";
inline constexpr std::uint64_t kVardelHitIfpMinBytes = 72;
inline constexpr std::uint64_t kVardelHitIfpMaxBytes = 2097152;
inline constexpr char kInvalidVardelHitIfp[] =
    "Invalid wvardelhit.ifp: expected complete grounded vardel reaction profiles.";

// The name of animation index kind + 4 x variant; "" when either is 4 or more.
const char* VardelHitAnimationName(std::uint32_t kind, std::uint32_t variant);

// True when the file keeps every rule; error is null then, else the one rejection sentence.
bool ValidateVardelHitIfp(const std::uint8_t* bytes, std::size_t size, const char** error);

}  // namespace ombrix

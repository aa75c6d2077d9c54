#pragma once

// The reload and throw animation files: the strict one-animation subset of the game's ANP3 IFP
// format that the weapons accept, checked completely in memory before the game sees a byte of it.

#include <cstdint>

#include "weaponlib/reload/ReloadAnimationBuild.h"

namespace weaponlib {

inline constexpr std::uint32_t kReloadIfpMinBytes = 72;
inline constexpr std::uint32_t kReloadIfpMaxBytes = 1048576;

// The rules in which the one-animation files of different uses differ: how many objects, which
// bones, and how the key times must lie over the animation's length.
enum class IfpKeyTiming : std::uint32_t {
    EvenlySpaced,  // key k of n at length x k / (n - 1), each within kEvenKeyTolerance
    Rising,        // rising strictly inside the length, first near 0 and last near the length
};

struct IfpRules {
    std::uint32_t minObjects;
    std::uint32_t maxObjects;
    std::uint64_t allowedBones;   // bit n set: bone id n may be animated
    std::uint64_t requiredBones;  // bit n set: bone id n must be animated
    IfpKeyTiming timing;
    std::uint32_t durationMs;
};

constexpr std::uint64_t IfpBoneRange(unsigned first, unsigned last) {
    std::uint64_t mask = 0;
    for (unsigned id = first; id <= last; ++id) mask |= std::uint64_t{1} << id;
    return mask;
}

// The player character's reload and throw animations: the arms (upper arm, forearm and hand of
// each side) must all be animated.
IfpRules ReloadIfpRules(std::uint32_t durationMs);

// Sets *error to invalidSentence on entry and to null when every rule holds. The block and
// animation names are the ones the file must carry.
bool ValidateIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                 const char* animName, const IfpRules& rules, const char* invalidSentence);

// Sets *error to the build's invalid-file sentence on entry and to null when every rule holds.
// The block and animation names and the length in ms are the ones the file must carry.
bool ValidateReloadIfp(const std::uint8_t* data, std::uint32_t size, const char** error, const char* blockName,
                       const char* animName, std::uint32_t durationMs,
                       const ReloadAnimationBuild& build = kHubReloadAnimation);

}  // namespace weaponlib

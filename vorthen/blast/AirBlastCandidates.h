#pragma once

// The bounded list of what one blast reaches: the 256 nearest, each entity once. It lives on the
// stack of the blast; nothing is allocated.

#include <cstdint>

#include "vorthen/blast/AirBlastTypes.h"

namespace vorthen {

struct AirBlastCandidates {
    static constexpr std::uint32_t kCapacity = 256;

    AirBlastCandidate entries[kCapacity];
    std::uint32_t count = 0;

    // Refuses a negative reference, a distance that is not finite or negative, and an entity
    // already stored; when full, keeps the newcomer only when it is nearer than the farthest entry,
    // which it replaces.
    bool Add(const AirBlastCandidate& candidate);
    // Nearest first; equal distances in any order.
    void Sort();

private:
    void FindFarthest();
    std::uint32_t farthest_ = 0;  // while full: the first entry of the largest distance
};

}  // namespace vorthen

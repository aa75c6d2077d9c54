#include "vorthen/blast/AirBlastCandidates.h"

#include <algorithm>
#include <cmath>

namespace vorthen {

bool AirBlastCandidates::Add(const AirBlastCandidate& candidate) {
    if (candidate.reference < 0 || !std::isfinite(candidate.distance) || candidate.distance < 0.0f) return false;
    // When full, a newcomer that is not nearer than the farthest is refused whether or not it is
    // already stored, so the cheaper test goes first.
    if (count == kCapacity && !(candidate.distance < entries[farthest_].distance)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].reference == candidate.reference && entries[i].kind == candidate.kind) return false;
    }
    if (count < kCapacity) {
        entries[count++] = candidate;
    } else {
        entries[farthest_] = candidate;
    }
    if (count == kCapacity) FindFarthest();
    return true;
}

void AirBlastCandidates::FindFarthest() {
    farthest_ = 0;
    for (std::uint32_t i = 1; i < count; ++i) {
        if (entries[i].distance > entries[farthest_].distance) farthest_ = i;
    }
}

void AirBlastCandidates::Sort() {
    std::sort(entries, entries + count,
              [](const AirBlastCandidate& a, const AirBlastCandidate& b) { return a.distance < b.distance; });
    if (count == kCapacity) FindFarthest();
}

}  // namespace vorthen

#pragma once

// The records of one air blast: what a candidate's geometry gave, a candidate, and the eight
// counters that the blast's log line reports.

#include <cstdint>

#include "vorthen/blast/BlastVector.h"

namespace vorthen {

enum EntityKind : std::uint8_t {
    kPersonKind = 0,
    kVehicleKind = 1,
    kObjectKind = 2,
};

// All zero when not accepted.
struct AirBlastFalloff {
    std::uint8_t accepted = 0;
    float distance = 0.0f;  // muzzle to the bounding centre
    float weight = 0.0f;    // 0.32 at the range's end to 1.0 at the muzzle
    Vec3 push{0.0f, 0.0f, 0.0f};  // unit
};

struct AirBlastCandidate {
    std::uint8_t kind = kPersonKind;
    std::int32_t reference = -1;  // pool handle: pool index x 256 + the slot's flag byte
    float distance = 0.0f;        // the sort key
    AirBlastFalloff falloff;
};

struct AirBlastStats {
    std::uint32_t peds = 0;
    std::uint32_t vehicles = 0;
    std::uint32_t objects = 0;
    std::uint32_t blocked = 0;
    std::uint32_t candidates = 0;
    std::uint32_t pedCandidates = 0;
    std::uint32_t pedPhysicalSkipped = 0;
    std::uint32_t pedDamageDeferred = 0;
};

inline constexpr const char* kAirBlastStatsFormat =
    "Air blast: peds=%u vehicles=%u objects=%u blocked=%u candidates=%u; pedCandidates=%u pedPhysicalSkipped=%u "
    "pedDamageDeferred=%u.";

}  // namespace vorthen

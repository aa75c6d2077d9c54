#pragma once

// The lift that keeps a struck ped's skin from sinking under the floor, one render at a time.

#include <cstdint>

namespace ombrix {

inline constexpr float kVardelGroundClearance = 0.008f;    // lowest vertex this far above the ground
inline constexpr float kVardelHandoffLiftLimit = 1.5f;     // larger gaps after the hand-off are not floor
inline constexpr float kVardelGroundDecayPerMs = 0.025f;   // about 39 percent of the way per 20 ms

// The offset to add to every bone's z this render. Without a floor nothing is lifted; after the
// hand-off the gap is closed exactly; before it, a lift is taken at once and let go smoothly, and
// a vertex hovering slightly above the floor is pulled down only as far as the animation weighs.
float ComputeVardelGroundOffset(bool hasFloor, bool useHandoff, float previousOffset, float previousMinZ,
                                float minZ, float ground, float w, float dtMs);

}  // namespace ombrix

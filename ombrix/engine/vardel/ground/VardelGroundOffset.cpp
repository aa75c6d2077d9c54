/*
 * Turns the gap between the skin's lowest vertex and the floor into one z offset. It keeps no
 * state: the smoothing works from the previous offset and lowest z passed in.
 */
#include "ombrix/engine/vardel/ground/VardelGroundOffset.h"

#include <algorithm>
#include <cmath>

#include "weaponlib/math/Trig.h"

namespace ombrix {

float ComputeVardelGroundOffset(bool hasFloor, bool useHandoff, float previousOffset, float previousMinZ,
                                float minZ, float ground, float w, float dtMs) {
    if (!hasFloor) return 0.0f;
    const float gap = ground + kVardelGroundClearance - minZ;
    // Stays 0 for a gap beyond 0.3 either way, so before the hand-off an old lift fades instead of
    // stopping at once.
    float target = 0.0f;
    if (!std::isfinite(minZ) || !std::isfinite(ground) || !std::isfinite(w) || w <= 0.0f) {
        if (useHandoff) return 0.0f;
    } else if (useHandoff) {
        return std::fabs(gap) <= kVardelHandoffLiftLimit ? gap : 0.0f;
    } else if (gap > 0.0f && gap <= 0.3f) {
        target = gap;
    } else if (gap >= -0.3f && gap <= 0.0f) {
        // With w 0.5, a gap of -0.28 is capped to -0.25 and gives -0.125.
        target = std::max(gap, -0.25f) * std::clamp(w, 0.0f, 1.0f);
    }

    float current = previousOffset;
    // The skin rose by itself since the last render: that much of the lift is no longer needed.
    if (current > 0.0f && minZ > previousMinZ) current = std::max(previousOffset - (minZ - previousMinZ), 0.0f);

    if (!std::isfinite(current) || !std::isfinite(target)) return 0.0f;
    if (dtMs == 0.0f) return current;
    if (target > current) return target;
    // The 100 ms cap limits one step to about 92 percent of the way.
    const float step = 1.0f - static_cast<float>(weaponlib::Exp(-kVardelGroundDecayPerMs * std::min(dtMs, 100.0f)));
    const float result = current + (target - current) * step;
    // Ends the decay, which would otherwise only creep towards 0.
    if (target == 0.0f && std::fabs(result) < 0.0001f) return 0.0f;
    return result;
}

}  // namespace ombrix

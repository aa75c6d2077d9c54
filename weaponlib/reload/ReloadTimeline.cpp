/*
 * Turns the clock time since a reload began into a position in the animation and a blend delta,
 * holding no state between frames.
 */
#include "weaponlib/reload/ReloadTimeline.h"

#include <algorithm>

namespace weaponlib {

ReloadFrame PlanReloadFrame(std::uint32_t nowMs, std::uint32_t startMs, std::uint32_t reloadMs, float lengthSeconds,
                            float blendAmount) {
    const std::uint32_t elapsed = nowMs - startMs;
    ReloadFrame frame;
    // A length of 0 counts as finished here, which also keeps the division below from dividing by
    // 0.
    frame.finished = reloadMs == 0 || elapsed >= reloadMs;
    const float fraction =
        frame.finished ? 1.0f : std::min(static_cast<float>(elapsed) / static_cast<float>(reloadMs), 1.0f);
    frame.currentTime = fraction * lengthSeconds;
    frame.blendDelta = frame.finished ? -kReloadBlendRate : BlendInDelta(blendAmount);
    return frame;
}

float BlendInDelta(float blendAmount) {
    // At amount 0.5 the delta is 7, at 1 it is 0, so the blend slows as it nears full.
    return (1.0f - blendAmount) * kReloadBlendRate;
}

}  // namespace weaponlib

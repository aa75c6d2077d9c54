#pragma once

// How an owner drives a playing reload animation each frame: the association does not advance by
// itself (speed 0), so the owner maps the game clock onto the animation's own timeline.

#include <cstdint>

namespace weaponlib {

// Blend rate of the reload association in and out, per second.
inline constexpr float kReloadBlendRate = 14.0f;

struct ReloadFrame {
    float currentTime = 0.0f;  // seconds into the animation
    bool finished = false;     // the play's length has passed: blend out and stop
    float blendDelta = 0.0f;   // while not finished: keeps the association blending in
};

// Time = min((now - start) / reloadMs, 1) x the animation's length; the elapsed time is taken
// modulo 2^32 so that a play across the clock's wrap goes on. A play of length 0 is finished.
ReloadFrame PlanReloadFrame(std::uint32_t nowMs, std::uint32_t startMs, std::uint32_t reloadMs, float lengthSeconds,
                            float blendAmount);

// Blend delta that brings an association the rest of the way in at the reload's rate.
float BlendInDelta(float blendAmount);

}  // namespace weaponlib

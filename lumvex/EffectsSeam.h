#pragma once

// Where Lumvex's projectiles and impacts join the runtime: each frame steps them, holstering and
// the game's resets make them all inactive, and the world drawing draws them. They come with the
// weapon's shots; until then there are none to step or draw.

#include <cstdint>

namespace lumvex {

struct EffectsSeam {
    std::uint32_t stepCalls = 0;
    std::uint32_t clearCalls = 0;
    std::uint32_t drawCalls = 0;
    float lastStepSeconds = 0.0f;

    void Step(float seconds) {
        ++stepCalls;
        lastStepSeconds = seconds;
    }
    void Clear() { ++clearCalls; }
    void Draw() { ++drawCalls; }
};

}  // namespace lumvex

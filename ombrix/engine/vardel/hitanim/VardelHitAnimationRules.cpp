/*
 * Works out, from the hand-off time and the clip length, the pose time, blend amount and
 * association flags of the hit animation, and whether the victim can go back to the game.
 */
#include "ombrix/engine/vardel/hitanim/VardelHitAnimationRules.h"

#include <algorithm>
#include <cmath>

#include "game/Ped.h"

namespace ombrix {

float VardelHitElapsed(std::uint32_t t, std::uint32_t handoffStart) {
    // The unsigned difference read as signed survives a wrap of the millisecond counter and goes
    // negative when t lies before the start.
    return static_cast<float>(static_cast<std::int32_t>(t - handoffStart)) / 1000.0f;
}

float VardelHitCurrentTime(float elapsed, float length) { return std::min(elapsed, length - 0.001f); }

float VardelHitBlendAmount(float elapsed) {
    return std::min(kVardelHitBlendInPerSecond * elapsed + 0.05f, 1.0f);
}

std::uint16_t VardelHitFlags(std::uint16_t flags) { return static_cast<std::uint16_t>((flags & 0xDF05u) | 5u); }

bool IsVardelVictimGrounded(float zSpeed, std::uint8_t flags46C, std::uint8_t flags1C, std::uint8_t flags46D) {
    const bool airborne = (flags46C & 0x03) == 0 && (flags1C & 0x08) == 0 && (flags46D & game::ped::kFlagThrown) != 0;
    return std::fabs(zSpeed) < kVardelGroundedSpeed && !airborne;
}

bool ShouldHandVardelVictimToGame(float elapsed, float length, bool grounded) {
    return elapsed >= length && grounded;
}

}  // namespace ombrix

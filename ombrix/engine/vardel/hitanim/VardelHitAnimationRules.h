#pragma once

// How a struck ped's full-body hit animation is driven frame by frame and when it is handed back
// to the game: the clip is posed by time rather than played, fades in quickly, and is released
// once it has run out and the ped lies still on the ground.

#include <cstdint>

namespace ombrix {

inline constexpr float kVardelHitBlendInPerSecond = 14.0f;
inline constexpr float kVardelGroundedSpeed = 0.025f;
inline constexpr std::uint32_t kVardelHandoffRetryMs = 100;
inline constexpr std::uint32_t kVardelHandoffHoldMs = 450;
inline constexpr float kVardelHandoffBlendDelta = -4.0f;

// Elapsed seconds since the hand-off began.
float VardelHitElapsed(std::uint32_t t, std::uint32_t handoffStart);
// The pose time: the elapsed time, held just short of the clip's end.
float VardelHitCurrentTime(float elapsed, float length);
// Fades in from 0.05 to 1 over about 68 ms.
float VardelHitBlendAmount(float elapsed);
// Our flags on the association: the game's own kept, looping and movement cleared, 1 and 4 set.
std::uint16_t VardelHitFlags(std::uint16_t flags);

// Lies still: hardly any vertical speed, and not in the state of a ped thrown into the air (no
// ground contact bits, not stuck, and flagged as airborne).
bool IsVardelVictimGrounded(float zSpeed, std::uint8_t flags46C, std::uint8_t flags1C, std::uint8_t flags46D);
bool ShouldHandVardelVictimToGame(float elapsed, float length, bool grounded);

}  // namespace ombrix

#pragma once

// The wheel's pointer and highlight: where the pointer starts, how the mouse moves it, which
// segment it points at, and the step and digit keys.

#include <cstdint>

namespace ombrix {

inline constexpr float kWheelPointerReach = 218.0f;
inline constexpr float kWheelCentreReach = 88.0f;
inline constexpr float kWheelSegmentReach = 225.0f;
inline constexpr float kWheelOpeningRadius = 160.0f;

struct WheelPoint {
    float x = 0, y = 0;
};

// On the highlighted segment's centre line, or the centre for -1.
WheelPoint WheelPointerForHighlight(std::int32_t highlight);

// Moves the pointer by one frame of mouse movement (ignored when not finite or too small) and
// keeps it within its reach; true when it moved.
bool MoveWheelPointer(WheelPoint& pointer, float mouseX, float mouseY, float screenWidth, float screenHeight,
                      bool invertY);

// The highlight the pointer gives: -1 near the centre, the segment in the ring, unchanged beyond.
std::int32_t HighlightFromPointer(const WheelPoint& pointer, std::int32_t current);

// step -1 or +1 around the ten segments; from the centre -1 gives 9 and +1 gives 0.
std::int32_t StepHighlight(std::int32_t highlight, int step);

}  // namespace ombrix

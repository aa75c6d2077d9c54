/*
 * Converts between mouse movement, a pointer around the wheel's centre and one of ten segments,
 * with y growing downwards. MoveWheelPointer updates the pointer, HighlightFromPointer maps it to
 * a segment, and WheelPointerForHighlight goes the other way for the opening. No state is kept
 * here: the caller holds pointer and highlight.
 */
#include "ombrix/hub/controller/WheelInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kPiDouble = std::numbers::pi;
constexpr float kMouseGain = 2.5f;

// The length of (x, y), summed in double so that no float square overflows.
float PointerLength(float x, float y) {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}
}  // namespace

WheelPoint WheelPointerForHighlight(std::int32_t highlight) {
    if (highlight < 0 || highlight > 9) return {};
    // Segment 0 gives -pi/2, straight up at (0, -160); each further segment adds 36 degrees
    // clockwise.
    const float a = 2.0f * kPi * static_cast<float>(highlight) / 10.0f - kPi / 2.0f;
    float s = 0.0f;
    float c = 0.0f;
    weaponlib::SinCosF(a, s, c);
    return {c * kWheelOpeningRadius, s * kWheelOpeningRadius};
}

bool MoveWheelPointer(WheelPoint& pointer, float mouseX, float mouseY, float screenWidth, float screenHeight,
                      bool invertY) {
    if (!std::isfinite(mouseX) || !std::isfinite(mouseY) || std::fabs(mouseX) + std::fabs(mouseY) <= 0.001f) {
        return false;
    }
    // Larger screens need more mouse movement: 10 counts move 25 units at 1200x900 and 12.5 at
    // 2400x1800. The floor of 0.1 prevents a division by zero.
    const float s = std::max(std::min(screenWidth / 1200.0f, screenHeight / 900.0f), 0.1f);
    pointer.x += mouseX * (1.0f / s) * kMouseGain;
    pointer.y += mouseY * (1.0f / s) * kMouseGain * (invertY ? 1.0f : -1.0f);
    const float length = PointerLength(pointer.x, pointer.y);
    if (length > kWheelPointerReach) {
        // Both parts shrink by the same factor, which keeps the direction: (300, 400) becomes
        // (130.8, 174.4).
        pointer.x *= kWheelPointerReach / length;
        pointer.y *= kWheelPointerReach / length;
    }
    return true;
}

std::int32_t HighlightFromPointer(const WheelPoint& pointer, std::int32_t current) {
    if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return current;
    const float r = PointerLength(pointer.x, pointer.y);
    if (r < kWheelCentreReach) return -1;
    if (r > kWheelSegmentReach) return current;
    // Turned clockwise on screen from half a sector left of straight up, in [0, 2 pi).
    double turned = weaponlib::Atan2(pointer.y, pointer.x) + kPiDouble / 2.0 + kPiDouble / 10.0;
    if (turned < 0.0) turned += 2.0 * kPiDouble;
    // Straight up gives pi/10, so 0.5 and segment 0; straight down gives 5.5 and segment 5. The
    // clamp catches rounding up to 10.
    return std::clamp(static_cast<std::int32_t>(turned * (5.0 / kPiDouble)), 0, 9);
}

std::int32_t StepHighlight(std::int32_t highlight, int step) {
    if (step == 0) return highlight;
    if (highlight < 0) return step < 0 ? 9 : 0;
    // Adding 10 keeps the sum from going negative: 0 with step -1 gives 9.
    return (highlight + step + 10) % 10;
}

}  // namespace ombrix

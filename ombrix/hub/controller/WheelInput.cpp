#include "ombrix/hub/controller/WheelInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ombrix {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kMouseGain = 2.5f;
}  // namespace

WheelPoint WheelPointerForHighlight(std::int32_t highlight) {
    if (highlight < 0 || highlight > 9) return {};
    const float a = 2.0f * kPi * static_cast<float>(highlight) / 10.0f - kPi / 2.0f;
    return {std::cos(a) * kWheelOpeningRadius, std::sin(a) * kWheelOpeningRadius};
}

bool MoveWheelPointer(WheelPoint& pointer, float mouseX, float mouseY, float screenWidth, float screenHeight,
                      bool invertY) {
    if (!std::isfinite(mouseX) || !std::isfinite(mouseY) || std::fabs(mouseX) + std::fabs(mouseY) <= 0.001f) {
        return false;
    }
    const float s = std::max(std::min(screenWidth / 1200.0f, screenHeight / 900.0f), 0.1f);
    pointer.x += mouseX * (1.0f / s) * kMouseGain;
    pointer.y += mouseY * (1.0f / s) * kMouseGain * (invertY ? 1.0f : -1.0f);
    const float length = std::hypot(pointer.x, pointer.y);
    if (length > kWheelPointerReach) {
        pointer.x *= kWheelPointerReach / length;
        pointer.y *= kWheelPointerReach / length;
    }
    return true;
}

std::int32_t HighlightFromPointer(const WheelPoint& pointer, std::int32_t current) {
    if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return current;
    const float r = std::hypot(pointer.x, pointer.y);
    if (r < kWheelCentreReach) return -1;
    if (r > kWheelSegmentReach) return current;
    const float turned = std::fmod(std::atan2(pointer.y, pointer.x) + kPi / 2.0f + kPi / 10.0f + 2.0f * kPi, 2.0f * kPi);
    return std::min(static_cast<std::int32_t>(turned / (kPi / 5.0f)), 9);
}

std::int32_t StepHighlight(std::int32_t highlight, int step) {
    if (step == 0) return highlight;
    if (highlight < 0) return step < 0 ? 9 : 0;
    return (highlight + step + 10) % 10;
}

}  // namespace ombrix

/*
 * Turns one aim into a fan of directions and a travelled distance into whole damage points. The
 * fan mixes the aim with its horizontal side, which is at right angles to it, by cosine and sine;
 * that is a true rotation while the aim is a unit vector.
 */
#include "ombrix/engine/shots/PelletSpread.h"

#include <algorithm>

#include "weaponlib/math/Trig.h"

namespace ombrix {

namespace {

constexpr float kSpreadStep = 0.06981317f / 3.0f;  // 4 degrees over three pellets
constexpr float kFullDamage = 500.0f;
constexpr float kFalloffStart = 12.7f;
constexpr float kFalloffLength = 10.16f;
constexpr float kFalloffDrop = 200.0f;

}  // namespace

Vector3 PelletSide(const Vector3& direction) {
    Vector3 side;
    if (!Normalize(Vector3{direction.y, -direction.x, 0.0f}, side, kMinDirectionSquared)) return {1.0f, 0.0f, 0.0f};
    return side;
}

std::array<Vector3, kPelletCount> PelletDirections(const Vector3& direction) {
    const Vector3 side = PelletSide(direction);
    std::array<Vector3, kPelletCount> pellets;
    for (std::uint32_t i = 0; i < kPelletCount; ++i) {
        float s = 0.0f;
        float c = 1.0f;
        // Pellet 3 gets angle 0 and keeps the aim; pellet 0 gets -3 steps, about -0.07 radians.
        weaponlib::SinCosF((static_cast<float>(i) - 3.0f) * kSpreadStep, s, c);
        const Vector3 turned = Add(Scale(direction, c), Scale(side, s));
        // The aim is a unit vector; a degenerate one keeps its own value rather than dividing by zero.
        if (!Normalize(turned, pellets[i], 1e-12f)) pellets[i] = direction;
    }
    return pellets;
}

std::int32_t PelletDamage(float distance) {
    // At 17.78 units t is about 5.08 / 10.16 = 0.5, so the damage is about 400.
    const float t = std::clamp((distance - kFalloffStart) / kFalloffLength, 0.0f, 1.0f);
    return static_cast<std::int32_t>(kFullDamage - kFalloffDrop * t);
}

}  // namespace ombrix

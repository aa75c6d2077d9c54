#pragma once

// The glow of Lumvex's shots: coronas and point lights that the game shows for one frame, so they
// are registered again every frame for as long as they should shine.

#include <cstdint>

#include "lumvex/VectorMath.h"

namespace lumvex {

inline constexpr std::uint32_t kMuzzleFlashCoronaId = 0x4C580001;
inline constexpr std::uint32_t kProjectileCoronaBase = 0x4C581000;  // + slot
inline constexpr std::uint32_t kImpactCoronaBase = 0x4C582000;      // + slot

// The corona's colour is the same for every glow: red 64, green 255, blue 105.
inline constexpr std::uint8_t kCoronaRed = 64;
inline constexpr std::uint8_t kCoronaGreen = 255;
inline constexpr std::uint8_t kCoronaBlue = 105;

struct CoronaGlow {
    std::uint32_t id = 0;
    Vector3 position;
    std::uint8_t alpha = 0;
    float size = 0.0f;
};

struct PointLightGlow {
    Vector3 position;
    float radius = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

CoronaGlow MuzzleFlashCorona(const Vector3& muzzle);
PointLightGlow MuzzleFlashLight(const Vector3& muzzle);
CoronaGlow ProjectileCorona(std::uint32_t slot, const Vector3& position);
PointLightGlow ProjectileLight(const Vector3& position);
// An impact fades over its life: f = 1 - age / 0.6 scales its corona's alpha and its light.
CoronaGlow ImpactCorona(std::uint32_t slot, const Vector3& position, float age);
PointLightGlow ImpactLight(const Vector3& position, float age);

}  // namespace lumvex

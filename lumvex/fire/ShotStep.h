#pragma once

// One frame of Lumvex's shots: projectiles fly and test the world along their way, a hit becomes an
// impact with a splash around it and a sound, impacts fade. The world's line test is passed in, so
// the step itself decides everything and the caller carries out what it lists.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lumvex/fire/ShotEffects.h"
#include "lumvex/fire/ShotGlow.h"

namespace lumvex {

inline constexpr float kSplashRadius = 3.4f;
inline constexpr float kSplashDamage = 0.45f;

struct LineHit {
    bool hit = false;
    Vector3 point;
    Vector3 normal;
    void* entity = nullptr;  // the entity struck, null for the world
};

// The world's line test from one point to another.
struct LineTester {
    void* context = nullptr;
    LineHit (*test)(void* context, const Vector3& from, const Vector3& to) = nullptr;
};

// A projectile that struck: splash damage at the point and the impact sound at the volume.
struct ShotHit {
    Vector3 point;
    void* entity = nullptr;
    float volume = 0.0f;
};

// What one frame asks of the game, in the order the step met it.
struct ShotFrame {
    std::array<CoronaGlow, kProjectileSlots + kImpactSlots> coronas{};
    std::size_t coronaCount = 0;
    std::array<PointLightGlow, kProjectileSlots + kImpactSlots> lights{};
    std::size_t lightCount = 0;
    std::array<ShotHit, kProjectileSlots> hits{};
    std::size_t hitCount = 0;
};

// The impact sound fades with the distance from the camera: clamp(1 - d / 100, 0.08, 0.9).
float ImpactVolume(float distanceFromCamera);

// Moves every projectile dt seconds (at most 0.1) and ages every impact; out is refilled.
void StepShotEffects(ShotEffects& effects, float dtSeconds, const Vector3& cameraPosition, const LineTester& lineTest,
                     ShotFrame& out);

}  // namespace lumvex

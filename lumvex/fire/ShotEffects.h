#pragma once

// Lumvex's shots in the world: the projectiles in flight and the impacts they left, as plain slots
// without ownership. The runtime holds one record; shots fill it and each frame steps it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lumvex/VectorMath.h"

namespace lumvex {

inline constexpr std::size_t kProjectileSlots = 24;
inline constexpr std::size_t kImpactSlots = 24;

inline constexpr float kProjectileSpeed = 81.28f;   // units per second
inline constexpr float kProjectileLifeSeconds = 2.8f;
inline constexpr float kImpactLifeSeconds = 0.6f;
inline constexpr float kImpactLift = 0.025f;        // an impact sits this far off the surface, along its normal

struct Projectile {
    std::uint8_t active = 0;
    Vector3 position;
    Vector3 direction;  // unit
    float age = 0.0f;   // seconds since the shot
};

struct Impact {
    std::uint8_t active = 0;
    Vector3 position;  // hit point lifted along the normal
    Vector3 normal;
    float age = 0.0f;  // seconds since the hit
};

struct ShotEffects {
    std::array<Projectile, kProjectileSlots> projectiles{};
    std::array<Impact, kImpactSlots> impacts{};
    std::uint32_t impactCounter = 0;  // the next impact slot is this mod the slot count
};

// The first projectile slot not in flight, or kProjectileSlots when all fly.
std::size_t FirstFreeProjectile(const ShotEffects& effects);

// Puts a projectile in flight from the muzzle along a unit direction.
void LaunchProjectile(ShotEffects& effects, std::size_t slot, const Vector3& muzzle, const Vector3& direction);

// Takes the next impact slot round-robin (the oldest is reused once all are shown).
void AddImpact(ShotEffects& effects, const Vector3& hitPoint, const Vector3& normal);

// Whether anything flies or shows.
bool AnyShotEffectActive(const ShotEffects& effects);

// Every projectile and impact ends (holstering, the game's resets).
void ClearShotEffects(ShotEffects& effects);

}  // namespace lumvex

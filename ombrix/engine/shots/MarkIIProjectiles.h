#pragma once

// The Mark II's slow green projectiles: the launch from the muzzle and the flight of every active
// one, which pierces up to 16 people and stops at anything else. Plain functions on the runtime's
// records; the world (line tests, damage, sounds) is handed in.

#include <cstdint>

#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "ombrix/engine/shots/ShotWorld.h"

namespace ombrix {

inline constexpr float kProjectileSpeed = 81.28f;      // units per second
inline constexpr float kProjectileRange = 812.8f;      // units
inline constexpr std::uint32_t kProjectileLifeMs = 10000;
inline constexpr std::uint32_t kProjectileLineTests = 20;  // per projectile and frame
inline constexpr std::uint32_t kProjectilePierces = 16;
inline constexpr float kProjectileDamage = 2000.0f;

// The projectile's shot sound by the shared counter ("shot_00.wav" to "shot_02.wav"), and the
// impact's ("imp_00.wav" to "imp_02.wav"); the counter advances.
const char* NextShotSound(std::uint32_t& counter);
const char* NextImpactSound(std::uint32_t& counter);
// clamp(1 - distance / 80, 0.04, 0.7).
float ImpactVolume(float cameraDistance);

// Takes a free slot and a round and launches one projectile; false, with nothing paid, when all
// 128 slots fly or the gate refuses.
bool LaunchMarkIIProjectile(WeaponRuntime& runtime, std::uint32_t nowMs, const Vector3& origin,
                            const Vector3& direction, std::int32_t ownerHandle, ShotWorld& world);

// One frame of every active projectile, then the tracers age by dt.
void FlyMarkIIProjectiles(WeaponRuntime& runtime, std::uint32_t nowMs, float dt, ShotWorld& world);

}  // namespace ombrix

/*
 * Launches projectiles into free slots of the runtime and moves the active ones each frame with
 * line tests through the ShotWorld handed in. Flight damages what it meets, leaves tracers and
 * sounds, and clears the active flag to free the slot for a later launch. Both halves share the
 * runtime's tracers and its sound counter.
 */
#include "ombrix/engine/shots/MarkIIProjectiles.h"

#include <algorithm>
#include <cmath>

#include "ombrix/engine/shots/ShotTracers.h"

namespace ombrix {

namespace {

constexpr float kMinStep = 0.0001f;
constexpr float kPassThrough = 0.25f;  // past a hit point, into or through what was hit
constexpr float kTrailLife = 0.3f;
constexpr float kImpactMarkLength = 0.2f;
constexpr float kImpactMarkLife = 0.2f;

const char* const kShotSounds[3] = {"shot_00.wav", "shot_01.wav", "shot_02.wav"};
const char* const kImpactSounds[3] = {"imp_00.wav", "imp_01.wav", "imp_02.wav"};

Vector3 ToVector(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
void Store(const Vector3& v, float (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The count is capped at the array's size, so the search can't run past hitPeds.
bool AlreadyHit(const WeaponProjectile& p, std::int32_t handle) {
    const std::uint32_t listed = std::min<std::uint32_t>(p.hitCount, kProjectilePierces);
    return std::find(p.hitPeds, p.hitPeds + listed, handle) != p.hitPeds + listed;
}

// Marks a hit with a short tracer along the surface normal, a burst and a sound that fades with
// distance from the camera.
void Impact(WeaponRuntime& runtime, const ShotHit& hit, bool onPed, ShotWorld& world) {
    WriteTracer(runtime.tracers, runtime.tracerCounter, hit.point,
                Add(hit.point, Scale(hit.normal, kImpactMarkLength)), hit.normal, kImpactMarkLife, true);
    runtime.EmitImpactBurst(hit.point, hit.normal, onPed);
    const float distance = std::sqrt(LengthSquared(Sub(hit.point, world.CameraPosition())));
    world.PlaySound(NextImpactSound(runtime.impactSoundCounter), ImpactVolume(distance));
}

// Spends the frame's distance in pieces, one line test per piece, until it is used up, the
// projectile stops or the tests run out. Distance left after the last test is dropped.
void FlyOne(WeaponRuntime& runtime, WeaponProjectile& p, std::uint32_t nowMs, float dt, ShotWorld& world) {
    // The unsigned difference stays right when the millisecond clock wraps. A projectile whose
    // shooter can't be used any more ends without a trail.
    if (nowMs - p.launchMs >= kProjectileLifeMs || !world.UseShooter(p.ownerHandle)) {
        p.active = 0;
        return;
    }
    const Vector3 direction = ToVector(p.direction);
    const Vector3 start = ToVector(p.position);
    Vector3 position = start;
    // Capped by the range left: at dt 0.1 the step is 8.128 units, but only 2.8 once 810 are
    // travelled.
    float step = std::min(dt * kProjectileSpeed, kProjectileRange - p.travelled);
    for (std::uint32_t test = 0; test < kProjectileLineTests && step > kMinStep && p.active; ++test) {
        const Vector3 target = Add(position, Scale(direction, step));
        ShotHit hit;
        if (!TestShotLine(world, position, target, hit)) {
            position = target;
            p.travelled += step;
            break;
        }
        const float d = std::sqrt(LengthSquared(Sub(hit.point, position)));
        // A hit 3 units into a step of 8.128 leaves 4.878 for the next test and adds 3.25 to the
        // distance travelled.
        step = std::max(step - d - kPassThrough, 0.0f);
        p.travelled += d + kPassThrough;
        if (!hit.IsLivePed()) {
            if (hit.entity != nullptr) world.Damage(hit.entity, hit.point, direction, kProjectileDamage);
            position = hit.point;
            p.active = 0;
            Impact(runtime, hit, false, world);
            continue;
        }
        // A ped met again, in this frame or a later one, is passed through without a second round
        // of damage, sound or burst.
        const bool fresh = !AlreadyHit(p, hit.handle);
        if (fresh) {
            world.Damage(hit.entity, hit.point, direction, kProjectileDamage);
            if (p.hitCount < kProjectilePierces) p.hitPeds[p.hitCount++] = hit.handle;
        }
        // Starts the next test beyond the hit point, or it would find the same surface again.
        position = Add(hit.point, Scale(direction, kPassThrough));
        // The sixteenth ped still takes its damage and shows its impact; the projectile ends
        // there.
        if (p.hitCount >= kProjectilePierces) p.active = 0;
        if (fresh) Impact(runtime, hit, true, world);
    }
    Store(position, p.position);
    WriteTracer(runtime.tracers, runtime.tracerCounter, start, position, direction, kTrailLife, true);
    if (p.travelled >= kProjectileRange) p.active = 0;
}

}  // namespace

// Launches and impacts pass the same counter, so each advances the other's choice among three
// sounds.
const char* NextShotSound(std::uint32_t& counter) { return kShotSounds[counter++ % 3]; }
const char* NextImpactSound(std::uint32_t& counter) { return kImpactSounds[counter++ % 3]; }

// Full 0.7 up to 24 units, 0.5 at 40, and never below 0.04, so distant hits stay faintly audible.
float ImpactVolume(float cameraDistance) { return std::clamp(1.0f - cameraDistance / 80.0f, 0.04f, 0.7f); }

// The direction should have unit length, because flight multiplies it by distances in units.
bool LaunchMarkIIProjectile(WeaponRuntime& runtime, std::uint32_t nowMs, const Vector3& origin,
                            const Vector3& direction, std::int32_t ownerHandle, ShotWorld& world) {
    auto slot = std::find_if(runtime.projectiles.begin(), runtime.projectiles.end(),
                             [](const WeaponProjectile& p) { return !p.active; });
    if (slot == runtime.projectiles.end()) return false;
    // Asked only once a slot is found, since an accepted shot costs a round.
    if (!runtime.gate.TryFire(nowMs, 0)) return false;
    WeaponProjectile& p = *slot;
    // Clears the hit list and distance of the slot's previous flight, which would otherwise spare
    // peds and shorten the range.
    p = WeaponProjectile{};
    p.active = 1;
    Store(origin, p.position);
    Store(direction, p.direction);
    p.ownerHandle = ownerHandle;
    p.launchMs = nowMs;
    world.PlaySound(NextShotSound(runtime.impactSoundCounter), 0.9f);
    runtime.EmitMuzzleFlash(origin, direction);
    runtime.fireMotionStartMs = nowMs;
    runtime.fireMotionPlaying = 1;
    WriteTracer(runtime.tracers, runtime.tracerCounter, origin, Add(origin, Scale(direction, 0.3f)), direction,
                kTrailLife, true);
    return true;
}

void FlyMarkIIProjectiles(WeaponRuntime& runtime, std::uint32_t nowMs, float dt, ShotWorld& world) {
    for (WeaponProjectile& p : runtime.projectiles) {
        if (p.active) FlyOne(runtime, p, nowMs, dt, world);
    }
    // Runs even when nothing flies, so trails and marks fade after the last projectile has ended.
    AgeTracers(runtime.tracers, dt);
}

}  // namespace ombrix

// Lumvex's shots in the game: the fire detour's shot (muzzle on CJ's hand, aim from the game's
// target or the camera) and each frame's projectile step with the world's line test, splash damage,
// impact sounds, coronas and lights. Every decision is in ShotDecision.h and ShotStep.h.

#include "game/Camera.h"
#include "game/Coronas.h"
#include "game/Explosions.h"
#include "game/GameState.h"
#include "game/Ped.h"
#include "game/WorldQueries.h"
#include "lumvex/fire/ShotDecision.h"
#include "lumvex/fire/ShotStep.h"
#include "slotweapon/runtime/Runtime.h"

namespace lumvex {

namespace {

constexpr float kFireVolume = 0.88f;
constexpr float kCoronaFarClip = 220.0f;
constexpr float kCoronaNearClip = 0.15f;
constexpr float kCoronaFadeSpeed = 255.0f;
// The projectile's line test meets buildings, vehicles, peds, objects and dummies.
constexpr game::LineTestClasses kShotLineTest{true, true, true, true, true};

game::RwV3d ToGame(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromGame(const game::RwV3d& v) { return {v.x, v.y, v.z}; }

void RegisterGlow(const CoronaGlow& corona) {
    const game::RwV3d position = ToGame(corona.position);
    game::RegisterCorona({corona.id, kCoronaRed, kCoronaGreen, kCoronaBlue, corona.alpha, &position, corona.size,
                          kCoronaFarClip, kCoronaNearClip, kCoronaFadeSpeed});
}

void AddGlowLight(const PointLightGlow& light) {
    game::AddPointLight(ToGame(light.position), light.radius, light.red, light.green, light.blue);
}

Vector3 MuzzlePosition(const Runtime& rt) {
    game::RwV3d point{rt.muzzleOffset[0], rt.muzzleOffset[1], rt.muzzleOffset[2]};
    // The routine takes the offset in the bone's frame and gives back its world position.
    game::BoneOffsetToWorld(rt.carrier, &point, kProfile.muzzleHandBone, true);
    return FromGame(point);
}

Vector3 AimPoint(AimSource source, const void* targetEntity, const Vector3* targetPoint, const Vector3& muzzle) {
    switch (source) {
        case AimSource::TargetEntity:
            return TargetEntityAimPoint(FromGame(game::EntityPosition(static_cast<const game::CEntity*>(targetEntity))));
        case AimSource::TargetPoint: return *targetPoint;
        case AimSource::Camera: break;
    }
    game::RwV3d cameraSource{};
    game::RwV3d aim{};
    game::Find3rdPersonCamTargetVector(game::TheCamera(), kProfile.cameraAimRange, ToGame(muzzle), &cameraSource, &aim);
    return FromGame(aim);
}

// The world's line test, with the carrier skipped for the time of the call.
LineHit ShotLineTest(void* carrier, const Vector3& from, const Vector3& to) {
    game::ColPoint point{};
    game::CEntity* entity = nullptr;
    game::CEntity* const ignored = game::IgnoreEntity();
    game::SetIgnoreEntity(static_cast<game::CEntity*>(carrier));
    const bool hit = game::ProcessLineOfSight(ToGame(from), ToGame(to), point, entity, kShotLineTest);
    game::SetIgnoreEntity(ignored);
    LineHit result;
    result.hit = hit;
    if (hit) {
        result.point = FromGame(point.point);
        result.normal = FromGame(point.normal);
        result.entity = entity;
    }
    return result;
}

}  // namespace

std::uint8_t LumvexParts::Fire(Runtime& rt, void*, void* targetEntity, void* targetPoint) {
    if (rt.hubMenuOpen || rt.carrier == nullptr || rt.IsPlayBlockedFor(rt.carrier)) return 0;
    // No slot, no shot: nothing of the game is asked and nothing is spent.
    if (FirstFreeProjectile(shots) >= kProjectileSlots) return 0;
    // The interval, a running reload and the magazine refuse before the game is asked anything.
    const std::uint32_t now = game::GameClockMs();
    if (const RoundSpend ready = CheckShotRound(rt.ammo, now, kProfile); !ready.spent) {
        if (ready.startReload) rt.StartReload();
        return 0;
    }

    const Vector3 muzzle = MuzzlePosition(rt);
    // The game's target point is a CVector: three floats.
    const auto* point = static_cast<const Vector3*>(targetPoint);
    const Vector3 aimPoint = AimPoint(ChooseAimSource(targetEntity != nullptr, point, muzzle), targetEntity, point, muzzle);

    const ShotDecision shot = TakeShot(shots, rt.ammo, now, muzzle, aimPoint, kProfile);
    if (shot.outcome != ShotOutcome::Fired) {
        if (shot.startReload) rt.StartReload();
        return 0;
    }
    rt.sounds.Play(kFireSound, kFireVolume);
    rt.SyncCarrierSlot(rt.CarrierSlotOf(rt.carrier));
    RegisterGlow(MuzzleFlashCorona(muzzle));
    AddGlowLight(MuzzleFlashLight(muzzle));
    return 1;
}

void LumvexState::StepShots(Runtime& rt) {
    // With nothing in flight or shown there is nothing to ask the game.
    if (!AnyShotEffectActive(shots)) return;
    const LineTester lineTest{rt.carrier, &ShotLineTest};
    ShotFrame frame;
    // The camera is placed like every entity: its matrix's position, or its placement's.
    const Vector3 camera = FromGame(game::EntityPosition(reinterpret_cast<const game::CEntity*>(game::TheCamera())));
    StepShotEffects(shots, frameSeconds, camera, lineTest, frame);
    for (std::size_t i = 0; i < frame.hitCount; ++i) {
        const ShotHit& hit = frame.hits[i];
        game::TriggerExplosion(ToGame(hit.point), kSplashRadius, kSplashRadius, static_cast<game::CEntity*>(hit.entity),
                               reinterpret_cast<game::CEntity*>(rt.carrier), false, kSplashDamage);
        rt.sounds.Play(kImpactSound, hit.volume);
    }
    for (std::size_t i = 0; i < frame.coronaCount; ++i) RegisterGlow(frame.coronas[i]);
    for (std::size_t i = 0; i < frame.lightCount; ++i) AddGlowLight(frame.lights[i]);
}

}  // namespace lumvex

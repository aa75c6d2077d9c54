#pragma once

// The state of one built-in weapon, built once per descriptor row. Its decisions (ammunition,
// reload, presentation timing, the state record) are plain members tested on the host; the members
// that read or write the game live in WeaponRuntimeWin32.cpp.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Ped.h"
#include "game/RenderWare.h"
#include "ombrix/engine/aim/AimMath.h"
#include "ombrix/engine/aim/CustomPose.h"
#include "ombrix/engine/runtime/AmmoGate.h"
#include "ombrix/engine/runtime/EffectParticles.h"
#include "ombrix/engine/runtime/ReloadCues.h"
#include "ombrix/engine/runtime/SlotMirror.h"
#include "ombrix/engine/runtime/WeaponDescriptors.h"
#include "ombrix/engine/zimble/ZimbleBombWorld.h"
#include "weaponlib/carry/CarryPose.h"
#include "weaponlib/motion/WeaponMotion.h"
#include "weaponlib/records/WeaponRecords.h"
#include "weaponlib/reload/ReloadAnimation.h"
#include "weaponlib/sound/SoundBank.h"

namespace ombrix {

struct WeaponProjectile {
    std::uint8_t active = 0;
    float position[3] = {};
    float direction[3] = {};
    float travelled = 0.0f;
    std::int32_t ownerHandle = 0;
    std::uint32_t launchMs = 0;
    std::int32_t hitPeds[16] = {};
    std::uint32_t hitCount = 0;
};

struct WeaponTracer {
    std::uint8_t active = 0;
    float start[3] = {};
    float end[3] = {};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float age = 0.0f;
    float life = 0.0f;
    std::uint8_t wide = 0;
};

inline constexpr std::uint32_t kReloadRetryDelayMs = 300;
inline constexpr std::size_t kWeaponParticleCount = 256;

// What a reload needs of the world outside the runtime (the player, the window, the pad).
struct ReloadConditions {
    bool hubMenuOpen = false;
    bool ownerUsable = false;
    bool windowInFront = false;
    bool padReady = false;

    bool Allow() const { return !hubMenuOpen && ownerUsable && windowInFront && padReady; }
};

enum class ReloadStep { None, StartAnimation };

class WeaponRuntime {
public:
    WeaponRuntime(const WeaponDescriptor& descriptor, const std::wstring& baseFolder,
                  const weaponlib::AnimationHost& animationHost);
    ~WeaponRuntime();
    WeaponRuntime(const WeaponRuntime&) = delete;
    WeaponRuntime& operator=(const WeaponRuntime&) = delete;

    // ---- Game-facing operations (32-bit glue) ----
    void ResetState();
    void ReleaseAssets();
    bool LoadAssets();
    // The pose and muzzle catalogue of weapons 5 to 9, run inside the asset load.
    bool LoadCatalogue();
    bool Equip(bool refill);
    void Holster(bool restore, bool keepCurrentSlot);
    void SyncWeaponSlot();
    void PreservePickedUpRounds();
    void RequestReload();
    void ServiceReload(std::uint32_t nowMs);
    void UpdateActionPresentation(std::uint32_t nowMs);
    // Starts the player animation of a planned reload, or arms the retry when it cannot start.
    void StartReloadAnimation(std::uint32_t nowMs);
    bool Fire(game::CEntity* targetEntity, const game::RwV3d* targetPoint);
    bool ComputeAimRay(game::CEntity* targetEntity, const game::RwV3d* targetPoint, game::RwV3d& muzzle,
                       game::RwV3d& direction, game::RwMatrix* releaseFrame, game::RwV3d* cameraOrigin,
                       game::RwV3d* cameraDirection);
    bool ComputeAimTarget(game::CEntity* targetEntity, const game::RwV3d* targetPoint, const game::RwV3d& muzzle,
                          AimTargetResult& target);
    // The Mark II's and the Scorvane's own shots, and the flight of the Mark II's projectiles (run
    // by the per-frame update, also while holstered).
    bool FireMarkIIProjectile(std::uint32_t nowMs, const game::RwV3d& origin, const game::RwV3d& direction);
    void FireScorvanePellets(const game::RwV3d& origin, const game::RwV3d& direction);
    void UpdateProjectiles(std::uint32_t nowMs, float dt);
    // Hands a shot's damage to the game as weapon type 31 from the ped the attacker handle names;
    // nothing when the entity or the attacker is gone or the game could not take it.
    void DamageEntity(game::CEntity* entity, const Vector3& point, const Vector3& direction, float amount,
                      std::int32_t attackerHandle);
    // The particles of this weapon's muzzle flash and of one impact (pure: they only fill the ring).
    void EmitMuzzleFlash(const Vector3& origin, const Vector3& direction);
    void EmitImpactBurst(const Vector3& point, const Vector3& normal, bool hitPed);
    // The per-frame update: particles, the owner checks, presentation, follow-up shots, reloads and
    // the slot mirror while equipped, then the projectiles and the bomb's world.
    void Update(std::uint32_t nowMs, float dt);
    // The clump the hand shows now (its motion posed), or null.
    game::RpClump* SelectDisplayModel();
    // Tracers, particles and projectile lights after the game's world (not under the game's menu).
    void RenderWorld();
    // The muzzle in the hand's frame now: fixed, or the curve of the running phase.
    weaponlib::Vector3 MuzzleOffsetAt(std::uint32_t nowMs) const;

    // ---- Decisions (pure) ----
    // The refill and clearing part of ResetState: full ammunition, no cooldown or reload, every
    // projectile, tracer and particle gone, the bomb world cleared, every voice stopped.
    void ResetAmmunitionAndEffects();
    // The per-equip presentation state that a holster clears.
    void ClearActionState();
    void EmitParticle(const EffectParticle& emitted) { particles.Emit(emitted); }

    // Marks a reload as asked for when one is possible; then services it. Returns what the glue
    // must do (start the player animation).
    ReloadStep PlanReloadRequest(const ReloadConditions& conditions, std::uint32_t nowMs);
    ReloadStep PlanServiceReload(const ReloadConditions& conditions, std::uint32_t nowMs);
    // The player animation of a planned reload started, or could not start (retried 300 ms later).
    void OnReloadAnimationStarted(std::uint32_t nowMs);
    void OnReloadAnimationFailed(std::uint32_t nowMs);
    bool ReloadBlocked(std::uint32_t nowMs) const;
    // The Mark II's next burst shot has come (signed difference, so the clock may wrap).
    bool FollowUpShotDue(std::uint32_t nowMs, bool menuOpen) const;
    // After a burst shot was tried: counted and timed when fired; the burst ends when the weapon is
    // out of ammunition, else it is tried again next frame.
    void OnFollowUpShot(bool fired, std::uint32_t nowMs);
    // An empty magazine reloads by itself once nothing else runs.
    bool AutomaticReloadDue(bool menuOpen) const;

    // The presentation's steps after the player animation was driven this frame. Interrupted: the
    // animation is gone before the end, so the presentation ends with the magazine unchanged.
    bool InterruptIfAnimationGone(std::uint32_t nowMs, bool animationPlaying);
    std::uint32_t PresentationCueTime(std::uint32_t nowMs) const;
    bool IsThrowReleaseDue(std::uint32_t nowMs) const;
    // The bomb left the hand: it is paid for now, with the rest of the throw as the cooldown.
    void OnThrowReleased(std::uint32_t nowMs);
    void AbortThrow();
    void FinishPresentationIfDue(std::uint32_t nowMs);

    RunningPose CurrentPose() const { return RunningPose{activePoseClip, poseStartMs, poseDurationMs}; }
    bool EquipPoseRunning(std::uint32_t nowMs) const;
    void DropPose();
    // Starts a pose clip when it is usable, else runs none, for durationMs from now.
    void StartPose(const PoseClip* clip, std::uint32_t nowMs, std::uint32_t durationMs);

    // A shot waits while a pending reload is still asked for or its presentation has started.
    bool ShotHeldByReload() const { return reloadRequested || actionPlaying; }
    // Pays a shot that another system fires (the vardels, the portal): refused while cooling or
    // reloading or when that system is not ready; the gate is put back exactly as it was when the
    // system refuses the shot after the round was taken.
    template <class Shot>
    bool PaySystemShot(std::uint32_t nowMs, bool systemReady, Shot&& shot);

    SlotValues MirroredSlot(std::uint32_t nowMs) const;
    // Words 4 to 9 of the state record (the glue fills availability and activity).
    void FillAmmunitionState(weaponlib::WeaponStateV1& state, std::uint32_t iconRaster) const;
    // Takes the two rules of a settings record; true when a running reload was cancelled by it.
    bool ApplyRules(bool infiniteReserve, bool infiniteMagazine);

    std::uint32_t Id() const { return descriptor->id; }

    // 1. Identity.
    const WeaponDescriptor* descriptor;
    game::CPed* owner = nullptr;
    // 2. Ammunition.
    AmmoGate gate;
    // 3. Flags.
    std::uint8_t reloadRequested = 0;
    std::uint8_t equipped = 0;
    std::uint8_t assetsReady = 0;
    std::uint8_t assetsAttempted = 0;
    std::uint8_t actionPlaying = 0;
    std::uint8_t poseLogged = 0;
    // 4. Asset folder.
    std::wstring assetFolder;
    // 5. RenderWare handles.
    game::RwTexDictionary* weaponTxd = nullptr;
    game::RwTexDictionary* fxTxd = nullptr;
    game::RwTexture* iconTexture = nullptr;
    game::RwTexture* flashTexture = nullptr;
    game::RwTexture* impactTexture = nullptr;
    game::RwTexture* hotTexture = nullptr;
    game::RwTexture* smokeTexture = nullptr;
    game::RwTexture* trailTexture = nullptr;
    game::RpClump* weaponClump = nullptr;
    // 6. Sounds.
    weaponlib::SoundBank sounds;
    // 7. Weapon motions.
    weaponlib::WeaponMotion actionMotion;
    weaponlib::WeaponMotion fireMotion;
    weaponlib::WeaponMotion emptyMotion;
    weaponlib::WeaponMotion equipMotion;
    weaponlib::WeaponMotion aimMotion;
    weaponlib::WeaponMotion aimFireMotion;
    weaponlib::WeaponMotion idleMotion;
    // 8. Custom poses and muzzle curves.
    PoseClip fireClip;
    PoseClip equipClip;
    PoseClip aimFireClip;
    std::array<MuzzleCurve, 4> muzzleCurves;
    const PoseClip* activePoseClip = nullptr;
    std::uint32_t poseStartMs = 0;
    std::uint32_t poseDurationMs = 0;
    PoseBuffer poseBuffer{};
    // 9. Reload cues.
    std::vector<ReloadCue> reloadCues;
    std::uint32_t animDurationMs = 0;
    // 10. Player animation.
    weaponlib::ReloadAnimation reloadAnimation;
    // 11. Carry pose.
    weaponlib::CarryPose carryPose;
    // 12. The bomb's world.
    ZimbleBombWorld zimbleWorld;
    // 13. The host slot's previous weapon.
    SavedWeapon saved;
    std::uint32_t lastMirroredTotal = 0;
    // 14. Presentation timers.
    std::uint32_t nextCueIndex = 0;
    std::uint32_t impactSoundCounter = 0;
    std::uint32_t actionStartMs = 0;
    std::uint32_t actionDurationMs = 0;
    std::uint32_t fireMotionStartMs = 0;
    std::uint32_t reloadRetryAtMs = 0;
    std::uint8_t reloadRetryBlocked = 0;
    std::uint8_t fireMotionPlaying = 0;
    std::uint8_t hasLastShotSound = 0;
    std::uint8_t aimedShot = 0;
    // 15. Muzzle.
    float muzzleOffset[3] = {};
    float releaseMatrix[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // 16. Throw (the bomb).
    std::uint8_t throwing = 0;
    std::uint8_t released = 0;
    std::uint32_t throwStartMs = 0;
    std::uint32_t releaseMs = 2350;
    std::uint32_t throwEndMs = 2900;
    // 17. Burst (Mark II).
    std::uint32_t burstShotsLeft = 0;
    std::uint32_t nextBurstMs = 0;
    std::uint32_t burstIntervalMs = 0;
    // 18. Projectiles, tracers and particles.
    std::array<WeaponProjectile, 128> projectiles{};
    std::array<WeaponTracer, 128> tracers{};
    ParticleRing<kWeaponParticleCount> particles;
    std::uint32_t tracerCounter = 0;
};

template <class Shot>
bool WeaponRuntime::PaySystemShot(std::uint32_t nowMs, bool systemReady, Shot&& shot) {
    gate.ExpireCooldown(nowMs);
    gate.CompleteReloadIfDue(nowMs);
    if (gate.coolingDown || gate.reloading || !systemReady) return false;
    const AmmoGate before = gate;
    if (!gate.TryFire(nowMs, 0)) return false;
    if (shot()) return true;
    gate = before;
    return false;
}

// The aim point for a muzzle at (x, y, z), for the carry pose that turns the arms toward it; the
// context is the firing runtime with its targets.
bool AimTargetCallback(void* context, float x, float y, float z, float* target);

std::wstring WeaponAssetFolder(const std::wstring& baseFolder, const WeaponDescriptor& descriptor);

}  // namespace ombrix

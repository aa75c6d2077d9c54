/*
 * Decides when a weapon may reload, throw, fire its follow-up shots and end its presentation,
 * while the caller drives the animation and passes in the clock. A reload request is planned here,
 * and the caller then reports whether the animation started or failed. While it plays, the
 * presentation ends early if the animation disappears, or at its full duration. The gate holds the
 * ammunition, and actionPlaying keeps a second reload from starting.
 */
#include "ombrix/engine/runtime/WeaponRuntime.h"

#include <algorithm>

#include "weaponlib/files/AssetFile.h"

namespace ombrix {

std::wstring WeaponAssetFolder(const std::wstring& baseFolder, const WeaponDescriptor& descriptor) {
    return weaponlib::AssetFilePath(baseFolder, std::wstring(L"OmbrixWeapons\\assets\\") + descriptor.assetFolder);
}

WeaponRuntime::WeaponRuntime(const WeaponDescriptor& row, const std::wstring& baseFolder,
                             const weaponlib::AnimationHost& animationHost)
    : descriptor(&row),
      gate(AmmoGate::FromDescriptor(row)),
      assetFolder(WeaponAssetFolder(baseFolder, row)),
      animDurationMs(row.animDurationMs),
      reloadAnimation(weaponlib::kHubReloadAnimation, animationHost) {
    // The runtime keeps a pointer to the row, so the row must outlive it.
    muzzleOffset[0] = row.muzzleX;
    muzzleOffset[1] = row.muzzleY;
    muzzleOffset[2] = row.muzzleZ;
    poseBuffer.fill(weaponlib::Quaternion{});
    InitEffectParticles(particles.particles.data(), particles.particles.size());
}

WeaponRuntime::~WeaponRuntime() = default;

void WeaponRuntime::ResetAmmunitionAndEffects() {
    gate.Refill();
    for (WeaponProjectile& p : projectiles) p.active = 0;
    for (WeaponTracer& t : tracers) t.active = 0;
    particles.Clear();
    zimbleWorld.Clear();
    sounds.StopAll();
}

void WeaponRuntime::ClearActionState() {
    actionPlaying = 0;
    nextCueIndex = 0;
    reloadRetryBlocked = 0;
    fireMotionPlaying = 0;
    gate.reloading = 0;
    reloadRequested = 0;
    burstShotsLeft = 0;
    throwing = 0;
    released = 0;
    DropPose();
}

bool WeaponRuntime::EquipPoseRunning(std::uint32_t nowMs) const {
    // The clip's address tells an equip pose from other poses, so equipClip must be the very
    // object given to StartPose.
    return activePoseClip == &equipClip && CurrentPose().IsRunning(nowMs);
}

void WeaponRuntime::DropPose() {
    activePoseClip = nullptr;
    poseDurationMs = 0;
}

void WeaponRuntime::StartPose(const PoseClip* clip, std::uint32_t nowMs, std::uint32_t durationMs) {
    // An unusable clip also replaces the running one, leaving no pose.
    activePoseClip = clip != nullptr && clip->IsUsable() ? clip : nullptr;
    poseStartMs = nowMs;
    poseDurationMs = durationMs;
}

bool WeaponRuntime::ReloadBlocked(std::uint32_t nowMs) const {
    return actionPlaying || burstShotsLeft > 0 || EquipPoseRunning(nowMs);
}

ReloadStep WeaponRuntime::PlanReloadRequest(const ReloadConditions& conditions, std::uint32_t nowMs) {
    if (!conditions.Allow() || Id() == kZimbleBombId) return ReloadStep::None;
    if (gate.CanReload()) {
        reloadRequested = 1;
    } else if (!reloadRequested) {
        // A request still pending goes on to PlanServiceReload even when the gate cannot reload,
        // and is dropped there.
        return ReloadStep::None;
    }
    return PlanServiceReload(conditions, nowMs);
}

ReloadStep WeaponRuntime::PlanServiceReload(const ReloadConditions& conditions, std::uint32_t nowMs) {
    const bool blocked = ReloadBlocked(nowMs);
    // Failed conditions or a gate that cannot reload drop the request, whereas a running action,
    // burst or equip pose only delays it.
    if (!conditions.Allow() || !gate.CanReload()) {
        reloadRequested = 0;
        return ReloadStep::None;
    }
    if (!reloadRequested || blocked) return ReloadStep::None;
    // The signed difference holds across a clock wrap: a retry set at 4294967290 falls at 294, and
    // 4294967295 still counts as before it.
    if (reloadRetryBlocked && static_cast<std::int32_t>(nowMs - reloadRetryAtMs) < 0) return ReloadStep::None;
    gate.ExpireCooldown(nowMs);
    if (gate.coolingDown || !gate.CanReload()) return ReloadStep::None;
    gate.reloadStartMs = nowMs;
    gate.reloadDurationMs = gate.ReloadDurationFor();
    // The gate is already reloading before the animation exists, so the caller must answer
    // StartAnimation with OnReloadAnimationStarted or OnReloadAnimationFailed.
    gate.reloading = 1;
    return ReloadStep::StartAnimation;
}

void WeaponRuntime::OnReloadAnimationStarted(std::uint32_t nowMs) {
    reloadRequested = 0;
    reloadRetryBlocked = 0;
    actionPlaying = 1;
    DropPose();
    actionStartMs = nowMs;
    actionDurationMs = gate.reloadDurationMs;
    nextCueIndex = 0;
}

void WeaponRuntime::OnReloadAnimationFailed(std::uint32_t nowMs) {
    // reloadRequested stays set, so PlanServiceReload can try again once the delay is over.
    gate.reloading = 0;
    reloadRetryBlocked = 1;
    reloadRetryAtMs = nowMs + kReloadRetryDelayMs;
}

bool WeaponRuntime::InterruptIfAnimationGone(std::uint32_t nowMs, bool animationPlaying) {
    // Once the full duration has passed, a missing animation is no interruption, and
    // FinishPresentationIfDue completes the reload.
    if (nowMs - actionStartMs >= actionDurationMs || animationPlaying) return false;
    actionPlaying = 0;
    throwing = 0;
    released = 0;
    gate.reloading = 0;
    return true;
}

std::uint32_t WeaponRuntime::PresentationCueTime(std::uint32_t nowMs) const {
    return CueTimeMs(nowMs - actionStartMs, animDurationMs, actionDurationMs);
}

bool WeaponRuntime::IsThrowReleaseDue(std::uint32_t nowMs) const {
    return Id() == kZimbleBombId && throwing && !released && nowMs - throwStartMs >= releaseMs;
}

void WeaponRuntime::OnThrowReleased(std::uint32_t nowMs) {
    // The cooldown covers what is left of the throw: with the default times, 2900 - 2350 = 550 ms.
    // Setting released stops IsThrowReleaseDue from asking for a second release.
    gate.TryFire(nowMs, throwEndMs - releaseMs);
    released = 1;
}

void WeaponRuntime::AbortThrow() {
    throwing = 0;
    released = 0;
    actionPlaying = 0;
}

void WeaponRuntime::FinishPresentationIfDue(std::uint32_t nowMs) {
    if (nowMs - actionStartMs < actionDurationMs) return;
    actionPlaying = 0;
    throwing = 0;
    released = 0;
    gate.ExpireCooldown(nowMs);
    gate.CompleteReloadIfDue(nowMs);
}

SlotValues WeaponRuntime::MirroredSlot(std::uint32_t nowMs) const {
    return ComputeSlotValues(gate, ThrowTiming{throwing != 0, throwStartMs, throwEndMs}, nowMs);
}

void WeaponRuntime::FillAmmunitionState(weaponlib::WeaponStateV1& state, std::uint32_t iconRaster) const {
    state.magazine = gate.rounds;
    state.reserve = gate.infiniteReserve ? weaponlib::kInfiniteReserve : gate.reserve;
    // A throw is reported as a reload as well.
    state.reloading = (gate.reloading || throwing) ? 1u : 0u;
    state.iconRaster = iconRaster;
    state.infiniteMagazine = gate.infiniteMagazine;
    state.totalAmmo = gate.rounds + gate.reserve;
}

bool WeaponRuntime::ApplyRules(bool infiniteReserve, bool infiniteMagazine) {
    // Read before the flags change, since an infinite magazine clears gate.reloading below.
    // actionPlaying is left alone, so the return value is how the caller learns that a reload was
    // cancelled.
    const bool wasReloading = gate.reloading != 0;
    if ((gate.infiniteReserve != 0) != infiniteReserve || (gate.infiniteMagazine != 0) != infiniteMagazine) {
        reloadRequested = 0;
    }
    gate.infiniteReserve = infiniteReserve ? 1 : 0;
    gate.infiniteMagazine = infiniteMagazine ? 1 : 0;
    if (infiniteMagazine) gate.reloading = 0;
    return wasReloading && infiniteMagazine;
}

bool WeaponRuntime::FollowUpShotDue(std::uint32_t nowMs, bool menuOpen) const {
    return !menuOpen && burstShotsLeft > 0 && static_cast<std::int32_t>(nowMs - nextBurstMs) >= 0;
}

void WeaponRuntime::OnFollowUpShot(bool fired, std::uint32_t nowMs) {
    if (fired) {
        --burstShotsLeft;
        // Timed from the actual shot, so a late frame shifts the rest of the burst: fired at 1010
        // with a 60 ms interval, the next is due at 1070.
        nextBurstMs = nowMs + burstIntervalMs;
    } else if (gate.IsOutOfAmmunition()) {
        burstShotsLeft = 0;
    }
}

bool WeaponRuntime::AutomaticReloadDue(bool menuOpen) const {
    // The bomb is not excluded here; PlanReloadRequest refuses it.
    return !menuOpen && gate.rounds == 0 && !gate.infiniteMagazine && !actionPlaying && burstShotsLeft == 0;
}

}  // namespace ombrix

// VorthenGun's own parts of the runtime's work: its clips, carry poses, reload with retries, the
// shot with its air blast, the airborne victims and the pressure wave.

#include <algorithm>

#include "game/Camera.h"
#include "game/FieldAccess.h"
#include "game/GameState.h"
#include "game/Physical.h"
#include "game/WorldQueries.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "slotweapon/runtime/Runtime.h"
#include "vorthen/airborne/AirborneIfp.h"
#include "vorthen/blast/AirBlast.h"
#include "vorthen/fire/BlastShot.h"

namespace vorthen {

namespace {

// A reload whose animation cannot start at 5000 is held back until 5150.
constexpr std::uint32_t kReloadRetryMs = 150;
constexpr std::uint32_t kEjectSoundDelayMs = 566;
constexpr float kIdleVolume = 0.14f;

constexpr float kFireVolume = 0.96f;
constexpr float kCameraShake = 0.24f;

const char* ReadyWord(bool ready, const char* no) { return ready ? "ready" : no; }

IDirect3DDevice9* GameDevice() { return static_cast<IDirect3DDevice9*>(game::RwD3D9GetCurrentD3DDevice()); }

// Collects what ShotGateOpen judges into one snapshot. The health and flag fields are read only
// when there is a carrier, since they are read through its pointer.
ShotGate ReadShotGate(const Runtime& rt) {
    ShotGate gate;
    gate.hubMenuOpen = rt.hubMenuOpen != 0;
    gate.hasCarrier = rt.carrier != nullptr;
    if (gate.hasCarrier) {
        gate.carrierHealth = game::FieldAt<float>(rt.carrier, game::ped::kHealth);
        gate.carrierFlags46D = game::FieldAt<std::uint8_t>(rt.carrier, game::ped::kStateFlags46D);
    }
    gate.gameMenu = game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive);
    gate.blockingByteA = game::ReadGame<std::uint8_t>(game::kPlayBlockingByteA);
    gate.blockingByteB = game::ReadGame<std::uint8_t>(game::kPlayBlockingByteB);
    // The byte for a player lies one player record further on for each index: index 0 reads
    // kPlayerBlockingBytes itself, index 1 the address kPlayerInfoSize higher.
    const auto player = static_cast<std::int32_t>(game::ReadGame<std::int8_t>(game::kPlayerInFocus));
    gate.playerBlockingByte = game::ReadGame<std::uint8_t>(
        static_cast<std::uint32_t>(static_cast<std::int32_t>(game::kPlayerBlockingBytes) +
                                   static_cast<std::int32_t>(game::kPlayerInfoSize) * player));
    return gate;
}


}  // namespace

void VorthenParts::ReserveEffectVertices() {}

// Poses and shader are tried even after a clip has failed, so that one log line shows the state of
// each. The result needs all of them, plus the sounds and the icon texture, which the caller must
// have loaded before.
bool VorthenParts::LoadAssets(Runtime& rt, bool soundsReady) {
    const wchar_t* const clipNames[] = {L"vorthen_reload", L"vorthen_fire", L"vorthen_lastfire", L"vorthen_empty"};
    weaponlib::WeaponMotion* const clips[] = {&reloadClip, &fireClip, &lastFireClip, &emptyClip};
    bool clipsReady = true;
    // Stops at the first clip that fails, leaving the later ones unloaded.
    for (std::size_t i = 0; i < 4 && clipsReady; ++i) {
        clipsReady = clips[i]->Load(rt.assetsFolder, rt.textureDictionary, clipNames[i]);
    }
    const bool posesReady = carryPose.Load(rt.assetsFolder + L"\\vorthen_holding.lxh");
    rt.Log("Dedicated CJ standing/walking/jog/aim poses %s.", posesReady ? "ready" : "failed");
    const bool shaderReady = pressureWave.CreateShader(GameDevice());
    rt.Log("Private model=%d atomics; TXD=%s; audio=%s; articulated clips=%s; pressure shader=%s.",
           game::RpClumpGetNumAtomics(rt.modelClump), ReadyWord(rt.textureDictionary != nullptr, "missing"),
           ReadyWord(soundsReady, "incomplete"), ReadyWord(clipsReady, "failed"), ReadyWord(shaderReady, "failed"));
    const bool ready = clipsReady && posesReady && soundsReady && rt.iconTexture != nullptr && shaderReady;
    if (!ready) rt.Log("A required VorthenGun resource failed; equip refused.");
    return ready;
}

void VorthenParts::ReleaseAssets(Runtime&) {
    reloadClip.Reset();
    fireClip.Reset();
    lastFireClip.Reset();
    emptyClip.Reset();
    pressureWave.Release();
}

// Zero means that no reload clip is loaded.
std::uint32_t VorthenParts::ReloadMotionDurationMs() const {
    return reloadClip.clump != nullptr ? reloadClip.track.durationMs : 0;
}

bool VorthenParts::LoadEquipAnimations(Runtime& rt) {
    const std::wstring path = rt.assetsFolder + L"\\" + AirborneAnimationPath();
    const bool airborneReady = airborne.Load(path.c_str());
    rt.Log("Pedestrian airborne animation %s.",
           slotweapon::StatusWithReason(airborneReady ? "ready" : "unavailable", airborne.lastError).c_str());
    // VorthenGun never reloads or throws anyone without CJ's and the victims' animations.
    return airborneReady && rt.reloadAnimationReady;
}

// Clears what an earlier equip left behind: a pending retry would delay the first reload, and a
// running shot clip would carry on. Clearing poseLogged allows the pose line once per equip.
void VorthenParts::OnEquip(Runtime& rt) {
    reloadRetryPending = 0;
    fireClipPlaying = 0;
    ejectSoundsPlayed = 0;
    poseLogged = 0;
    rt.sounds.Play(kGeneratorSound, 1.0f);
    rt.sounds.Play(kIdleSound, kIdleVolume);
}

void VorthenParts::BeforeUnequip(Runtime&) { carryPose.ResetApplicationState(); }

void VorthenParts::AfterUnequip(Runtime&) {
    fireClipPlaying = 0;
    pressureWave.ClearWaves();
}

void VorthenParts::ResetForNewGame(Runtime&) {
    Airborne::Reset(airborne);
    pressureWave.ClearWaves();
}

void VorthenParts::ReleaseAnimationBlocks(Runtime&) { airborne.ReleaseBlockReference(); }

// A shader belongs to the device that created it, so it has to go before another device is used.
void VorthenParts::OnDeviceChange(Runtime&) { pressureWave.Release(); }

// Does not ask whether the gun is equipped, so victims already in the air are still updated after
// it is put away.
void VorthenParts::BeginFrame(Runtime& rt, std::uint32_t nowMs) {
    rt.lastUpdateMs = nowMs;
    Airborne::Update(airborne, nowMs);
}

// Steps the shot clip that Fire started, then applies the reload rule. While a reload presentation
// runs the clip is left alone, because the reload has the model.
void VorthenParts::UpdateEquipped(Runtime& rt, std::uint32_t nowMs, bool reloadPressed) {
    rt.CheckDrawDiagnostic(nowMs);
    if (fireClipPlaying && !rt.presentationRunning) {
        // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a now
        // of 0x10 give 32.
        const std::uint32_t elapsed = nowMs - fireClipStartMs;
        // Only the last shot has these sounds. They are silent at 566 ms and play on the first
        // update after that, and the counter keeps them to once per shot.
        if (lastShot && ejectSoundsPlayed == 0 && elapsed > kEjectSoundDelayMs) {
            rt.sounds.Play(kAmmoEjectSound, 1.0f);
            rt.sounds.Play(kAmmoFallSound, 1.0f);
            ++ejectSoundsPlayed;
        }
        weaponlib::WeaponMotion& clip = lastShot ? lastFireClip : fireClip;
        const std::uint32_t duration = clip.track.durationMs;
        // The time is capped so that a late frame still lands on the clip's end: with a duration
        // of 800 and 816 elapsed, 800 is applied and the clip is then marked finished.
        clip.Apply(std::min(elapsed, duration));
        if (elapsed >= duration) fireClipPlaying = 0;
    }
    rt.ApplyReloadRule(reloadPressed);
    rt.SyncCarrierSlot(rt.CarrierSlotOf(rt.carrier));
}

// Starts a reload only if the ammo rules and CJ's animation both agree. UpdateEquipped's reload
// rule can bring it here frame after frame, so a refusal must leave a state from which it can be
// asked again.
void VorthenParts::StartReload(Runtime& rt) {
    if (rt.hubMenuOpen || rt.ammo.noReload || !rt.active || !rt.IsCarrierValid() || rt.IsPlayBlockedFor(rt.carrier)) {
        return;
    }
    const std::uint32_t now = game::GameClockMs();
    rt.WatchReloadPresentation(now);
    if (reloadRetryPending && !slotweapon::TimeHasPassed(now, reloadRetryAtMs)) return;

    // Brings the ammo up to the present first, so that the decision below does not rest on an old
    // state.
    rt.ammo.Update(now, kProfile.magazineCapacity);
    if (slotweapon::ReloadMayStart(rt.ammo, kProfile)) {
        slotweapon::BeginReload(rt.ammo, now, kProfile);
        rt.reloadStartMs = now;
        rt.reloadCueIndex = 0;
        if (rt.reloadAnimationReady && rt.reloadAnimation.Start(rt.carrier, now)) {
            rt.presentationRunning = 1;
            reloadRetryPending = 0;
            // Puts the clip at its start before SelectDisplayModel begins to show it; otherwise
            // the pose of an earlier reload could appear. The shot clip is dropped, so it does not
            // resume after the reload.
            reloadClip.Apply(0);
            fireClipPlaying = 0;
            rt.Log("Reload started, magazine=%u reserve=%u; CJ animation=%s.", rt.ammo.rounds, rt.ammo.reserve,
                   slotweapon::StatusWithReason("playing", rt.reloadAnimation.lastError).c_str());
        } else {
            // BeginReload has already run, so the reloading flag is taken back here; the magazine
            // must not fill without the animation.
            rt.presentationRunning = 0;
            rt.ammo.reloading = 0;
            // One line per streak of failures; the reload is asked again every frame while empty.
            if (!reloadRetryPending) {
                rt.Log("Reload postponed until CJ can play its custom animation: %s.",
                       rt.reloadAnimation.LastErrorOr("animation unavailable"));
            }
            reloadRetryPending = 1;
            reloadRetryAtMs = now + kReloadRetryMs;
        }
    }
    if (rt.active && rt.carrier != nullptr) rt.SyncCarrierSlot(rt.CarrierSlotOf(rt.carrier));
}

// An ordinary shot's clip may play on, but a last shot's clip ends here. The flag is tested before
// it is cleared, since it tells the two apart.
void VorthenParts::StopReloadPresentationExtras(Runtime&) {
    reloadRetryPending = 0;
    if (lastShot) fireClipPlaying = 0;
    lastShot = 0;
}

void VorthenParts::ShowReloadMotion(Runtime&, std::uint32_t elapsedMs) { reloadClip.Apply(elapsedMs); }

// The first match wins: running reload, shot clip, empty magazine, then the plain model. After the
// last shot the magazine is already empty, yet its clip is shown until it ends and only then the
// empty one. A clip without a clump falls through to the next choice.
game::RpClump* VorthenParts::SelectDisplayModel(const Runtime& rt) const {
    if (rt.presentationRunning && rt.reloadAnimation.playing && reloadClip.clump != nullptr) return reloadClip.clump;
    if (fireClipPlaying) {
        const weaponlib::WeaponMotion& clip = lastShot ? lastFireClip : fireClip;
        if (clip.clump != nullptr) return clip.clump;
    }
    if (!rt.ammo.noReload && rt.ammo.rounds == 0 && emptyClip.clump != nullptr) return emptyClip.clump;
    return rt.modelClump;
}

// Poses the ped for the draw and keeps in poseBackup what AfterWeaponDraw needs to undo it, so the
// two must be called as a pair.
void VorthenParts::BeforeWeaponDraw(Runtime& rt, game::CPed* ped) {
    weaponlib::CarryPose::Apply(poseBackup, carryPose, ped, game::GameClockMs(), rt.presentationRunning != 0,
                                rt.reloadAnimation.BlendAmount(ped));
}

void VorthenParts::AfterWeaponDraw(Runtime&) { weaponlib::CarryPose::Restore(poseBackup); }

void VorthenParts::OnPedRenderDrawn(Runtime& rt) {
    if (carryPose.applied && !poseLogged) {
        poseLogged = 1;
        rt.Log("Dedicated VorthenGun CJ pose applied to native render hierarchy; original scale retained.");
    }
}

// Works out the muzzle from the bone as it stands, then again under the carry pose, and prefers
// the posed point when there is one. It uses its own backup, so that the one held for drawing is
// not overwritten.
Vec3 VorthenState::MuzzlePosition(Runtime& rt, std::uint32_t nowMs) {
    // The point goes in as the offset in the bone's frame and comes back in the world.
    game::RwV3d muzzle{rt.muzzleOffset[0], rt.muzzleOffset[1], rt.muzzleOffset[2]};
    game::BoneOffsetToWorld(rt.carrier, &muzzle, kProfile.muzzleHandBone, true);
    weaponlib::CarryPoseBackup backup;
    weaponlib::CarryPose::Apply(backup, carryPose, rt.carrier, nowMs, rt.presentationRunning != 0,
                                rt.reloadAnimation.BlendAmount(rt.carrier));
    weaponlib::Vector3 posed{rt.muzzleOffset[0], rt.muzzleOffset[1], rt.muzzleOffset[2]};
    if (backup.TransformPoint(posed)) muzzle = {posed.x, posed.y, posed.z};
    // The pose was applied only to measure the point and must come off again before returning, or
    // it would stay on the carrier.
    weaponlib::CarryPose::Restore(backup);
    return muzzle;
}

// Returns 0 for a refused shot and 1 for a fired one. The gate and the aim are checked before
// TakeBlastRound, so a shot without a usable direction costs no ammo; once the round is taken,
// nothing below refuses.
std::uint8_t VorthenParts::Fire(Runtime& rt, void*, void* targetEntity, void* targetPoint) {
    if (!ShotGateOpen(ReadShotGate(rt))) return 0;
    const std::uint32_t now = game::GameClockMs();
    rt.WatchReloadPresentation(now);
    game::CPed* const carrier = rt.carrier;
    const Vec3 muzzle = MuzzlePosition(rt, now);

    Vec3 aimPoint;
    // A target entity comes first, aimed at kTargetRaise above its position, then a usable target
    // point, and last the camera's aim. The muzzle has to be known by now, as both later choices
    // depend on it.
    if (targetEntity != nullptr) {
        aimPoint = game::EntityPosition(static_cast<const game::CEntity*>(targetEntity));
        aimPoint.z += kTargetRaise;
    } else if (targetPoint != nullptr && TargetPointUsable(*static_cast<const Vec3*>(targetPoint), muzzle)) {
        aimPoint = *static_cast<const Vec3*>(targetPoint);
    } else {
        game::RwV3d cameraPosition{};
        aimPoint = {};
        game::Find3rdPersonCamTargetVector(game::TheCamera(), kProfile.cameraAimRange, muzzle, &cameraPosition,
                                           &aimPoint);
    }
    Vec3 aim;
    if (!AimTowards(muzzle, aimPoint, aim)) return 0;
    if (!TakeBlastRound(rt.ammo, now, kProfile.magazineCapacity, kProfile.shotIntervalMs)) return 0;

    // Must follow TakeBlastRound, because it judges the ammo that is left after this shot. The
    // flag then picks the clip, the sound and the eject sounds until it changes.
    lastShot = IsLastShot(rt.ammo) ? 1 : 0;
    fireClipStartMs = now;
    ejectSoundsPlayed = 0;
    fireClipPlaying = 1;
    (lastShot ? lastFireClip : fireClip).Apply(0);
    rt.sounds.Play(lastShot ? kLastShotFireSound : kFireSound, kFireVolume);

    AirBlastStats stats;
    AirBlast::Apply(airborne, stats, carrier, muzzle, aim, now);
    const Vec3 direction = Normalised(aim);
    // A normalised direction has a squared length of about 1. Anything under 0.9, such as a zero
    // vector, has no direction to send a wave in, and the shot goes on without one.
    if (Dot(direction, direction) >= 0.9f) pressureWave.AddWave(muzzle, direction, now);
    game::ShakeCamera(game::TheCamera(), kCameraShake, muzzle.x, muzzle.y, muzzle.z);
    rt.Log(kAirBlastStatsFormat, stats.peds, stats.vehicles, stats.objects, stats.blocked, stats.candidates,
           stats.pedCandidates, stats.pedPhysicalSkipped, stats.pedDamageDeferred);
    rt.SyncCarrierSlot(rt.CarrierSlotOf(carrier));
    return 1;
}

// Skips only the drawing while the menu is open or the carrier is not valid; the waves themselves
// are kept.
void VorthenParts::DrawWorld(Runtime& rt) {
    if (!rt.active || !rt.IsCarrierValid() || game::ReadGame<std::uint8_t>(game::kFrontEndMenuActive) != 0) return;
    pressureWave.Draw(GameDevice(), game::GameClockMs());
}

}  // namespace vorthen

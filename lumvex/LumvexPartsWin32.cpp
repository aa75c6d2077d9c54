// Lumvex's own parts of the runtime's work: its reload model and reload start, its frame step,
// and where its shots and ring effect join the frame. The shots themselves are in fire/ShotsWin32.cpp,
// the ring effect's drawing in effects/EffectDrawWin32.cpp.

#include <algorithm>

#include "game/GameState.h"
#include "lumvex/fire/ShotEffects.h"
#include "lumvex/reload/ReloadClip.h"
#include "slotweapon/runtime/RuntimeText.h"
#include "slotweapon/runtime/Runtime.h"

namespace lumvex {

namespace {

// Upper limit of one step: after a pause of 250 ms the projectiles advance by 0.1 s, not by the
// whole gap.
constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace

// Allocates ahead of use, so filling the store up to kEffectVertexCapacity does not reallocate it.
// Repeated calls change nothing.
void LumvexParts::ReserveEffectVertices() {
    if (effectVertices.capacity() < kEffectVertexCapacity) effectVertices.reserve(kEffectVertexCapacity);
}

bool LumvexParts::LoadAssets(Runtime& rt, bool soundsReady) {
    // The outcome goes only to the log; a failed load does not stop the weapon, because
    // SelectDisplayModel falls back to the ordinary model.
    const bool modelReady = reloadModel.Load(rt.assetsFolder, rt.textureDictionary);
    rt.Log("%s", ReloadModelLine(modelReady, reloadModel.DurationMs(), kProfile.reloadLengthMs).c_str());
    rt.Log("External clump loaded: %d atomics; private TXD %s; PCM sounds %s; muzzle=(%.4f,%.4f,%.4f).",
           game::RpClumpGetNumAtomics(rt.modelClump), rt.textureDictionary != nullptr ? "loaded" : "absent (vertex colors)",
           soundsReady ? "loaded" : "incomplete", rt.muzzleOffset[0], rt.muzzleOffset[1], rt.muzzleOffset[2]);
    rt.Log("Original ring FX texture %s; fire interval=%ums; projectile speed=%.2fm/s.",
           rt.ringTexture != nullptr ? "ready" : "absent (procedural fallback)", kProfile.shotIntervalMs,
           kProjectileSpeed);
    // Sounds, reload model, icon and ring are optional: the model alone makes the weapon.
    return true;
}

void LumvexParts::ReleaseAssets(Runtime&) { reloadModel.Release(); }

std::uint32_t LumvexParts::ReloadMotionDurationMs() const { return reloadModel.DurationMs(); }

// Nothing is loaded here, so there is nothing that can fail.
bool LumvexParts::LoadEquipAnimations(Runtime&) { return true; }

void LumvexParts::OnEquip(Runtime& rt) { rt.sounds.Play(kEquipSound, 1.0f); }

void LumvexParts::BeforeUnequip(Runtime&) {}

// Projectiles and impacts are dropped on holstering, so none are left over for the next time the
// weapon is drawn.
void LumvexParts::AfterUnequip(Runtime&) { ClearShotEffects(shots); }

void LumvexParts::ResetForNewGame(Runtime&) { ClearShotEffects(shots); }

void LumvexParts::ReleaseAnimationBlocks(Runtime&) {}

void LumvexParts::OnDeviceChange(Runtime&) {}

// A lastUpdateMs of 0 means that no frame has run yet, so the first step is 0 and not the whole
// clock value. The unsigned difference also survives a clock wrap: from 0xFFFFFFFB to 5 is 10 ms,
// a step of 0.01 s.
void LumvexParts::BeginFrame(Runtime& rt, std::uint32_t nowMs) {
    frameSeconds = rt.lastUpdateMs == 0
                       ? 0.0f
                       : std::min(static_cast<float>(nowMs - rt.lastUpdateMs) / 1000.0f, kMaxFrameSeconds);
    rt.lastUpdateMs = nowMs;
}

// Shots are stepped last, after the reload rule, the carrier's slot and the reload presentation
// have been brought up to date for this frame.
void LumvexParts::UpdateEquipped(Runtime& rt, std::uint32_t nowMs, bool reloadPressed) {
    rt.ApplyReloadRule(reloadPressed);
    rt.SyncCarrierSlot(rt.CarrierSlotOf(rt.carrier));
    rt.WatchReloadPresentation(nowMs);
    rt.CheckDrawDiagnostic(nowMs);
    StepShots(rt);
}

// The ammunition rule and the presentation are separate: once ReloadMayStart agrees, the reload
// begins whether or not its animation can play.
void LumvexParts::StartReload(Runtime& rt) {
    if (rt.hubMenuOpen || rt.ammo.noReload) return;
    // Only for the weapon in a valid carrier's hands, on the game clock like the rest of the reload.
    if (!rt.active || !rt.IsCarrierValid()) return;
    const std::uint32_t now = game::GameClockMs();
    if (slotweapon::ReloadMayStart(rt.ammo, kProfile)) {
        slotweapon::BeginReload(rt.ammo, now, kProfile);
        // The start time and the cue index are reset together, so the new reload does not resume
        // in the middle of the previous one's cues.
        rt.reloadStartMs = now;
        rt.reloadCueIndex = 0;
        // With the animation running, the reload model is set to its first pose at once; otherwise
        // the single reload sound stands in for the presentation.
        if (rt.reloadAnimationReady && rt.reloadAnimation.Start(rt.carrier, now)) {
            rt.presentationRunning = 1;
            reloadModel.Apply(0);
        } else {
            rt.presentationRunning = 0;
            rt.sounds.Play(kReloadSound, 1.0f);
        }
        rt.Log("Reload started, magazine=%u reserve=%u; original animation=%s.", rt.ammo.rounds, rt.ammo.reserve,
               slotweapon::StatusWithReason(rt.presentationRunning ? "playing" : "unavailable",
                                            rt.reloadAnimation.lastError)
                   .c_str());
    }
    // Also reached when ReloadMayStart refused, so a rejected request still syncs the slot; the
    // early returns above skip it.
    if (rt.active && rt.carrier != nullptr) rt.SyncCarrierSlot(rt.CarrierSlotOf(rt.carrier));
}

void LumvexParts::StopReloadPresentationExtras(Runtime&) {}

void LumvexParts::ShowReloadMotion(Runtime&, std::uint32_t elapsedMs) { reloadModel.Apply(elapsedMs); }

// The reload model is shown only while the presentation flag is set, the animation is playing and
// its clump exists. If any of these fails, the ordinary model is drawn, so the weapon does not
// vanish during a reload.
game::RpClump* LumvexParts::SelectDisplayModel(const Runtime& rt) const {
    if (rt.presentationRunning && rt.reloadAnimation.playing && reloadModel.Clump() != nullptr) {
        return reloadModel.Clump();
    }
    return rt.modelClump;
}

// This call and the two after it do nothing for Lumvex.
void LumvexParts::BeforeWeaponDraw(Runtime&, game::CPed*) {}

void LumvexParts::AfterWeaponDraw(Runtime&) {}

void LumvexParts::OnPedRenderDrawn(Runtime&) {}

}  // namespace lumvex

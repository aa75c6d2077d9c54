// The reload presentation: CJ's reload animation driven frame by frame with its sound cues and
// the weapon's reload motion, and the game's gun task kept quiet while it plays.

#include "game/GameState.h"
#include "slotweapon/presentation/ReloadCues.h"
#include "slotweapon/runtime/Runtime.h"

namespace SLOTWEAPON_NAMESPACE {

void Runtime::WatchReloadPresentation(std::uint32_t nowMs) {
    if (!presentationRunning) return;
    const std::uint32_t elapsed = nowMs - reloadStartMs;
    const auto playCue = [this](std::uint32_t sound) { sounds.Play(sound, 1.0f); };

    if (kProfile.cancelsReloadWithoutAnimation) {
        if (!reloadAnimation.playing || reloadAnimation.FindAssociation() == nullptr) {
            ammo.reloading = 0;
            reloadAnimation.ClearPlayState();
            sounds.StopReloadSounds();
            presentationRunning = 0;
            Log("Reload interrupted; ammunition retained for retry.");
            return;
        }
    }
    if (kProfile.cuePhase == slotweapon::CuePhase::BeforeDrive) {
        slotweapon::PlayDueCues(kProfile, reloadCueIndex, elapsed, playCue);
    }

    const weaponlib::ReloadDriveResult drive = reloadAnimation.Drive(carrier, nowMs);
    if (elapsed < kProfile.reloadLengthMs) {
        if (drive == weaponlib::ReloadDriveResult::BlendingIn) {
            if (kProfile.cuePhase == slotweapon::CuePhase::WhilePlaying) {
                slotweapon::PlayDueCues(kProfile, reloadCueIndex, elapsed, playCue);
            }
            parts.ShowReloadMotion(*this, elapsed);
            return;
        }
        sounds.StopReloadSounds();
    }
    presentationRunning = 0;
    Log(kProfile.presentationEndFormat, elapsed < kProfile.reloadLengthMs ? "interrupted" : "completed");
}

void Runtime::StopReloadPresentation() {
    if (active && IsCarrierValid()) reloadAnimation.Stop();
    reloadAnimation.ClearPlayState();
    presentationRunning = 0;
    parts.StopReloadPresentationExtras(*this);
    sounds.StopReloadSounds();
}

// The game's gun-task step for a ped: while CJ's reload animation is presented, the task of our
// weapon is kept from playing its own animation over it.
std::uint32_t RunGunTaskStep(Runtime& rt, game::CTaskSimpleUseGun* task, game::CPed* ped,
                             kit::OriginalCall<std::uint32_t> callGame) {
    if (!rt.active || !rt.presentationRunning || ped != rt.carrier || !rt.IsCarrierValid() ||
        !rt.WeaponDrawApplies(ped, true)) {
        return callGame();
    }
    switch (rt.reloadAnimation.DecideGunTask(task, ped)) {
        case weaponlib::GunTaskAction::Skip: return 0;
        case weaponlib::GunTaskAction::RunGameThenAfter: {
            // The routine's result is a byte; the rest of EAX is handed back as it came.
            const std::uint32_t result = callGame();
            rt.reloadAnimation.RecheckGunTask(task, ped, static_cast<std::uint8_t>(result));
            return result;
        }
        case weaponlib::GunTaskAction::RunGame: break;
    }
    return callGame();
}

}  // namespace SLOTWEAPON_NAMESPACE

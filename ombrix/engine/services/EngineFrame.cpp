/*
 * Turns raw frame inputs into a time step, pause flags and a reload press, and applies settings
 * and menu changes to a runtime. The frame clock and the key's last state belong to the caller and
 * are updated in each plan. Cancelling an animation takes Stop and ClearPlayState together,
 * followed by the runtime's own flags and sounds.
 */
#include "ombrix/engine/services/EngineFrame.h"

#include <algorithm>

#include "ombrix/engine/runtime/WeaponRuntime.h"
#include "weaponlib/sound/SoundBank.h"

namespace ombrix {

// A last time of 0 means no earlier frame. From 1000 to 1016 ms gives 0.016 s, while 1000 to 1500
// ms is cut to 0.1 s. The unsigned difference survives a wrap of the clock.
float FrameStepSeconds(std::uint32_t nowMs, std::uint32_t lastUpdateMs) {
    if (lastUpdateMs == 0) return 0.0f;
    return std::min(static_cast<float>(nowMs - lastUpdateMs) / 1000.0f, kMaxFrameStepSeconds);
}

FramePlan PlanWeaponFrame(const FrameInputs& in, bool menuOpen, std::uint32_t& lastUpdateMs, bool& reloadKeyWasDown) {
    FramePlan plan;
    plan.dt = FrameStepSeconds(in.nowMs, lastUpdateMs);
    lastUpdateMs = in.nowMs;
    plan.gamePaused = in.userPause || in.codePause;
    plan.audioPaused = plan.gamePaused || in.frontEndMenu || !in.windowInFront;
    plan.reloadPressed = !plan.gamePaused && in.reloadKeyDown && !reloadKeyWasDown && !menuOpen;
    // Tracked during pauses and menus too, so a key held through one does not count as a new press
    // afterwards.
    reloadKeyWasDown = in.reloadKeyDown;
    return plan;
}

bool IsAcceptableEngineSettings(const weaponlib::WeaponSettingsV1* record) {
    // The size is checked before the values are read, so a short record is never read past its
    // end.
    return record != nullptr && record->size >= weaponlib::kWeaponSettingsV1Size &&
           weaponlib::SettingsValuesInRange(*record);
}

void StopSound(weaponlib::SoundBank& bank, const char* name) {
    const weaponlib::SoundBankEntry* entry = bank.Find(name);
    if (entry == nullptr) return;
    for (const auto& voice : entry->voices) {
        if (voice) voice->Stop();
    }
}

void StopReloadCueSounds(WeaponRuntime& runtime) {
    if (UsesFileCues(runtime.Id())) {
        for (const ReloadCue& cue : runtime.reloadCues) StopSound(runtime.sounds, cue.file.c_str());
    } else {
        runtime.sounds.StopAll();
    }
}

void ApplySettingsToRuntime(WeaponRuntime& runtime, const weaponlib::WeaponSettingsV1& record) {
    // True means that a running reload has to be cancelled.
    if (runtime.ApplyRules(record.infiniteReserve != 0, record.infiniteMagazine != 0)) {
        runtime.reloadAnimation.Stop();
        runtime.reloadAnimation.ClearPlayState();
        runtime.actionPlaying = 0;
        StopReloadCueSounds(runtime);
        runtime.reloadRetryBlocked = 0;
    }
    // Percentages become factors: 50 gives 0.5.
    runtime.sounds.SetGains(static_cast<float>(record.soundPercent) / 100.0f,
                            static_cast<float>(record.zimbleMusicPercent) / 100.0f);
}

void CancelForHubMenu(WeaponRuntime& runtime) {
    runtime.burstShotsLeft = 0;
    runtime.reloadRequested = 0;
    runtime.reloadRetryBlocked = 0;
    // A throw already released is left to finish its presentation.
    if (runtime.throwing && !runtime.released) {
        runtime.reloadAnimation.Stop();
        runtime.reloadAnimation.ClearPlayState();
        runtime.throwing = 0;
        runtime.released = 0;
        runtime.actionPlaying = 0;
        for (const char* name : {"windup.wav", "cloth_enter.wav", "cloth_exit.wav"}) StopSound(runtime.sounds, name);
    }
}

}  // namespace ombrix

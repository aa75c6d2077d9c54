#pragma once

// The decisions of the engine's per-frame update and of the hub's settings and menu calls that
// need nothing of the game beyond the values passed in.

#include <cstdint>

#include "weaponlib/records/WeaponRecords.h"

namespace weaponlib {
class SoundBank;
}

namespace ombrix {

class WeaponRuntime;

inline constexpr float kMaxFrameStepSeconds = 0.1f;

struct FrameInputs {
    std::uint32_t nowMs = 0;
    bool userPause = false;
    bool codePause = false;
    bool frontEndMenu = false;
    bool windowInFront = false;
    bool reloadKeyDown = false;
};

struct FramePlan {
    float dt = 0.0f;
    bool audioPaused = false;
    bool gamePaused = false;   // nothing but the key tracking happens this frame
    bool reloadPressed = false;  // a new press of R with no hub menu open
};

// Advances the engine's frame clock and key tracking (lastUpdateMs, reloadKeyWasDown).
FramePlan PlanWeaponFrame(const FrameInputs& in, bool menuOpen, std::uint32_t& lastUpdateMs, bool& reloadKeyWasDown);

// The seconds since the previous update, at most 0.1; 0 for the first update.
float FrameStepSeconds(std::uint32_t nowMs, std::uint32_t lastUpdateMs);

// A settings record the engine takes: not null, at least 24 bytes, version 1, values in range.
bool IsAcceptableEngineSettings(const weaponlib::WeaponSettingsV1* record);

// Stops every voice of one sound of the bank.
void StopSound(weaponlib::SoundBank& bank, const char* name);
// Stops every voice of every sound a reload presentation of the runtime may play.
void StopReloadCueSounds(WeaponRuntime& runtime);

// Applies an accepted settings record to a runtime: the rules (a running reload is cancelled when
// the magazine becomes infinite) and the two gains.
void ApplySettingsToRuntime(WeaponRuntime& runtime, const weaponlib::WeaponSettingsV1& record);

// A hub menu opened over the equipped runtime: no burst, pending reload or unreleased throw goes on.
void CancelForHubMenu(WeaponRuntime& runtime);

}  // namespace ombrix

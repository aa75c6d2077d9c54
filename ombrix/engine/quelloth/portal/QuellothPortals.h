#pragma once

// A portal's life: the shot, the orb's flight, the opening, the scans and the serving of its
// captures, the collapse and the freeing; its sounds and sparks.

#include <cstdint>

#include "game/RenderWare.h"
#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/state/QuellothState.h"

namespace ombrix {

inline constexpr float kOrbSpeed = 81.28f;
inline constexpr std::uint32_t kLongestFlightMs = 10000;
inline constexpr std::uint32_t kScanIntervalMs = 100;
inline constexpr std::uint32_t kCollapseMs = 7000;
inline constexpr std::uint32_t kFreeMs = 7650;
inline constexpr std::uint32_t kLoopRetryMs = 500;
inline constexpr std::uint32_t kParticleIntervalMs = 40;
inline constexpr float kSoundFadeDistance = 80.0f;

bool CanFireQuelloth() noexcept;
bool FireQuelloth(const game::RwV3d& origin, const game::RwV3d& direction, std::int32_t ownerHandle,
                  std::uint32_t nowMs) noexcept;
void UpdateQuelloth(std::uint32_t nowMs, float dt) noexcept;
void FreeQuellothPortal(QuellothPortal& portal) noexcept;
void SetQuellothAudioPaused(bool paused) noexcept;

// The seconds of flight the orb makes up in a step from lastStepMs to now, cut at its flight end;
// zero when now lies behind the last step or the flight has ended.
float FlightStepSeconds(std::uint32_t launchMs, std::uint32_t lastStepMs, std::uint32_t nowMs);

// The 80-unit fade and the pan by the camera's right vector.
struct PortalSoundMix {
    float gain = 0.0f;
    float pan = 0.0f;
};
PortalSoundMix MixPortalSound(const game::RwV3d& position, float volume, const QuellothCamera& camera);

void PlayQuellothSound(const char* name, const game::RwV3d& position, float volume) noexcept;
void UpdatePortalLoopVoice(QuellothPortal& portal) noexcept;
void EmitPortalParticles(QuellothPortal& portal, std::uint32_t nowMs) noexcept;

// The first portal in use with this serial, or null.
QuellothPortal* FindPortalBySerial(std::uint32_t serial) noexcept;

}  // namespace ombrix

// The portal's sounds, faded over 80 units and panned by the camera, and its sparks.

#include <algorithm>
#include <cmath>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/portal/PortalColour.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

// Gain falls in a straight line from full volume at the camera to zero at the fade distance:
// volume 0.8 at half that distance gives 0.4. Pan is the share of the direction that lies along
// the camera's right vector, from -1 to 1.
PortalSoundMix MixPortalSound(const game::RwV3d& position, float volume, const QuellothCamera& camera) {
    const game::RwV3d d = Sub(position, camera.position);
    const float distance = Length(d);
    PortalSoundMix mix;
    mix.gain = volume * std::clamp(1.0f - distance / kSoundFadeDistance, 0.0f, 1.0f);
    // The clamp lets a NaN through, so a broken position or volume is turned into silence here.
    if (!std::isfinite(mix.gain)) mix.gain = 0.0f;
    // Avoids dividing by a distance near zero; without a direction or a camera matrix the pan
    // keeps its initial value.
    if (distance > 0.01f && camera.hasMatrix) {
        const float pan = Dot(d, camera.right) / distance;
        mix.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    }
    return mix;
}

// One-shot sounds asked for during a pause are dropped, not postponed.
void PlayQuellothSound(const char* name, const game::RwV3d& position, float volume) noexcept {
    QuellothState& s = TheQuellothState();
    if (s.soundBank == nullptr || s.paused) return;
    QuellothGame& game = CurrentQuellothGame();
    const PortalSoundMix mix = MixPortalSound(position, volume, game.Camera());
    if (mix.gain > 0.001f) game.PlayBankSound(s.soundBank, name, false, mix.gain, mix.pan);
}

// A pause mutes the loop but leaves the voice alive, so it can be heard again on the next update
// after the pause.
void UpdatePortalLoopVoice(QuellothPortal& portal) noexcept {
    QuellothState& s = TheQuellothState();
    if (s.soundBank == nullptr || portal.loopVoice == nullptr) return;
    QuellothGame& game = CurrentQuellothGame();
    PortalSoundMix mix = MixPortalSound(portal.position, 1.0f, game.Camera());
    if (s.paused) mix.gain = 0.0f;
    game.SetVoice(s.soundBank, portal.loopVoice, mix.gain, mix.pan);
}

void EmitPortalParticles(QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    // Limits the sparks to one batch per interval however often frames come.
    if (nowMs - portal.lastEmitMs < kParticleIntervalMs) return;
    portal.lastEmitMs = nowMs;
    auto& ring = TheQuellothState().particles;
    if (portal.state == kPortalFlying) {
        ring.Emit(MakeEffectParticle(2, portal.position, game::RwV3d{0.0f, 0.0f, 0.0f}, 0.18f, 0.3f, 0.08f,
                                     PortalColour(155, 65, 255, 210), 1, 1, true));
        return;
    }
    const float t = static_cast<float>(nowMs - portal.openMs) * 0.001f;
    // The three sparks start a third of a turn apart (2.0943949 radians) on a ring that turns by
    // 2.6 radians a second and whose radius swings between 1.9 and 2.5.
    const float a0 = 2.6f * t;
    const float radius = 2.2f + 0.3f * static_cast<float>(weaponlib::Sin(t));
    for (int i = 0; i < 3; ++i) {
        const float a = a0 + static_cast<float>(i) * 2.0943949f;
        float s;
        float c;
        weaponlib::SinCosF(a, s, c);
        const float w = 0.12f * static_cast<float>(weaponlib::Sin(3.0f * a));
        // The flat part of this vector has length 1 and w tilts it slightly. The negative scale
        // below makes a vector pointing from the spark back to the portal.
        const game::RwV3d dir{c, s, w};
        ring.Emit(MakeEffectParticle(3, Add(portal.position, Scale(dir, radius)), Scale(dir, -2.0f), 0.65f, 0.23f,
                                     0.03f, PortalColour(112, 40, 175, 150), 1, 1, false));
    }
}

}  // namespace ombrix

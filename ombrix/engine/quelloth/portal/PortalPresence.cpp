// The portal's sounds, faded over 80 units and panned by the camera, and its sparks.

#include <algorithm>
#include <cmath>

#include "ombrix/engine/quelloth/QuellothGame.h"
#include "ombrix/engine/quelloth/portal/PortalColour.h"
#include "ombrix/engine/quelloth/portal/QuellothPortals.h"
#include "ombrix/engine/quelloth/state/QuellothEntity.h"
#include "weaponlib/math/Trig.h"

namespace ombrix {

PortalSoundMix MixPortalSound(const game::RwV3d& position, float volume, const QuellothCamera& camera) {
    const game::RwV3d d = Sub(position, camera.position);
    const float distance = Length(d);
    PortalSoundMix mix;
    mix.gain = volume * std::clamp(1.0f - distance / kSoundFadeDistance, 0.0f, 1.0f);
    if (!std::isfinite(mix.gain)) mix.gain = 0.0f;
    if (distance > 0.01f && camera.hasMatrix) {
        const float pan = Dot(d, camera.right) / distance;
        mix.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    }
    return mix;
}

void PlayQuellothSound(const char* name, const game::RwV3d& position, float volume) noexcept {
    QuellothState& s = TheQuellothState();
    if (s.soundBank == nullptr || s.paused) return;
    QuellothGame& game = CurrentQuellothGame();
    const PortalSoundMix mix = MixPortalSound(position, volume, game.Camera());
    if (mix.gain > 0.001f) game.PlayBankSound(s.soundBank, name, false, mix.gain, mix.pan);
}

void UpdatePortalLoopVoice(QuellothPortal& portal) noexcept {
    QuellothState& s = TheQuellothState();
    if (s.soundBank == nullptr || portal.loopVoice == nullptr) return;
    QuellothGame& game = CurrentQuellothGame();
    PortalSoundMix mix = MixPortalSound(portal.position, 1.0f, game.Camera());
    if (s.paused) mix.gain = 0.0f;
    game.SetVoice(s.soundBank, portal.loopVoice, mix.gain, mix.pan);
}

void EmitPortalParticles(QuellothPortal& portal, std::uint32_t nowMs) noexcept {
    if (nowMs - portal.lastEmitMs < kParticleIntervalMs) return;
    portal.lastEmitMs = nowMs;
    auto& ring = TheQuellothState().particles;
    EffectParticle p;
    p.atlasColumns = 1;
    p.atlasRows = 1;
    if (portal.state == kPortalFlying) {
        p.kind = 2;
        p.position[0] = portal.position.x;
        p.position[1] = portal.position.y;
        p.position[2] = portal.position.z;
        p.life = 0.18f;
        p.sizeStart = 0.3f;
        p.sizeEnd = 0.08f;
        p.colour = PortalColour(155, 65, 255, 210);
        p.additive = 1;
        ring.Emit(p);
        return;
    }
    const float t = static_cast<float>(nowMs - portal.openMs) * 0.001f;
    const float a0 = 2.6f * t;
    const float radius = 2.2f + 0.3f * static_cast<float>(weaponlib::Sin(t));
    p.kind = 3;
    p.life = 0.65f;
    p.sizeStart = 0.23f;
    p.sizeEnd = 0.03f;
    p.colour = PortalColour(112, 40, 175, 150);
    p.additive = 0;
    for (int i = 0; i < 3; ++i) {
        const float a = a0 + static_cast<float>(i) * 2.0943949f;
        float s;
        float c;
        weaponlib::SinCosF(a, s, c);
        const float w = 0.12f * static_cast<float>(weaponlib::Sin(3.0f * a));
        const float dir[3] = {c, s, w};
        const float centre[3] = {portal.position.x, portal.position.y, portal.position.z};
        for (int k = 0; k < 3; ++k) {
            p.position[k] = centre[k] + dir[k] * radius;
            p.velocity[k] = dir[k] * -2.0f;
        }
        ring.Emit(p);
    }
}

}  // namespace ombrix

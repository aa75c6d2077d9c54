#include "ombrix/engine/runtime/EffectParticles.h"

#include <cmath>

namespace ombrix {

void InitEffectParticles(EffectParticle* particles, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) particles[i] = EffectParticle{};
}

bool IsEmittable(const EffectParticle& s) {
    const auto sizeOk = [](float size) { return std::isfinite(size) && size >= 0.0f && size <= 12.0f; };
    return std::isfinite(s.life) && s.life > 0.0f && s.life <= 4.0f && sizeOk(s.sizeStart) && sizeOk(s.sizeEnd);
}

float ParticleRotation(std::uint32_t counterAfter) { return static_cast<float>(counterAfter & 15u) * 0.3926991f; }

}  // namespace ombrix
